// The spotread back end against a stand-in program that prints spotread's lines: which instrument it picks from
// the list, the fixed arguments it runs, the readings it parses, and the failures it reports.
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "outside/instruments/InstrumentBackends.h"
#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SpotreadInstrumentList.h"
#include "outside/instruments/SpotreadReader.h"
#include "platform/child_process.h"
#include "tests/calibration-engine/SpotreadScenario.h"
#include "tests/calibration-engine/AlarmScript.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

using calibtest::Scenario;
using instruments::InstrumentKind;
using instruments::InstrumentReading;
using instruments::SpotreadReader;
using ::testing::ElementsAre;

namespace {

// The instrument list as spotread's usage text gives it.
const char kUsageTwoInstruments[] = "Measure spot values, Version 2.3.1\n"
                                    "usage: spotread [-options] [logfile]\n"
                                    " -v                   Verbose mode\n"
                                    " -c listno            Set instrument port from the following list (default 1)\n"
                                    "    1 = 'usb:/bus1/dev4/ (X-Rite i1 DisplayPro, ColorMunki Display)'\n"
                                    "    2 = 'usb:/bus2/dev7/ (Datacolor Spyder3)'\n"
                                    "    3 = 'usb:/bus2/dev9/ (X-Rite ColorMunki)'\n"
                                    " -t                   Use transmission measurement mode\n";
const char kUsageNoInstrument[] = "usage: spotread [-options] [logfile]\n"
                                  " -c listno            Set instrument port from the following list (default 1)\n"
                                  "    ** No ports found **\n"
                                  " -t                   Use transmission measurement mode\n";
// The blank line and the prompt come before the result, so the parser has to find the result line
// inside other output. X + Y + Z is 760, which gives x = 237.7 / 760 = 0.312763 and y = 250 / 760
// = 0.328947, the figures the tests below expect.
const char kReadWhite[] = "\nPlace instrument on spot to be measured\n"
                          " Result is XYZ: 237.700000 250.000000 272.300000, Yxy: 250.000000 0.312763 0.328947\n";

} // namespace

TEST(SpotreadList, PicksTheInstrumentOfEachKind) {
    const auto names = SpotreadReader::ParseInstrumentList(kUsageTwoInstruments);
    // The text lists three instruments, whatever the constant's name says. The vector counts from
    // 0 and spotread from 1, so names[1] is the entry chosen with "-c 2".
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names[1], "usb:/bus2/dev7/ (Datacolor Spyder3)");
    struct Case {
        const char* name;
        bool i1, munki, spyder;
    } cases[] = {
        {"usb:/bus1/dev4/ (X-Rite i1 DisplayPro, ColorMunki Display)", true, false, false},
        {"usb:/bus1/dev2/ (GretagMacbeth i1 Display)", true, false, false},
        {"usb:/bus2/dev9/ (X-Rite ColorMunki)", false, true, false},
        {"usb:/bus2/dev7/ (Datacolor Spyder3)", false, false, true},
        {"/dev/ttyS0", false, false, false},
    };
    // Each name is tried against all three kinds, so a match that is too wide fails as well. The
    // first name contains both "i1 DisplayPro" and "ColorMunki Display" and must count as an i1
    // only; looking for "ColorMunki" alone would claim it for the wrong kind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SpotreadReader::NameMatchesKind(c.name, InstrumentKind::I1Display), c.i1);
        EXPECT_EQ(SpotreadReader::NameMatchesKind(c.name, InstrumentKind::Colormunki), c.munki);
        EXPECT_EQ(SpotreadReader::NameMatchesKind(c.name, InstrumentKind::Spyder3), c.spyder);
    }
    EXPECT_TRUE(SpotreadReader::ParseInstrumentList(kUsageNoInstrument).empty());
}

TEST(SpotreadReading, ParsesResultLinesAndExplainsFailures) {
    const InstrumentReading white = SpotreadReader::ParseReading(kReadWhite);
    ASSERT_EQ(white.status, InstrumentReading::Status::Ok);
    EXPECT_DOUBLE_EQ(white.X, 237.7);
    EXPECT_DOUBLE_EQ(white.Y, 250.0);
    EXPECT_DOUBLE_EQ(white.Z, 272.3);

    const InstrumentReading failed = SpotreadReader::ParseReading("Instrument initialisation failed\n\n");
    EXPECT_EQ(failed.status, InstrumentReading::Status::Failed);
    // The message comes back without its line ends, ready to be put into an error line.
    EXPECT_EQ(failed.error, "Instrument initialisation failed");

    const InstrumentReading turned =
        SpotreadReader::ParseReading("Spot read failed due to the sensor being in the wrong position\n");
    // The wrong sensor position has a status of its own, apart from Failed, because the operator
    // can put it right by turning the disk.
    EXPECT_EQ(turned.status, InstrumentReading::Status::SensorPosition);

    // A result line needs three numbers; here the second is no number, so the line fails instead
    // of giving a partly filled reading.
    EXPECT_EQ(SpotreadReader::ParseReading(" Result is XYZ: 1.0 abc\n").status, InstrumentReading::Status::Failed);
}

TEST(SpotreadBackend, OnlyAnAbsoluteProgramPathIsUsed) {
    // In turn: a bare name, a relative path, no path, and an absolute path behind an unknown back
    // end name.
    for (const char* setting : {"spotread:spotread", "spotread:./spotread", "spotread:", "bogus:/usr/bin/spotread"}) {
        SCOPED_TRACE(setting);
        EXPECT_FALSE(instruments::MakeInstrumentReader(setting)->IsUsable());
    }
    Scenario scenario;
    scenario.Put("usage.txt", kUsageTwoInstruments);
    const auto reader = instruments::MakeInstrumentReader(("spotread:" + Scenario::Program()).c_str());
    EXPECT_TRUE(reader->IsUsable());
    EXPECT_TRUE(reader->IsConnected(InstrumentKind::Spyder3));
}

TEST(SpotreadBackend, I1MeasuresThroughTheListedPortWithFixedArguments) {
    Scenario scenario;
    scenario.Put("usage.txt", kUsageTwoInstruments);
    scenario.Put("read.txt", kReadWhite);
    auto reader = std::make_shared<SpotreadReader>(Scenario::Program());
    CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
    ASSERT_TRUE(i1.IsAvailable());
    ASSERT_TRUE(i1.Open());
    double x = 0, y = 0, Y = 0;
    ASSERT_EQ(i1.Measure(&x, &y, &Y), 0);
    EXPECT_NEAR(x, 237.7 / 760.0, 1e-6);
    EXPECT_NEAR(y, 250.0 / 760.0, 1e-6);
    EXPECT_NEAR(Y, 250.0, 1e-4);
    const auto runs = scenario.Runs();
    ASSERT_FALSE(runs.empty());
    // The list request is logged as a run too, so the reading is the last one. The i1 is entry 1
    // of the list, hence "-c 1".
    EXPECT_EQ(runs.back(), "-c 1 -e -x");
}

// One list per start of the program, one spotread process for the readings of a session (from whichever thread
// measures), started again only when it has ended.
TEST(SpotreadBackend, OneProcessServesTheReadingsOfASession) {
    Scenario scenario;
    scenario.Put("usage.txt", kUsageTwoInstruments);
    scenario.Put("read.txt", kReadWhite);
    auto reader = std::make_shared<SpotreadReader>(Scenario::Program());
    // Counts afresh at each call, so the same expression serves before and after the restart. The
    // Spyder3 is entry 2 of the list.
    const auto sessions = [&] { return scenario.Count("-c 2 -e -x"); };
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(reader->Read(InstrumentKind::Spyder3).status, InstrumentReading::Status::Ok) << i;
    std::thread worker([&] {
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(reader->Read(InstrumentKind::Spyder3).status, InstrumentReading::Status::Ok) << i;
    });
    // Joined before the logs are counted. Four readings on this thread and four on the worker make
    // the 8 lines of reads.log, all from one session.
    worker.join();
    EXPECT_EQ(scenario.Count("-?"), 1);
    EXPECT_EQ(sessions(), 1);
    EXPECT_EQ(scenario.Lines("reads.log").size(), 8u);

    // The instrument was unplugged: spotread says so and ends; the next reading starts it again.
    scenario.Put("read.txt", "Instrument initialisation failed\n");
    scenario.Put("read.rc", "1");
    const InstrumentReading failed = reader->Read(InstrumentKind::Spyder3);
    EXPECT_EQ(failed.status, InstrumentReading::Status::Failed);
    EXPECT_EQ(failed.error, "Instrument initialisation failed");
    scenario.Put("read.txt", kReadWhite);
    scenario.Put("read.rc", "0");
    EXPECT_EQ(reader->Read(InstrumentKind::Spyder3).status, InstrumentReading::Status::Ok);
    // The failed reading was still served by the first session. Only the reading after it had to
    // start a second one, and that used the list already taken.
    EXPECT_EQ(sessions(), 2);
    EXPECT_EQ(scenario.Count("-?"), 1) << "the list is taken once per start";

    // The reader ends the session when it goes: no spotread is left running.
    const std::vector<std::string> pids = scenario.Lines("pids.log");
    // This is the only owner, so the reader is destroyed here. The process numbers were copied
    // beforehand and are checked once it has gone.
    reader.reset();
    for (const std::string& pid : pids)
        EXPECT_TRUE(calibtest::ProcessGone(std::stoi(pid))) << pid;
}

// A list that never ends is given up after its bound: nobody waits longer, and the tool is asked once.
TEST(SpotreadBackend, AListThatNeverEndsIsGivenUpAfterItsBound) {
    Scenario scenario;
    scenario.Put("usage.hang", "");
    constexpr std::uint32_t kBoundMs = 1500;
    // The second argument bounds the wait for the instrument list, in milliseconds.
    auto reader = std::make_shared<SpotreadReader>(Scenario::Program(), kBoundMs);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(reader->IsConnected(InstrumentKind::I1Display));
    EXPECT_FALSE(reader->IsConnected(InstrumentKind::Spyder3));
    // The limit is 1500 + 3000 = 4500 ms, with room for a slow machine. Two waits of 1500 ms would
    // also fit into it, so the count of list requests further down is what proves that the second
    // question did not ask the tool again.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(kBoundMs + 3000));
    EXPECT_FALSE(reader->ToolAnswered());
    // Read gives the reason kept from the failed list and does not start the tool for another try.
    const InstrumentReading reading = reader->Read(InstrumentKind::I1Display);
    EXPECT_EQ(reading.error, "instrument list timed out");
    EXPECT_EQ(scenario.Count("-?"), 1);
    for (const std::string& pid : scenario.Lines("pids.log"))
        EXPECT_TRUE(calibtest::ProcessGone(std::stoi(pid))) << "the stuck list was stopped";
}

// Whether this program ends or is killed while the list is taken, the list's spotread goes with it.
TEST(SpotreadBackend, NoSpotreadOutlivesTheProgram) {
    // The two endings differ in what the program can still do: on "exit" it can clean up after
    // itself, while SIGKILL gives it no chance to run any code. The spotread process has to
    // disappear in both cases.
    for (const char* ending : {"exit", "killed"}) {
        SCOPED_TRACE(ending);
        Scenario scenario;
        scenario.Put("usage.hang", "");
        platform::ChildProcess program;
        // A separate program takes the list, so that it can end or be killed without taking the
        // test process with it.
        ASSERT_TRUE(program.Start(SPOTREAD_LIST_CHILD_PATH, {Scenario::Program(), ending}));
        std::string output;
        ASSERT_EQ(program.ReadUntil(
                      output, [](std::string_view text) { return text.find("listing") != std::string_view::npos; },
                      10000),
                  platform::ChildProcess::ReadEnd::Done);
        const std::vector<std::string> pids = scenario.Lines("pids.log");
        ASSERT_EQ(pids.size(), 1u);
        if (std::string(ending) == "killed")
            ::kill(program.Pid(), SIGKILL);
        // Lets the program come to its end before Stop is called, so that in the "exit" case the
        // ending is its own and not the work of Stop.
        program.ReadUntil(output, nullptr, 10000);
        program.Stop();
        EXPECT_TRUE(calibtest::ProcessGone(std::stoi(pids[0])));
    }
}

TEST(SpotreadBackend, Spyder3ReadsThousandthsFromItsOwnPort) {
    Scenario scenario;
    scenario.Put("usage.txt", kUsageTwoInstruments);
    scenario.Put("read.txt", kReadWhite);
    CCalibratorSpyder3 spyder(
        std::make_unique<instruments::ReaderSpyder3Sdk>(std::make_shared<SpotreadReader>(Scenario::Program())));
    ASSERT_TRUE(spyder.IsAvailable());
    ASSERT_TRUE(spyder.Open());
    double x = 0, y = 0, Y = 0;
    ASSERT_EQ(spyder.Measure(&x, &y, &Y), 0);
    // The values in the scenario are whole thousandths (237700, 250000 and 272300), so nothing is
    // lost in that unit and Y can be compared exactly.
    EXPECT_DOUBLE_EQ(Y, 250.0);
    EXPECT_NEAR(x, 237.7 / 760.0, 1e-9);
    EXPECT_EQ(scenario.Runs().back(), "-c 2 -e -x");
    EXPECT_FALSE(spyder.SetLED(1, 1000)); // spotread cannot set the status light
}

TEST(SpotreadBackend, MissingInstrumentIsNotAvailableAndOpenSaysSo) {
    Scenario scenario;
    scenario.Put("usage.txt", kUsageNoInstrument);
    ui::ScriptedPrompts prompts;
    // The answer is queued before Open, which shows its message and needs a reply at once.
    prompts.AnswerMessage(ui::IDOK);
    auto reader = std::make_shared<SpotreadReader>(Scenario::Program());
    CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
    EXPECT_FALSE(i1.IsAvailable());
    EXPECT_FALSE(i1.Open());
    // One prompt after both calls: IsAvailable stays silent and only Open tells the operator.
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].message.text, "i1 is not connected.(CODE=009)");
    CCalibratorSpyder3 spyder(std::make_unique<instruments::ReaderSpyder3Sdk>(reader));
    EXPECT_FALSE(spyder.IsAvailable());
    double x = 5, y = 5, Y = 5;
    // The Spyder3 kind reports failure as 1, where the i1 kind returns -1.
    EXPECT_EQ(spyder.Measure(&x, &y, &Y), 1);
    // Only the instrument list was asked for: no reading was tried without an instrument.
    for (const std::string& run : scenario.Runs())
        EXPECT_EQ(run, "-?");
}

TEST(SpotreadBackend, MissingProgramFindsNoInstrument) {
    auto reader = std::make_shared<SpotreadReader>("/nonexistent/spotread");
    // The path is absolute, so its form is accepted; the reader is unusable because there is no
    // such program.
    EXPECT_FALSE(reader->IsUsable());
    CCalibratorSpyder3 spyder(std::make_unique<instruments::ReaderSpyder3Sdk>(reader));
    EXPECT_FALSE(spyder.IsAvailable());
    CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
    EXPECT_FALSE(i1.IsAvailable());
}

// A reading that fails or is no number of light fails the measurement with the instrument's message.
TEST(SpotreadBackend, FailedOrInvalidReadingsFailTheMeasurement) {
    // The error is the whole text expected on stdout, with the numbers in short form: 250.0 in the
    // reading becomes 250 in the message. The negative case has X + Y + Z = -4 and so x = 0.5 and
    // y = 0.375, which look like a real colour; checking x and y alone would let it through. With
    // no light at all the sum is 0 and x and y cannot be formed.
    struct Case {
        const char* name;
        const char* read;
        const char* rc;
        std::string error;
    } cases[] = {
        {"spotread explains and ends", "Instrument read failed\n", "1", "I1Error Instrument read failed\n"},
        {"spotread explains and asks again", "Spot read failed due to a communication error\n", "0",
         "I1Error Spot read failed due to a communication error\n"},
        {"not a number", " Result is XYZ: nan 250.0 272.3, Yxy: 250 nan nan\n", "0",
         "I1Error invalid reading XYZ nan 250 272.3\n"},
        {"infinite", " Result is XYZ: 237.7 inf 272.3, Yxy: inf 0 1\n", "0",
         "I1Error invalid reading XYZ 237.7 inf 272.3\n"},
        {"negative light", " Result is XYZ: -2.0 -1.5 -0.5, Yxy: -1.5 0.5 0.375\n", "0",
         "I1Error invalid reading XYZ -2 -1.5 -0.5\n"},
        {"no light at all", " Result is XYZ: 0.000000 0.000000 0.000000, Yxy: 0 0 0\n", "0",
         "I1Error invalid reading XYZ 0 0 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new scenario for each case keeps the files and logs of one from reaching the next.
        Scenario scenario;
        scenario.Put("usage.txt", kUsageTwoInstruments);
        scenario.Put("read.txt", c.read);
        scenario.Put("read.rc", c.rc);
        auto reader = std::make_shared<SpotreadReader>(Scenario::Program());
        CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
        CCalibratorSpyder3 spyder(std::make_unique<instruments::ReaderSpyder3Sdk>(reader));
        double x = 5, y = 5, Y = 5;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(i1.Measure(&x, &y, &Y), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.error);
        // Y started at 5, so the 0 shows that a failed measurement clears the caller's value.
        EXPECT_EQ(Y, 0);
        // Only the readings that parse but make no sense are repeated with the Spyder3, to show
        // that this check does not belong to the i1 kind alone.
        if (std::string(c.error).find("invalid reading") != std::string::npos) {
            ASSERT_TRUE(spyder.Open());
            EXPECT_EQ(spyder.Measure(&x, &y, &Y), 1) << "the Spyder3 kind fails it too";
        }
    }
}

// A reading that never comes: the first of a session waits for the instrument's start, a later one only as long as
// a reading takes; either way the session is ended and its spotread stopped. A Cancel of the run that takes the
// reading ends it at once, whatever its bound.
TEST(SpotreadBackend, AReadingThatNeverComesEndsWithinItsBoundOrAtTheRunsCancel) {
    using Clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    // The two bounds are far apart so that the time taken shows which one was applied.
    constexpr std::uint32_t kShortReadMs = 500;
    constexpr std::uint32_t kShortStartMs = 3000;
    constexpr auto kCancelAnswered = std::chrono::seconds(2);
    struct Case {
        const char* name;
        int answered;         // readings the stand-in answers before it stops answering
        std::uint32_t readMs; // the reader's bounds
        std::uint32_t startMs;
        bool cancel; // Cancel is pressed while the reading waits
        std::string error;
        // Silence from the start must last at least 3000 ms, the start bound. After one answer the
        // wait must lie between 500 and 3000 ms, which proves that the start bound no longer
        // counts. The cancelled case keeps the reader's own default bounds and must end within 2
        // seconds of the request.
        milliseconds atLeast, below; // how long the failed reading took (from the request, for a cancel)
    } cases[] = {
        {"silent from the session's start", 0, kShortReadMs, kShortStartMs, false, "I1Error reading timed out\n",
         milliseconds(kShortStartMs), milliseconds(kShortStartMs + 5000)},
        {"answers its first reading and then sleeps", 1, kShortReadMs, kShortStartMs, false,
         "I1Error reading timed out\n", milliseconds(kShortReadMs), milliseconds(kShortStartMs)},
        {"answers its first reading, sleeps, and Cancel is pressed", 1, SpotreadReader::kReadTimeoutMs,
         SpotreadReader::kSessionStartTimeoutMs, true, "I1Error reading cancelled\n", milliseconds(0), kCancelAnswered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        scenario.Put("usage.txt", kUsageTwoInstruments);
        scenario.Put("read.txt", kReadWhite);
        scenario.Put("hang.after", std::to_string(c.answered));
        auto reader = std::make_shared<SpotreadReader>(Scenario::Program(), 5000, c.readMs, c.startMs);
        CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
        double x = 0, y = 0, Y = 0;
        // These readings start the session, so the one measured below is a later reading and falls
        // under the shorter bound. They also run before stdout is captured.
        for (int i = 0; i < c.answered; ++i)
            ASSERT_EQ(i1.Measure(&x, &y, &Y), 0) << i;

        std::atomic<int> cancelRequest{0};
        std::atomic<bool> measured{false};
        // Taken before the thread starts, so the measured time can only be longer than the wait
        // itself and the lower limit holds.
        Clock::time_point from = Clock::now();
        int result = 0;
        ::testing::internal::CaptureStdout();
        std::thread run([&] {
            // Created on the thread that measures and before Measure, so that the reading can see
            // the request while it waits; it goes when the run ends.
            const instruments::ScopedReadingCancel readingCancel(&cancelRequest);
            result = i1.Measure(&x, &y, &Y);
            measured = true;
        });
        if (c.cancel) {
            // Pressed once the stand-in has the reading's key and sleeps over it.
            const auto deadline = Clock::now() + std::chrono::seconds(10);
            // The log gains a line for each reading requested. With one answered, the second line
            // means that the request which will hang has arrived. The deadline keeps a missing
            // line from blocking the test for ever.
            while (scenario.Lines("reads.log").size() < static_cast<std::size_t>(c.answered) + 1 &&
                   Clock::now() < deadline)
                std::this_thread::sleep_for(milliseconds(10));
            std::this_thread::sleep_for(milliseconds(100));
            // EXPECT and not ASSERT: leaving the test here would destroy a thread that has not
            // been joined, and that ends the whole program.
            EXPECT_FALSE(measured) << "the reading waits";
            // The clock restarts just before the request, so only the answer to the cancel is
            // timed and not the wait before it.
            from = Clock::now();
            cancelRequest = 1;
        }
        // The join comes before result is read; it is a plain int written by the other thread.
        run.join();
        const auto took = Clock::now() - from;
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.error);
        EXPECT_EQ(result, -1);
        EXPECT_GE(took, c.atLeast);
        EXPECT_LT(took, c.below);
        const std::vector<std::string> pids = scenario.Lines("pids.log");
        ASSERT_FALSE(pids.empty());
        // The list's process is logged first, so the last number is that of the session.
        EXPECT_TRUE(calibtest::ProcessGone(std::stoi(pids.back()))) << "the session's spotread was stopped";
    }
}

TEST(SpotreadBackend, ColormunkiDiskOutOfPlaceRaisesTheAlarmUntilReExecuted) {
    Scenario scenario;
    scenario.Put("usage.txt", kUsageTwoInstruments);
    scenario.Put("read.txt", "Spot read failed due to the sensor being in the wrong position\n");
    scenario.Put("read.rc", "1");
    CCalibratorColormunkiXrite munki(
        std::make_unique<instruments::ReaderColormunkiSdk>(std::make_shared<SpotreadReader>(Scenario::Program())));
    ASSERT_TRUE(munki.IsAvailable());
    ASSERT_TRUE(munki.Open());
    int result = 0;
    testing::internal::CaptureStdout();
    // Measure runs inside the helper because it raises an alarm that has to be answered before it
    // can return.
    const auto alarms = calibtest::RunAnsweringAlarms([&] {
        double x, y, Y;
        result = munki.Measure(&x, &y, &Y);
    });
    testing::internal::GetCapturedStdout();
    // The turned disk has its own result, -99, so a caller can tell it from an ordinary failed
    // reading.
    EXPECT_EQ(result, -99);
    EXPECT_EQ(alarms.size(), 1u);
    // The ColorMunki is entry 3; entry 1, whose name also mentions ColorMunki, must not be chosen.
    EXPECT_EQ(scenario.Runs().back(), "-c 3 -e -x");

    // The operator turns the disk and executes again: the next reading is taken.
    scenario.Put("read.txt", kReadWhite);
    scenario.Put("read.rc", "0");
    ASSERT_TRUE(munki.Open());
    double x = 0, y = 0, Y = 0;
    EXPECT_EQ(munki.Measure(&x, &y, &Y), 0);
    EXPECT_NEAR(Y, 250.0, 1e-3);
}
