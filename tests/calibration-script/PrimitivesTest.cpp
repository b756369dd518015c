// The measurement and write primitives against a simulated monitor and the simulated instrument: the working
// gamma tables, a gamma step in point and block form (the monitor's table then equals the engine's), backlight
// and user-gamma selection, stable readings and final readings.
#include "Linnowar/Linnowar.h"
#include "tests/calibration-script/EngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace enginetest {
namespace {

using Strings = std::vector<std::string>;

// Drives the engine's low-level writes and readings one call at a time and checks the returned
// codes, the commands the simulated monitor received and the gamma tables on both sides. Calls
// that talk to the monitor go through Connected, which holds a link open for the length of the
// work, while final readings need only the instrument behind g_pCalibrator. The six levels set in
// the constructor decide which table entry a step writes. BlockPrimitives reuses all this with
// another model and a run already begun, which turns gamma writes from single points into blocks.
class Primitives : public EngineFixture {
protected:
    // The default model takes gamma steps in point form; a derived fixture passes another name to
    // get the block form.
    explicit Primitives(const std::string& model = "QVR-7709") : EngineFixture(model) {
        // Levels lie on the 0 to 1023 scale and halve to table entries: 256 gives entry 128, 768
        // gives entry 384, and the top level 1023 gives 511, the last entry.
        constexpr std::uint16_t kLevels[] = {64, 128, 256, 512, 768, 1023};
        for (std::size_t i = 0; i < std::size(kLevels); ++i)
            engine_.Levels()[i] = kLevels[i];
    }
    // Runs work connected to the monitor, on a worker thread.
    int Connected(const std::function<int()>& work) {
        // No test expects -100, so a link that could not be opened fails the comparison instead of
        // passing for a success. The worker writes result by reference, so RunOnWorker must have
        // finished before it is returned.
        int result = -100;
        RunOnWorker([&] {
            if (LINWA_Connect(&monitors_) == 1)
                result = work();
            // Runs whatever work returned, and after a failed connect too, so the next Connected
            // starts without a link.
            LINWA_Dissconnect();
        });
        return result;
    }
    // The monitor's table of channel equals the engine's working table from first to end (exclusive).
    void ExpectMonitorHolds(int channel, std::size_t first, std::size_t end) {
        // One copy is taken up front, so the entries are all compared with the same state of the
        // monitor. A failed ASSERT leaves only this helper; the calling test goes on.
        const sim::GammaTable monitorTable = monitor_.userGamma();
        for (std::size_t i = first; i < end; ++i) {
            ASSERT_EQ(monitorTable[static_cast<std::size_t>(channel)][i], engine_.Gamma(channel)[i]) << "entry " << i;
        }
    }
};

TEST_F(Primitives, TheWorkingTablesStartAsTheIdentity) {
    // A stray value proves that the call below rewrites a table already in use: entry 10 must come
    // back as 20.
    engine_.Gamma(1)[10] = 7;
    engine_.InitGammaTables();
    for (int channel = 0; channel < 3; ++channel) {
        const auto& table = engine_.Gamma(channel);
        EXPECT_EQ(table[0], 0);
        EXPECT_EQ(table[1], 2);
        EXPECT_EQ(table[10], 20);
        EXPECT_EQ(table[510], 1020);
        // Doubling the index would give 1022; the last entry is 1023 so that the table reaches
        // full scale.
        EXPECT_EQ(table[511], 1023);
    }
}

TEST_F(Primitives, AGammaStepOutsideFamily7Model6SendsOnlyThePoint) {
    EXPECT_EQ(Connected([&] { return engine_.WriteGammaStep(5, 6, 1023, 0, &job_); }), 0);
    // Step 2 has level 256 and therefore entry 128. The limit of 1023 applies before sending, so
    // the command and the table carry the same value.
    EXPECT_EQ(Connected([&] { return engine_.WriteGammaStep(2, 6, 1500, 1, &job_); }), 0);
    EXPECT_EQ(Sent(), (Strings{"UGFR5111023511", "UGFG1281023256"}));
    EXPECT_EQ(engine_.Gamma(1)[128], 1023) << "a value above 1023 is stored as 1023";
    EXPECT_EQ(engine_.Gamma(1)[127], 254) << "the point form leaves the rest of the table";
    EXPECT_EQ(monitor_.userGamma()[1][128], 1023);
}

TEST_F(Primitives, StepsAndLevelsOutsideTheirTablesAreRefused) {
    // A level of 2000 lies beyond the 1023 scale. It rules out step 7 itself and also step 6 of 8,
    // which has it as the next point.
    engine_.Levels()[7] = 2000;
    const struct {
        int step;
        int count;
        int channel;
    } cases[] = {{256, 300, 0}, {255, 300, 0}, {-1, 6, 0}, {7, 8, 0}, {6, 8, 0}, {1, 6, 3}, {1, 6, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(Connected([&] { return engine_.WriteGammaStep(c.step, c.count, 100, c.channel, &job_); }), 22);
    }
    // The refusal comes before any command, so after all the cases the monitor has still received
    // nothing.
    EXPECT_TRUE(Sent().empty());
}

TEST_F(Primitives, BacklightAndUserGammaSelection) {
    EXPECT_EQ(Connected([&] { return engine_.WriteBacklight(20, &job_) + engine_.SelectUserGamma(&job_); }), 0);
    // Values are padded to four digits, and user gamma is selected as setting 4.
    EXPECT_EQ(Sent(), (Strings{"BCLB0020", "GAMM0004"}));
    EXPECT_EQ(monitor_.get("BCLB"), 20);
    EXPECT_EQ(monitor_.get("GAMM"), 4);

    // From here the monitor answers a backlight write with an error. The engine passes on -1, and
    // the message comes from the connection library, which linkBoxes_ counts apart from the
    // engine's own boxes.
    monitor_.addFault(Fault("BCLB", "set", "err", -1));
    EXPECT_EQ(Connected([&] { return engine_.WriteBacklight(21, &job_); }), -1);
    EXPECT_EQ(linkBoxes_.Count(), 1u);
}

TEST_F(Primitives, AStableReadingIsTwoReadingsThatAgree) {
    monitor_.setPcSource(1, 255, 255, 255);
    const std::uint64_t slept = clock_.SleptMilliseconds();
    EXPECT_EQ(Connected([&] { return engine_.WaitStableLv(300, 0.5, &job_); }), 0);
    EXPECT_EQ(colorimeter_.reads(), 2);
    // The wait is paid once for each reading: 2 times 300 ms. Only the difference counts, since
    // the clock is not reset between calls.
    EXPECT_EQ(clock_.SleptMilliseconds() - slept, 600u);

    colorimeter_.setSwitch("failNext", "1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(Connected([&] { return engine_.WaitStableLv(300, 0.5, &job_); }), 37);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(BoxTexts().empty()) << "a failed reading ends the wait without a message";

    cancel_ = 1;
    // The cancel flag is looked at before the instrument is used, and quitting has its own code,
    // 50, so that callers can tell it from the 37 of a failed reading.
    EXPECT_EQ(Connected([&] { return engine_.WaitStableLv(300, 0.5, &job_); }), 50);
    EXPECT_EQ(window_.Codes(), std::vector<int>{PATTERN_NOTIFY_ABORTED});
    // Two readings from the first wait and the failed one make three.
    EXPECT_EQ(colorimeter_.reads(), 3) << "no reading after the operator quit";
}

// An instrument whose readings never settle, or that reads no light at all.
class DriftingInstrument : public CCalibrator {
public:
    bool Open() override { return opened = true; }
    // The count rises only while there is light, giving 110, 120, 130 and so on. Even the dark
    // case reports kMeasureOk, so the engine has to notice it from the zeros.
    int Measure(double* x, double* y, double* Y) override {
        *x = 0.31;
        *y = noLight ? 0.0 : 0.33;
        *Y = noLight ? 0.0 : 100.0 + 10.0 * ++reads;
        return kMeasureOk;
    }
    std::string GetName() override { return "drifting"; }
    bool SetLED(int, int) override { return true; }
    int reads = 0;
    bool noLight = false;
};

TEST_F(Primitives, AReadingThatNeverSettlesGivesUpAfterTenAttempts) {
    DriftingInstrument drifting;
    g_pCalibrator = &drifting;
    AnswerBoxes(1);
    // Neighbouring readings differ by 10, far more than the 0.5 passed, so no pair agrees. The
    // result is 37 as for a failed reading, but here the operator also gets a message.
    EXPECT_EQ(Connected([&] { return engine_.WaitStableLv(200, 0.5, &job_); }), 37);
    EXPECT_EQ(drifting.reads, 10);
    EXPECT_EQ(BoxTexts(), Strings{"Brightness is not stable. Aging time may not be enough.(CODE=119)"});
    EXPECT_EQ(prompts_.Calls().at(0).message.owner, &window_);
}

TEST_F(Primitives, AFinalReadingWaitsAndTakesTheColourTemperature) {
    monitor_.setPcSource(1, 255, 255, 255);
    double x = 0, y = 0, Y = 0, cct = 0;
    const std::uint64_t slept = clock_.SleptMilliseconds();
    // Called directly, without Connected, because a final reading does not need the monitor link.
    EXPECT_EQ(engine_.MeasureXyzCct(x, y, Y, cct), 0);
    // The two seconds pass before the function returns, on the simulated clock, so the test itself
    // does not wait.
    EXPECT_EQ(clock_.SleptMilliseconds() - slept, 2000u);
    EXPECT_NEAR(x, 0.3127, 0.001);
    EXPECT_NEAR(Y, 450.0, 1.0);
    EXPECT_NEAR(cct, 6504.0, 30.0);

    DriftingInstrument dark;
    dark.noLight = true;
    g_pCalibrator = &dark;
    EXPECT_EQ(engine_.MeasureXyzCct(x, y, Y, cct), -1) << "no light, no tristimulus values";
    // Having no instrument at all is reported with the same -1 as a dark reading.
    g_pCalibrator = nullptr;
    EXPECT_EQ(engine_.MeasureXyzCct(x, y, Y, cct), -1);
}

// An instrument that reads one chromaticity and luminance, whatever the patch.
class FixedInstrument : public CCalibrator {
public:
    FixedInstrument(double x, double y, double Y) : x_(x), y_(y), Y_(Y) {}
    bool Open() override { return opened = true; }
    int Measure(double* x, double* y, double* Y) override {
        *x = x_;
        *y = y_;
        *Y = Y_;
        return kMeasureOk;
    }
    std::string GetName() override { return "fixed"; }
    bool SetLED(int, int) override { return true; }

private:
    double x_, y_, Y_;
};

TEST_F(Primitives, AReadingWithoutColourTemperatureFailsWhereTheTemperatureIsNeeded) {
    struct Case {
        const char* name;
        double x, y;
        bool hasTemperature;
    } cases[] = {
        {"a white near D65", 0.3127, 0.3290, true},
        {"a saturated red", 0.68, 0.31, false},
        {"a saturated blue", 0.15, 0.06, false},
    };
    // Strongly saturated colours lie too far from the white curve to have a correlated colour
    // temperature, though their x, y and Y are perfectly good readings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixedInstrument instrument(c.x, c.y, 100.0);
        g_pCalibrator = &instrument;
        double x = 0, y = 0, Y = 0, cct = 0;
        EXPECT_EQ(engine_.MeasureXyzCct(x, y, Y, cct), c.hasTemperature ? 0 : -1) << "temperature needed";
        EXPECT_DOUBLE_EQ(Y, 100.0) << "the outputs are filled even after a failure";
        // The last argument false drops the demand for a temperature, so the red and the blue
        // succeed as well.
        EXPECT_EQ(engine_.MeasureXyzCct(x, y, Y, cct, false), 0) << "temperature not needed";
        // Cleared before instrument goes out of scope, so the global does not keep pointing at a
        // destroyed object.
        g_pCalibrator = nullptr;
    }
}

// A run of the model has begun: the engine writes in the form of the run's model.
class BlockPrimitives : public Primitives {
protected:
    BlockPrimitives() : Primitives("QVR-7706") {}
    void SetUp() override {
        // The short script does nothing to the gamma tables; it is run so that the engine takes on
        // the model's form of writing.
        ASSERT_EQ(RunScript("dispstep\n"), 0);
        // Whatever the run sent is dropped, so Sent() holds only the commands of the test itself.
        hub.clearLog();
    }
};

TEST_F(BlockPrimitives, AGammaStepOfFamily7Model6WritesTheBlocksAroundIt) {
    // Step 3 has level 512, so entry 256 gets 400. Entry 128 then becomes 400 / 256 * 128 = 200,
    // and entry 300 becomes 400 + 368 * 44 / 128 = 526 after the fraction is cut off.
    EXPECT_EQ(Connected([&] { return engine_.WriteGammaStep(3, 6, 400, 0, &job_); }), 0);
    const auto& red = engine_.Gamma(0);
    EXPECT_EQ(red[256], 400);
    EXPECT_EQ(red[128], static_cast<short>(400.0 / 256 * 128)) << "a line from (0, 0) below the point";
    EXPECT_EQ(red[300], static_cast<short>(400 + (768 - 400) * 44.0 / 128)) << "a line up to the next point";
    EXPECT_EQ(red[384], 768);
    Strings sent = Sent();
    // Nine blocks and the closing user-gamma selection. Blocks count from 1 and hold 32 entries,
    // so the point below, entry 128, starts block 5 and the next point, entry 384, starts block
    // 13.
    ASSERT_EQ(sent.size(), 10u);
    for (int block = 5; block <= 13; ++block)
        EXPECT_EQ(sent[static_cast<std::size_t>(block - 5)].substr(0, 6),
                  "UGRW" + std::string(block < 10 ? "0" : "") + std::to_string(block));
    EXPECT_EQ(sent.back(), "GAMM0004");
    ExpectMonitorHolds(0, 128, 416); // blocks 5-13

    // The top step: the line runs to (511, 1023) and the blocks up to the last.
    hub.clearLog();
    EXPECT_EQ(Connected([&] { return engine_.WriteGammaStep(5, 6, 1000, 2, &job_); }), 0);
    sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front().substr(0, 6), "UGBW13") << "from the block of the step below";
    EXPECT_EQ(sent[sent.size() - 2].substr(0, 6), "UGBW16");
    // Entry 384 / 32 = 12 gives block 13 when counted from 1, and block 16 ends with entry 511.
    ExpectMonitorHolds(2, 384, 512);
    EXPECT_EQ(engine_.Gamma(2)[511], 1000);
}

// The line a step draws below the blocks it sends is not yet on the monitor; the changed blocks bring the monitor
// level with the working tables, and then nothing is left to send.
TEST_F(BlockPrimitives, TheChangedBlocksBringTheMonitorLevelWithTheTables) {
    EXPECT_EQ(Connected([&] { return engine_.WriteGammaStep(3, 6, 400, 0, &job_); }), 0);
    EXPECT_EQ(engine_.Gamma(0)[64], static_cast<short>(400.0 / 256 * 64));
    // Block 3 covers entries 64 to 95. The monitor still has the identity value 2 * 64 = 128
    // there, while the working table already holds 100.
    EXPECT_EQ(engine_.MonitorGamma(0, 64), 128) << "block 3 was not sent";
    EXPECT_EQ(engine_.MonitorGamma(0, 256), 400);
    hub.clearLog();
    EXPECT_EQ(Connected([&] { return engine_.SendChangedGammaBlocks(&job_); }), 0);
    Strings sent = Sent();
    // Only blocks 1 to 4 differ, since 5 to 13 went out with the step; the fifth command selects
    // user gamma.
    ASSERT_EQ(sent.size(), 5u);
    for (int block = 1; block <= 4; ++block)
        EXPECT_EQ(sent[static_cast<std::size_t>(block - 1)].substr(0, 6), "UGRW0" + std::to_string(block));
    EXPECT_EQ(sent.back(), "GAMM0004");
    for (int channel = 0; channel < 3; ++channel)
        ExpectMonitorHolds(channel, 0, 512);
    EXPECT_EQ(engine_.MonitorGamma(0, 64), engine_.Gamma(0)[64]);

    hub.clearLog();
    EXPECT_EQ(Connected([&] { return engine_.SendChangedGammaBlocks(&job_); }), 0);
    // With no block to send, the selection of user gamma is left out too.
    EXPECT_THAT(Sent(), ::testing::IsEmpty());
}

TEST_F(BlockPrimitives, AFailedBlockEndsTheStep) {
    monitor_.addFault(Fault("UGRW", "set", "err", -1));
    // Step 0 has level 64 and entry 32, so its blocks begin at the very first one.
    EXPECT_EQ(Connected([&] { return engine_.WriteGammaStep(0, 6, 100, 0, &job_); }), -1);
    const Strings sent = Sent();
    ASSERT_FALSE(sent.empty());
    // Each line is checked instead of their number, so a repeated send of block 1 is allowed, but
    // neither a later block nor GAMM0004 is.
    for (const std::string& line : sent)
        EXPECT_EQ(line.substr(0, 6), "UGRW01") << "nothing after the first block";
}

} // namespace
} // namespace enginetest
