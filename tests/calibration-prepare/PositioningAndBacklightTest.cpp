// The positioning pattern around the sensor placement, and the backlight values saved before and written back
// after a calibration, against simulated monitors.
#include "PreparationTestSupport.h"
#include "Stellwarden/calibration/pages/BacklightState.h"
#include "Stellwarden/calibration/pages/PositioningPattern.h"

#include <gmock/gmock.h>

namespace preptest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// The tests pass its address as the cancel flag, so it has static storage and outlives each call.
// It stays false, so no run here is cancelled.
constexpr bool kNoCancel = false;

// The lines are compared exactly and in order. start serves twice: as the whole of a successful
// start, and as the first part of a start whose last line, WBPD0000, is refused.
struct PatternCase {
    const char* name;
    const char* model;
    Lines start;
    Lines end;
    Lines undo; // after a refused sensor mark
};

class PositioningPatternTest : public PreparationTest, public ::testing::WithParamInterface<PatternCase> {};

// TakeLines empties the log, so the start and end lines are checked apart. The slept time is read
// before the end is called, so the 1000 ms belong to the start alone.
TEST_P(PositioningPatternTest, ThePatternAndSensorMarkGoOnAndOffInTheModelsWay) {
    const PatternCase& c = GetParam();
    sim::Monitor& monitor = AddMonitor(Transport::Lan, c.model);

    EXPECT_TRUE(StartPositioningPattern(Monitors(), &kNoCancel));
    EXPECT_EQ(clock.SleptMilliseconds(), 1000u);
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.start));
    EXPECT_TRUE(EndPositioningPattern(Monitors(), &kNoCancel));
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.end));
}

TEST_P(PositioningPatternTest, ARefusedSensorMarkIsUndone) {
    const PatternCase& c = GetParam();
    sim::Monitor& monitor = AddMonitor(Transport::Lan, c.model);
    // With a count of 1 only the first WBPD setting is refused. The refusal brings up a
    // communication error box, which needs a scripted answer or the test fails.
    hub.addFault(Fault("WBPD", "set", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);

    EXPECT_FALSE(StartPositioningPattern(Monitors(), &kNoCancel));
    Lines expected = c.start;
    // A refused line is still logged as received, so the undo follows the full start. Family5
    // gives FACT0001, PATW0000, WBPD0000, WBED0000, FACT0104.
    expected.insert(expected.end(), c.undo.begin(), c.undo.end());
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(expected));
}

// In each row undo is end without WBPD9999: a mark that was refused is not switched off, while the
// pattern beneath it is.
INSTANTIATE_TEST_SUITE_P(
    Models, PositioningPatternTest,
    ::testing::Values(
        PatternCase{"Family5",
                    "QVR-5501",
                    {"FACT0001", "PATW0000", "WBPD0000"},
                    {"WBPD9999", "WBED0000", "FACT0104"},
                    {"WBED0000", "FACT0104"}},
        PatternCase{"Family7Model6", "QVR-7706", {"PATW0000", "WBPD0000"}, {"WBPD9999", "WBED0000"}, {"WBED0000"}},
        PatternCase{"Family7Model9OrLater",
                    "QVR-3917",
                    {"PATC000000", "WBPD0000"},
                    {"WBPD9999", "PATC999999"},
                    {"PATC999999"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each test starts from the same four values, so the expected state after a full read is {0, 20,
// 5, 18}.
class BacklightTest : public PreparationTest {
protected:
    void SetUp() override {
        // This override replaces the base set-up, so without the call the ini file would not be
        // written and the application settings would not be reset.
        PreparationTest::SetUp();
        monitor = &AddMonitor(Transport::Lan, "QVR-3917");
        monitor->set("BCLM", 0);
        monitor->set("BCLB", 20);
        monitor->set("BRAD", 5);
        monitor->set("VLMP", 18);
    }
    // The order is that of the expected vectors: mode, BCLB, BRAD, VLMP. A value that was not read
    // shows as -1.
    std::vector<int> Values(const ST_BACKLIGHT_STATE& state) {
        return {state.bclm, state.bclb, state.brad, state.vlmp};
    }

    // A pointer because the monitor is added only in SetUp, after the fixture is constructed.
    sim::Monitor* monitor = nullptr;
};

// All four values must be read before BCLR0000, which changes BCLB. Only two go back, BCLB before
// the mode: 20 and 0 become BCLB0020 and BCLM0000. BRAD and VLMP are read but not sent.
TEST_F(BacklightTest, ACalibrationTakesOverTheBacklightAndGivesItBack) {
    ST_BACKLIGHT_STATE state;
    ASSERT_TRUE(SaveBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(*monitor),
                ElementsAre("BCLM????", "BCLB????", "BRAD????", "VLMP????", "BCLR0000", "BCLM0001"));
    EXPECT_EQ(Values(state), (std::vector<int>{0, 20, 5, 18}));
    EXPECT_EQ(monitor->get("BCLM"), 1);
    // Only the change away from 20 is checked, so the test does not depend on the value the
    // simulator resets to.
    EXPECT_NE(monitor->get("BCLB"), 20) << "reset";

    ASSERT_TRUE(RestoreBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(*monitor), ElementsAre("BCLB0020", "BCLM0000"));
    EXPECT_EQ(monitor->get("BCLB"), 20);
    EXPECT_EQ(monitor->get("BCLM"), 0);
}

// With the measuring argument true there is no reset and no mode change, so the restoration has
// nothing to send even though the state holds values.
TEST_F(BacklightTest, AMeasurementOnlyReadsTheBacklight) {
    ST_BACKLIGHT_STATE state;
    ASSERT_TRUE(SaveBacklight(true, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(*monitor), ElementsAre("BCLM????", "BCLB????", "BRAD????", "VLMP????"));
    EXPECT_EQ(Values(state), (std::vector<int>{0, 20, 5, 18}));
    ASSERT_TRUE(RestoreBacklight(true, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(*monitor), IsEmpty());
}

TEST_F(BacklightTest, ValuesReadBeforeALaterRefusalAreKeptSoTheResetBacklightCanBeGivenBack) {
    // The rule matches settings only, so the BCLM query still succeeds and BCLR0000 has gone out
    // before BCLM0001 is refused. The count of 1 is then used up, and the restoration's BCLM0000
    // passes.
    hub.addFault(Fault("BCLM", "set", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);
    ST_BACKLIGHT_STATE state;

    EXPECT_FALSE(SaveBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_EQ(Values(state), (std::vector<int>{0, 20, 5, 18}));
    EXPECT_NE(monitor->get("BCLB"), 20) << "the reset went through before the refusal";
    TakeLines(*monitor);

    ASSERT_TRUE(RestoreBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(*monitor), ElementsAre("BCLB0020", "BCLM0000"));
    EXPECT_EQ(monitor->get("BCLB"), 20);
}

TEST_F(BacklightTest, NothingReadNothingWrittenBack) {
    // BCLM is the first value queried, so its refusal leaves all four at -1, and the restoration
    // skips them without failing.
    hub.addFault(Fault("BCLM", "query", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);
    ST_BACKLIGHT_STATE state;

    EXPECT_FALSE(SaveBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_EQ(Values(state), (std::vector<int>{-1, -1, -1, -1}));
    TakeLines(*monitor);
    EXPECT_TRUE(RestoreBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(*monitor), IsEmpty());
}

TEST_F(BacklightTest, AFailedRestorationKeepsTheValuesAndTheNextTryGivesThemBack) {
    monitor->set("BCLM", 0);
    monitor->set("BCLB", 31);
    hub.addFault(Fault("BCLB", "set", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);
    // The state is filled by hand instead of by a save. It differs from the monitor in both
    // restored values, mode 1 against 0 and BCLB 20 against 31, so each write shows.
    ST_BACKLIGHT_STATE state{1, 20, 5, 18};

    EXPECT_FALSE(RestoreBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_EQ(Values(state), (std::vector<int>{1, 20, 5, 18}));
    EXPECT_EQ(monitor->get("BCLB"), 31);
    TakeLines(*monitor);

    EXPECT_TRUE(RestoreBacklight(false, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(*monitor), ElementsAre("BCLB0020", "BCLM0001"));
    EXPECT_EQ(monitor->get("BCLB"), 20);
    EXPECT_EQ(monitor->get("BCLM"), 1);
}

} // namespace
} // namespace preptest
