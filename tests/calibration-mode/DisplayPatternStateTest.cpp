// Ending the display pattern a monitor was left showing after a run: what goes back to the monitor, and what the
// preset file keeps when it could not be sent.
#include "Stellwarden/calibration/pages/DisplayPatternState.h"
#include "ModeTestSupport.h"

#include <gmock/gmock.h>

namespace modetest {
namespace {

using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;

constexpr char kModel[] = "QVR-3917";
constexpr bool kNoCancel = false;
constexpr RunOutcome kResult = RunOutcome::WithResult;
// Type=5 is what makes the monitor count as being in calibration mode, and PMNG stands for a
// stored monitor setting that a reset has to leave in the file. Tests append their own
// [PatternDisp] section.
constexpr char kMode[] = "[CalibrationSection]\r\nType=5\r\n[MonitorPresetSection]\r\nPMNG=1\r\n";

// patternKeys goes into the file's [PatternDisp] section as written. sent is the whole list of
// lines the monitor may receive, in order, so an empty list means that nothing is sent.
struct ResetCase {
    const char* name;
    bool measuring;
    RunOutcome outcome;
    const char* patternKeys;
    Lines sent;
};

class ResetTest : public ModeTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetTest, TheMonitorGoesBackAndThePatternIsMarkedOff) {
    const ResetCase& c = GetParam();
    sim::Monitor& monitor = AddLanMonitor(kModel);
    WritePreset(0, std::string(kMode) + "[PatternDisp]\r\n" + c.patternKeys);

    EXPECT_EQ(ResetDisplayPatternState(c.measuring, Monitors(), &Panel(), &kNoCancel, c.outcome), PatternReset::Ended);
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.sent));
    const std::string preset = ReadPreset();
    // On and INPS must both be gone: an INPS left behind would be a stale input to return to,
    // though the pattern has ended.
    EXPECT_THAT(preset, Not(HasSubstr("On=")));
    EXPECT_THAT(preset, Not(HasSubstr("INPS=")));
    EXPECT_THAT(preset, HasSubstr("PMNG=1")) << "calibration mode stays on";
    EXPECT_TRUE(PresetIsReadOnly());
}

// INPS=9 goes out as INPS0009, padded to four digits. GAMM0004 follows only when measuring is
// false and the run had a result. A stored INPS=2 is the pattern's own input, so it is not sent,
// while GAMM0004 still is.
INSTANTIATE_TEST_SUITE_P(
    Runs, ResetTest,
    ::testing::Values(ResetCase{"AfterCalibration", false, kResult, "On=1\r\nINPS=9\r\n", {"INPS0009", "GAMM0004"}},
                      // A run without a result leaves the gamma the monitor had.
                      ResetCase{"AfterCalibrationWithoutResult", false, RunOutcome::WithoutResult,
                                "On=1\r\nINPS=9\r\n", {"INPS0009"}},
                      ResetCase{"AfterMeasurement", true, kResult, "On=1\r\nINPS=9\r\n", {"INPS0009"}},
                      ResetCase{"PatternInputIsNotSetAgain", false, kResult, "On=1\r\nINPS=2\r\n", {"GAMM0004"}},
                      ResetCase{"MeasurementWithNoInputToReturnTo", true, kResult, "On=1\r\n", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ResetTest, AfterACalibrationTheMonitorShowsTheStoredInputWithTheUserGamma) {
    sim::Monitor& monitor = AddLanMonitor(kModel);
    // The monitor starts on the pattern input 2, so reading 9 afterwards proves the switch. GAMM
    // is then read for input 9, the one that was returned to.
    monitor.set("INPS", 2);
    WritePreset(0, std::string(kMode) + "[PatternDisp]\r\nOn=1\r\nINPS=9\r\n");

    ASSERT_EQ(ResetDisplayPatternState(false, Monitors(), &Panel(), &kNoCancel, kResult), PatternReset::Ended);
    EXPECT_EQ(monitor.get("INPS"), 9);
    EXPECT_EQ(monitor.get("GAMM", 9), 4);
}

TEST_F(ResetTest, WithoutCalibrationModeOrWithThePatternOffNothingIsSent) {
    sim::Monitor& monitor = AddLanMonitor(kModel);
    EXPECT_EQ(ResetDisplayPatternState(false, Monitors(), &Panel(), &kNoCancel, kResult), PatternReset::NotOn)
        << "no preset file";
    // A missing section and On=0 both count as off. In the second text INPS=9 is stored, which
    // alone does not cause a send.
    for (const char* pattern : {"", "[PatternDisp]\r\nOn=0\r\nINPS=9\r\n"}) {
        WritePreset(0, kMode + std::string(pattern));
        EXPECT_EQ(ResetDisplayPatternState(false, Monitors(), &Panel(), &kNoCancel, kResult), PatternReset::NotOn)
            << pattern;
        EXPECT_EQ(ReadPreset(), kMode + std::string(pattern)) << "the file is not touched";
    }
    EXPECT_THAT(TakeLines(monitor), IsEmpty());
}

TEST_F(ResetTest, AFailedSendKeepsTheInputToReturnToForALaterTry) {
    sim::Monitor& monitor = AddLanMonitor(kModel);
    monitor.set("INPS", 2);
    WritePreset(0, std::string(kMode) + "[PatternDisp]\r\nOn=1\r\nINPS=9\r\n");
    // One refused INPS set and the answer Abort make the first call fail; the rule is then used
    // up, so the second call gets through.
    hub.addFault(Fault("INPS", "set", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);

    EXPECT_EQ(ResetDisplayPatternState(false, Monitors(), &Panel(), &kNoCancel, kResult), PatternReset::NotSent);
    EXPECT_THAT(ReadPreset(), HasSubstr("[PatternDisp]\r\nOn=1\r\nINPS=9"));
    EXPECT_TRUE(PresetIsReadOnly());
    EXPECT_EQ(monitor.get("INPS"), 2);

    // Drops the lines of the failed try, so that the next check sees the retry alone.
    TakeLines(monitor);
    EXPECT_EQ(ResetDisplayPatternState(false, Monitors(), &Panel(), &kNoCancel, kResult), PatternReset::Ended);
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(Lines{"INPS0009", "GAMM0004"}));
    EXPECT_EQ(monitor.get("INPS"), 9);
    EXPECT_THAT(ReadPreset(), Not(HasSubstr("On=")));
}

} // namespace
} // namespace modetest
