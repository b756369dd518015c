// The spotread back end against a stand-in program that prints spotread's lines: which instrument it picks from
// the list, the fixed arguments it runs, the readings it parses, and the failures it reports.
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "outside/instruments/InstrumentBackends.h"
#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SpotreadReader.h"
#include "tests/calibration-engine/AlarmScript.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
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
const char kReadWhite[] = "\nPlace instrument on spot to be measured\n"
                          " Result is XYZ: 237.700000 250.000000 272.300000, Yxy: 250.000000 0.312763 0.328947\n";

class Scenario {
public:
    Scenario() {
        char pattern[] = "/tmp/fake-spotread-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("FAKE_SPOTREAD_DIR", folder_.c_str(), 1);
    }
    ~Scenario() {
        ::unsetenv("FAKE_SPOTREAD_DIR");
        fs::remove_all(folder_);
    }
    void Put(const std::string& name, const std::string& text) { std::ofstream(folder_ / name) << text; }
    std::vector<std::string> Runs() const {
        std::ifstream in(folder_ / "args.log");
        std::vector<std::string> runs;
        for (std::string line; std::getline(in, line);)
            runs.push_back(line);
        return runs;
    }
    static std::string Program() { return FAKE_SPOTREAD_PATH; }

private:
    fs::path folder_;
};

} // namespace

TEST(SpotreadList, PicksTheInstrumentOfEachKind) {
    const auto names = SpotreadReader::ParseInstrumentList(kUsageTwoInstruments);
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
    EXPECT_EQ(failed.error, "Instrument initialisation failed");

    const InstrumentReading turned =
        SpotreadReader::ParseReading("Spot read failed due to the sensor being in the wrong position\n");
    EXPECT_EQ(turned.status, InstrumentReading::Status::SensorPosition);

    EXPECT_EQ(SpotreadReader::ParseReading(" Result is XYZ: 1.0 abc\n").status, InstrumentReading::Status::Failed);
}

TEST(SpotreadBackend, OnlyAnAbsoluteProgramPathIsUsed) {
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
    EXPECT_EQ(runs.back(), "-c 1 -e -x -O");
}

TEST(SpotreadBackend, TheInstrumentListIsAskedOnceUntilAReadingFails) {
    Scenario scenario;
    scenario.Put("usage.txt", kUsageTwoInstruments);
    scenario.Put("read.txt", kReadWhite);
    auto reader = std::make_shared<SpotreadReader>(Scenario::Program());
    const auto lists = [&] {
        const auto runs = scenario.Runs();
        return std::count(runs.begin(), runs.end(), "-?");
    };
    ASSERT_EQ(reader->Read(InstrumentKind::Spyder3).status, InstrumentReading::Status::Ok);
    ASSERT_EQ(reader->Read(InstrumentKind::Spyder3).status, InstrumentReading::Status::Ok);
    EXPECT_EQ(lists(), 1);

    // The instrument was unplugged: the failed reading forgets its place in the list.
    scenario.Put("read.txt", "Instrument initialisation failed\n");
    scenario.Put("read.rc", "1");
    EXPECT_EQ(reader->Read(InstrumentKind::Spyder3).status, InstrumentReading::Status::Failed);
    scenario.Put("usage.txt", kUsageNoInstrument);
    const InstrumentReading gone = reader->Read(InstrumentKind::Spyder3);
    EXPECT_EQ(gone.status, InstrumentReading::Status::Failed);
    EXPECT_EQ(gone.error, "instrument not connected");
    EXPECT_EQ(lists(), 2);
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
    EXPECT_DOUBLE_EQ(Y, 250.0);
    EXPECT_NEAR(x, 237.7 / 760.0, 1e-9);
    EXPECT_EQ(scenario.Runs().back(), "-c 2 -e -x -O");
    EXPECT_FALSE(spyder.SetLED(1, 1000)); // spotread cannot set the status light
}

TEST(SpotreadBackend, MissingInstrumentIsNotAvailableAndOpenSaysSo) {
    Scenario scenario;
    scenario.Put("usage.txt", kUsageNoInstrument);
    ui::ScriptedPrompts prompts;
    prompts.AnswerMessage(ui::IDOK);
    auto reader = std::make_shared<SpotreadReader>(Scenario::Program());
    CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
    EXPECT_FALSE(i1.IsAvailable());
    EXPECT_FALSE(i1.Open());
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].message.text, "i1 is not connected.(CODE=009)");
    CCalibratorSpyder3 spyder(std::make_unique<instruments::ReaderSpyder3Sdk>(reader));
    EXPECT_FALSE(spyder.IsAvailable());
    double x = 5, y = 5, Y = 5;
    EXPECT_EQ(spyder.Measure(&x, &y, &Y), 1);
    // Only the instrument list was asked for: no reading was tried without an instrument.
    for (const std::string& run : scenario.Runs())
        EXPECT_EQ(run, "-?");
}

TEST(SpotreadBackend, MissingProgramFindsNoInstrument) {
    auto reader = std::make_shared<SpotreadReader>("/nonexistent/spotread");
    EXPECT_FALSE(reader->IsUsable());
    CCalibratorSpyder3 spyder(std::make_unique<instruments::ReaderSpyder3Sdk>(reader));
    EXPECT_FALSE(spyder.IsAvailable());
    CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
    EXPECT_FALSE(i1.IsAvailable());
}

TEST(SpotreadBackend, FailedOrHangingReadingsFailTheMeasurement) {
    struct Case {
        const char* name;
        const char* read;
        const char* rc;
        bool hang;
        std::string error;
    } cases[] = {
        {"spotread explains", "Instrument read failed\n", "1", false, "I1Error Instrument read failed\n"},
        {"a result but a failed exit", kReadWhite, "3", false, "I1Error spotread ended with code 3\n"},
        {"no answer in time", "", "0", true, "I1Error reading timed out\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        scenario.Put("usage.txt", kUsageTwoInstruments);
        scenario.Put("read.txt", c.read);
        scenario.Put("read.rc", c.rc);
        if (c.hang)
            scenario.Put("hang", "");
        auto reader = std::make_shared<SpotreadReader>(Scenario::Program(), 5000, 300);
        CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(reader));
        double x = 5, y = 5, Y = 5;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(i1.Measure(&x, &y, &Y), -1);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.error);
        EXPECT_EQ(Y, 0);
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
    const auto alarms = calibtest::RunAnsweringAlarms([&] {
        double x, y, Y;
        result = munki.Measure(&x, &y, &Y);
    });
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, -99);
    EXPECT_EQ(alarms.size(), 1u);
    EXPECT_EQ(scenario.Runs().back(), "-c 3 -e -x -O");

    // The operator turns the disk and executes again: the next reading is taken.
    scenario.Put("read.txt", kReadWhite);
    scenario.Put("read.rc", "0");
    ASSERT_TRUE(munki.Open());
    double x = 0, y = 0, Y = 0;
    EXPECT_EQ(munki.Measure(&x, &y, &Y), 0);
    EXPECT_NEAR(Y, 250.0, 1e-3);
}
