// The preparation step machine and its restoration against simulated monitors on LAN and RS-232C: the lines on
// the wire, the monitor's settings afterwards, and the restoration after a failure at each step.
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "PreparationTestSupport.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <gmock/gmock.h>

#include <map>

namespace preptest {
namespace {

using ::testing::AllOf;
using ::testing::Contains;
using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;

constexpr char kModel[] = "QVR-3917"; // family 7, model 16: local dimming, D-SUB slot, colour pattern

// The settings the preparation may change, on the monitor's input 1.
using Settings = std::map<std::string, int>;
const char* const kWatched[] = {"POWR", "PMNG", "INPS", "ENLG", "MWIN", "BOMD", "SCSV", "OPTS", "LODI",
                                "HPOS", "VPOS", "HSIZ", "VSIZ", "CONT", "COLR", "VLMP", "GAMM", "BCLM"};

// The lines in order: pieces joined.
Lines Join(std::initializer_list<Lines> pieces) {
    Lines lines;
    for (const Lines& piece : pieces)
        lines.insert(lines.end(), piece.begin(), piece.end());
    return lines;
}

Settings Read(const sim::Monitor& monitor) {
    Settings settings;
    for (const char* code : kWatched)
        settings[code] = monitor.get(code, 1);
    return settings;
}

void Apply(sim::Monitor& monitor, const Settings& settings) {
    for (const auto& [code, value] : settings)
        monitor.set(code, value, 1);
}

// A monitor that is on, on its digital PC input, with every function the preparation switches off in use.
const Settings kBusyMonitor = {{"POWR", 1}, {"INPS", 1}, {"ENLG", 1},  {"MWIN", 1},  {"BOMD", 0},  {"SCSV", 2},
                               {"OPTS", 1}, {"LODI", 2}, {"HPOS", 10}, {"VPOS", 20}, {"HSIZ", 30}, {"VSIZ", 40}};

// Picture values of input 1 and a backlight mode other than the defaults a picture reset brings.
const Settings kOwnPicture = {{"CONT", 45}, {"COLR", 40}, {"VLMP", 18}, {"GAMM", 2}, {"BCLM", 1}};

sim::Profile WithOptionSlot() {
    sim::Profile profile;
    profile.optionSlot = true;
    return profile;
}

class TransportTest : public PreparationTest, public ::testing::WithParamInterface<Transport> {};

TEST_P(TransportTest, AMonitorThatIsOnIsPreparedAndGetsBackEverythingThatWasChanged) {
    sim::Monitor& monitor = AddMonitor(GetParam(), kModel, WithOptionSlot());
    Apply(monitor, kBusyMonitor);
    const Settings before = Read(monitor);
    ST_PREPARE_STATE state;

    ASSERT_TRUE(PrepareMonitors(false, Monitors(), &state));
    // On already: no power, white-balance or power-management change.
    EXPECT_THAT(TakeLines(monitor),
                ElementsAreArray(Join({{"POWR????", "INPS????", "SLDS????", "ENSC????", "ENLG????", "MWIN????",
                                        "BOMD????", "SCSV????", "OPTS????", "INPS????", "LODI????", "ENLG0000",
                                        "MWIN0000", "BOMD0001", "SCSV0000", "OPTS????", "OPTS0000", "HPOS????",
                                        "VPOS????", "HSIZ????", "VSIZ????", "ARST0001"},
                                       PictureReads(kModel),
                                       {"PRST0001", "BCLM0000", "DSTA????", "LODI0000"}})));
    for (const char* code : {"ENLG", "MWIN", "SCSV", "OPTS", "LODI"})
        EXPECT_EQ(monitor.get(code), 0) << code;
    EXPECT_EQ(monitor.get("BOMD"), 1);
    EXPECT_EQ(state.power, 1);
    EXPECT_EQ(state.input, 1);
    EXPECT_EQ(state.inputIndex, 1) << "PC DVI";
    EXPECT_EQ(state.terminalSwitch, -1);
    EXPECT_EQ(state.geometryInput, 1);
    EXPECT_EQ((std::vector<int>{state.hpos, state.vpos, state.hsize, state.vsize}), (std::vector<int>{10, 20, 30, 40}));

    ASSERT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithResult));
    // The option slot goes first, in a batch of its own, with the value read.
    EXPECT_THAT(TakeLines(monitor), ElementsAre("OPTS????", "OPTS0001", "LODI0002", "HPOS0010", "VPOS0020", "HSIZ0030",
                                                "VSIZ0040", "SCSV0002", "BOMD0000", "MWIN0001", "ENLG0001"));
    EXPECT_EQ(Read(monitor), before);
    EXPECT_EQ(monitor.get("BCLM"), 0) << "the backlight mode is not restored";
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_P(TransportTest, AMonitorInStandbyWithoutSignalIsSwitchedOnShowsItsOwnPatternAndGoesBackToStandby) {
    sim::Monitor& monitor = AddMonitor(GetParam(), kModel, WithOptionSlot());
    Apply(monitor, {{"POWR", 0}, {"INPS", 2}, {"PMNG", 1}, {"LODI", 3}});
    monitor.setSignal(2, false);
    const Settings before = Read(monitor);
    ST_PREPARE_STATE state;

    ASSERT_TRUE(PrepareMonitors(false, Monitors(), &state));
    EXPECT_THAT(TakeLines(monitor),
                ElementsAreArray(Join({{"POWR????", "POWR0001", "WBED0000", "PXCK????", "PMNG????", "PMNG0000",
                                        // on without a signal: the display's own pattern on the analogue input
                                        "POWR????", "INPS????", "INPS0002", "PMNG????", "PMNG0000",
                                        // the input is kept for the display pattern
                                        "INPS????", "SLDS????", "VLMP????",
                                        // no input query for the geometry: the input is fixed
                                        "ENSC????", "ENLG????", "MWIN????", "BOMD????", "SCSV????", "OPTS????",
                                        "LODI????", "BOMD0001"},
                                       PictureReads(kModel),
                                       {"PRST0001", "BCLM0000", "DSTA????", "LODI0000"}})));
    EXPECT_EQ(state.powerState, 2);
    EXPECT_EQ(state.patternSource, 1);
    EXPECT_EQ(state.keepEnlarge, 1);
    EXPECT_EQ(state.inputFixed, 1);
    EXPECT_EQ(state.terminalSwitch, 0);

    ASSERT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithResult));
    EXPECT_THAT(TakeLines(monitor),
                ElementsAre("LODI0003", "BOMD0000", "INPS0002", "PMNG0000", "PMNG0001", "POWR0000"));
    EXPECT_EQ(Read(monitor), before);
    EXPECT_TRUE(boxes.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(Links, TransportTest, ::testing::Values(Transport::Lan, Transport::Serial),
                         [](const auto& info) { return std::string(TransportName(info.param)); });

// A measurement resets the picture only when the operator asked for it; a calibration always does.
struct PictureResetCase {
    const char* name;
    bool measuring;
    int resetPicture;
    bool resets;
};

class PictureResetTest : public PreparationTest, public ::testing::WithParamInterface<PictureResetCase> {};

TEST_P(PictureResetTest, PictureAndBacklightModeAreResetAsTheRunAsks) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, kModel, WithOptionSlot());
    ST_PREPARE_STATE state;
    state.resetPicture = GetParam().resetPicture;
    ASSERT_TRUE(PrepareMonitors(GetParam().measuring, Monitors(), &state));
    const Lines lines = TakeLines(monitor);
    const bool reset = std::find(lines.begin(), lines.end(), "PRST0001") != lines.end();
    const bool backlight = std::find(lines.begin(), lines.end(), "BCLM0000") != lines.end();
    EXPECT_EQ(reset, GetParam().resets);
    EXPECT_EQ(backlight, GetParam().resets);
    EXPECT_EQ(state.resetPicture, GetParam().resetPicture) << "left as the caller set it";
}

INSTANTIATE_TEST_SUITE_P(Runs, PictureResetTest,
                         ::testing::Values(PictureResetCase{"Calibration", false, 0, true},
                                           PictureResetCase{"MeasurementWithReset", true, 1, true},
                                           PictureResetCase{"MeasurementWithoutReset", true, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A backlight dimmed by temperature trouble stops the run with the box that names it; what was changed goes back.
struct TemperatureCase {
    const char* name;
    bool measuring;
    const char* text;
};

class TemperatureTest : public PreparationTest, public ::testing::WithParamInterface<TemperatureCase> {};

TEST_P(TemperatureTest, TemperatureTroubleStopsThePreparationAndRestoresTheMonitor) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, kModel, WithOptionSlot());
    Apply(monitor, kBusyMonitor);
    Apply(monitor, kOwnPicture);
    monitor.setTempStatus(3);
    const Settings before = Read(monitor);
    const Lines picture = PictureSets(kModel, monitor, 1);
    prompts.AnswerMessage(ui::IDOK);
    ST_PREPARE_STATE state;
    state.resetPicture = 1;

    EXPECT_FALSE(PrepareMonitors(GetParam().measuring, Monitors(), &state));
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].message.text, GetParam().text);
    EXPECT_EQ(prompts.Calls()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(state.temperatureState, 3);
    EXPECT_EQ(Read(monitor), before);
    const Lines lines = TakeLines(monitor);
    const auto check = std::find(lines.begin(), lines.end(), "DSTA????");
    ASSERT_NE(check, lines.end());
    // The picture reset and backlight mode go back too: the run had no result.
    EXPECT_THAT(Lines(check + 1, lines.end()),
                ElementsAreArray(Join({{"OPTS????", "OPTS0001", "LODI0002"},
                                       picture,
                                       {"HPOS0010", "VPOS0020", "HSIZ0030", "VSIZ0040", "SCSV0002", "BOMD0000",
                                        "MWIN0001", "ENLG0001"}})));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TemperatureTest,
    ::testing::Values(TemperatureCase{"Calibration", false,
                                      "You can not take calibrate because the brightness of backlight is lowering "
                                      "due to temperature trouble.\nPlease try again after improving the "
                                      "temperature trouble."},
                      TemperatureCase{"Measurement", true,
                                      "You can not take measurement because the brightness of backlight is "
                                      "lowering due to temperature trouble.\nPlease try again after improving the "
                                      "temperature trouble."}),
    [](const auto& info) { return std::string(info.param.name); });

// A refusal at any step ends the preparation; the restoration sends back exactly what was read before it, and the
// monitor ends as it was.
struct FailureCase {
    const char* name;
    const char* code;
    const char* dir;
    const char* refused; // the line refused
    Lines restored;
    bool pictureRead; // the picture values were read before the failure: they go back after "LODI0001"
};

const Lines kPowerOnly = {"POWR0000"};
const Lines kWithoutGeometry = {"OPTS????", "OPTS0002", "LODI0001", "SCSV0003",
                                "BOMD0000", "MWIN0002", "ENLG0001", "POWR0000"};
const Lines kEverything = {"OPTS????", "OPTS0002", "LODI0001", "HPOS0010", "VPOS0020", "HSIZ0030",
                           "VSIZ0040", "SCSV0003", "BOMD0000", "MWIN0002", "ENLG0001", "POWR0000"};

class FailureTest : public PreparationTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, AFailedStepLeavesTheMonitorRestoredAsFarAsItWasPrepared) {
    const FailureCase& c = GetParam();
    sim::Monitor& monitor = AddMonitor(Transport::Lan, kModel, WithOptionSlot());
    // In standby with a signal, every function in use.
    Apply(monitor, {{"POWR", 0},
                    {"INPS", 1},
                    {"ENLG", 1},
                    {"MWIN", 2},
                    {"BOMD", 0},
                    {"SCSV", 3},
                    {"OPTS", 2},
                    {"LODI", 1},
                    {"HPOS", 10},
                    {"VPOS", 20},
                    {"HSIZ", 30},
                    {"VSIZ", 40}});
    Apply(monitor, kOwnPicture);
    const Settings before = Read(monitor);
    Lines restored = c.restored;
    if (c.pictureRead) {
        const Lines picture = PictureSets(kModel, monitor, 1);
        restored.insert(std::find(restored.begin(), restored.end(), "LODI0001") + 1, picture.begin(), picture.end());
    }
    // The first matching line is refused; LOCKED is not retried by the link.
    hub.addFault(Fault(c.code, c.dir, "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);
    ST_PREPARE_STATE state;

    EXPECT_FALSE(PrepareMonitors(false, Monitors(), &state));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    const Lines lines = TakeLines(monitor);
    const auto at = std::find(lines.begin(), lines.end(), c.refused);
    ASSERT_NE(at, lines.end());
    EXPECT_THAT(Lines(at + 1, lines.end()), ElementsAreArray(restored));
    EXPECT_EQ(Read(monitor), before);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, FailureTest,
    ::testing::Values(FailureCase{"PowerQuery", "POWR", "query", "POWR????", {}, false},
                      FailureCase{"PowerOn", "POWR", "set", "POWR0001", kPowerOnly, false},
                      FailureCase{"InputQuery", "INPS", "query", "INPS????", kPowerOnly, false},
                      FailureCase{"ScreenFunctionQueries", "ENLG", "query", "ENLG????", kPowerOnly, false},
                      FailureCase{"MultiWindowOff", "MWIN", "set", "MWIN0000", kWithoutGeometry, false},
                      FailureCase{"GeometryQueries", "HPOS", "query", "HPOS????", kWithoutGeometry, false},
                      FailureCase{"GeometryReset", "ARST", "set", "ARST0001", kEverything, false},
                      // A picture value that cannot be read leaves none of them to send back.
                      FailureCase{"PictureQueries", "COLR", "query", "COLR????", kEverything, false},
                      FailureCase{"PictureReset", "PRST", "set", "PRST0001", kEverything, true},
                      FailureCase{"TemperatureQuery", "DSTA", "query", "DSTA????", kEverything, true},
                      FailureCase{"LocalDimmingOff", "LODI", "set", "LODI0000", kEverything, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PreparationTest, AFailedPowerQueryLeavesEveryValueUnsetAndTheRestorationSendsNothing) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, kModel);
    hub.addFault(Fault("POWR", "query", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);
    ST_PREPARE_STATE state;
    state.power = 0; // left from an earlier run

    EXPECT_FALSE(PrepareMonitors(false, Monitors(), &state));
    EXPECT_EQ(state.power, -1);
    EXPECT_EQ(state.powerState, -1);
    EXPECT_EQ(state.powerMgmt, -1);
    EXPECT_THAT(TakeLines(monitor), ElementsAre("POWR????"));
    EXPECT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithoutResult));
    EXPECT_THAT(TakeLines(monitor), IsEmpty());
}

// A monitor whose option-slot query fails has no slot: its preparation goes on without a box, and nothing of the
// slot is set or sent back.
TEST_F(PreparationTest, AFailedOptionSlotQueryMeansNoSlotAndThePreparationGoesOn) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, kModel, WithOptionSlot());
    Apply(monitor, kBusyMonitor);
    hub.addFault(Fault("OPTS", "query", "err"));
    const Settings before = Read(monitor);
    ST_PREPARE_STATE state;

    ASSERT_TRUE(PrepareMonitors(false, Monitors(), &state));
    EXPECT_EQ(state.options, -1);
    const Lines lines = TakeLines(monitor);
    EXPECT_THAT(lines, Contains("DSTA????")) << "every step ran";
    EXPECT_THAT(lines, Not(Contains("OPTS0000")));
    EXPECT_EQ(monitor.get("OPTS"), 1);
    EXPECT_TRUE(boxes.Seen().empty());

    ASSERT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithoutResult));
    EXPECT_THAT(TakeLines(monitor), Not(Contains(::testing::StartsWith("OPTS"))));
    EXPECT_EQ(Read(monitor), before);
}

// The saved option slot goes back to a monitor with a slot. A monitor whose slot is empty answers the query with 0
// and refuses the setting, and one that refuses the query is not sent the setting: both fail silently, without a
// box, and keep their value.
TEST_F(PreparationTest, TheOptionSlotIsRestoredWithItsSavedValueAndPassedOverWhereThereIsNone) {
    sim::Monitor& withSlot = AddMonitor(Transport::Lan, kModel, WithOptionSlot());
    sim::Monitor& emptySlot = AddMonitor(Transport::Lan, kModel);
    sim::Profile refusing;
    refusing.deny = {"OPTS"};
    sim::Monitor& refusingQuery = AddMonitor(Transport::Lan, kModel, refusing);
    withSlot.set("OPTS", 0);
    ST_PREPARE_STATE state;
    state.options = 2;

    EXPECT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithResult));
    EXPECT_THAT(TakeLines(withSlot), ElementsAre("OPTS????", "OPTS0002"));
    EXPECT_EQ(withSlot.get("OPTS"), 2);
    const Lines empty = TakeLines(emptySlot);
    ASSERT_FALSE(empty.empty());
    EXPECT_EQ(empty.front(), "OPTS????");
    EXPECT_THAT(Lines(empty.begin() + 1, empty.end()), AllOf(Not(IsEmpty()), Each("OPTS0002")));
    EXPECT_EQ(emptySlot.get("OPTS"), 0);
    EXPECT_THAT(TakeLines(refusingQuery), AllOf(Not(IsEmpty()), Each("OPTS????")));
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(PreparationTest, AModelWithoutTheOptionSlotCommandGetsNoOptionSlotLine) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-5501", WithOptionSlot());
    ST_PREPARE_STATE state;
    state.options = 2;
    EXPECT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithResult));
    EXPECT_THAT(TakeLines(monitor), IsEmpty());
}

} // namespace
} // namespace preptest
