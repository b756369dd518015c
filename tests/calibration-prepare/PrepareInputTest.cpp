// The input step of the preparation: which terminal switch an input needs for the pattern source, the backlight
// level carried over to the switched input, the family-7 model-6 way of showing the display's own pattern with
// its restart, and the restart itself on LAN and RS-232C.
#include "PreparationTestSupport.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/MonitorRestart.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "ui/prompt_flags.h"

#include <gmock/gmock.h>

namespace preptest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Lines = std::vector<std::string>;

// The steps take this flag by pointer, so it has to be an object with an address; one constant
// serves every call here.
constexpr bool kNoCancel = false;

// The two line lists are exact sequences: lines is what the monitor receives during PrepareInput,
// restored what it receives during RestoreMonitors. An empty restored list demands that putting
// back sends nothing. inputIndex counts only where prepared is true.
struct InputCase {
    const char* name;
    const char* model;
    int input;
    int patternSource;
    bool prepared;
    int terminalSwitch;
    int inputIndex;
    Lines lines;
    int inputAfter; // the monitor's input after the step
    Lines restored;
    int box; // string id of the warning shown, 0 none
};

class InputTest : public PreparationTest, public ::testing::WithParamInterface<InputCase> {};

// One state object joins both halves: PrepareInput fills it and RestoreMonitors works from it. In
// the AV HDMI case the monitor starts on input 9 at level 12, HDSL0000 moves it to input 10, which
// stood at 25 and is given 12, and the restore leaves 9 at 12 and 10 at 25 again.
TEST_P(InputTest, TheInputIsMadeToCarryThePatternAndPutBack) {
    const InputCase& c = GetParam();
    sim::Monitor& monitor = AddMonitor(Transport::Lan, c.model);
    monitor.set("INPS", c.input);
    // Each input keeps its own backlight level.
    for (int input = 1; input <= 10; ++input)
        monitor.set("VLMP", input == c.input ? 12 : 25, input);
    // Queued beforehand, because the warning is raised inside PrepareInput and needs its answer
    // there.
    if (c.box != 0)
        prompts.AnswerMessage(ui::IDOK);
    ST_PREPARE_STATE state;
    state.patternSource = c.patternSource;

    EXPECT_EQ(PrepareInput(false, Monitors(), &state, &kNoCancel), c.prepared);
    // Taking the lines also clears them, so the second TakeLines below sees just the commands of
    // the restore.
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.lines));
    EXPECT_EQ(state.input, c.input);
    // Checked for the refused case too. It expects -1 there, the same value as for a PC input that
    // is prepared without a switch, so -1 alone does not mean a refusal.
    EXPECT_EQ(state.terminalSwitch, c.terminalSwitch);
    if (c.prepared) {
        EXPECT_EQ(state.inputIndex, c.inputIndex);
    }
    EXPECT_EQ(monitor.get("INPS"), c.inputAfter);
    EXPECT_EQ(monitor.get("VLMP"), 12) << "the level of the input the operator chose";
    if (c.box != 0) {
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls()[0].message.textId, c.box);
        EXPECT_EQ(prompts.Calls()[0].Icon(), ui::MB_ICONWARNING);
    }

    // The order of the restore matters: VLMP0025 acts on the input in use, so it must go out
    // before HDSL0001 or DVSL0001 moves the monitor back. The other way round, the operator's own
    // input would get the 25.
    EXPECT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithoutResult));
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.restored));
    EXPECT_EQ(monitor.get("INPS"), c.input);
    EXPECT_EQ(monitor.get("VLMP", c.input), 12);
    EXPECT_EQ(monitor.get("VLMP", c.inputAfter), c.inputAfter == c.input ? 12 : 25);
    // The warning of the refused case arrives through prompts, so boxes has to stay empty in that
    // case as well.
    EXPECT_TRUE(boxes.Seen().empty());
}

// The last two cases put the same input 3 and PC window to two models. QVR-3917 is asked for SLDS
// and refused with string 488; QVR-5501 gets no SLDS query, is prepared, and has its backlight
// level read instead.
INSTANTIATE_TEST_SUITE_P(
    Inputs, InputTest,
    ::testing::Values(
        // AV HDMI shares its terminal with PC HDMI: the PC side carries the PC pattern.
        InputCase{"AvHdmiWithPcWindow",
                  "QVR-3917",
                  9,
                  0,
                  true,
                  2,
                  2,
                  {"INPS????", "SLDS????", "VLMP????", "HDSL0000", "VLMP????", "VLMP0012"},
                  10,
                  {"VLMP0025", "HDSL0001"},
                  0},
        InputCase{"AvDviWithPcWindow",
                  "QVR-3917",
                  7,
                  0,
                  true,
                  1,
                  1,
                  {"INPS????", "SLDS????", "VLMP????", "DVSL0000", "VLMP????", "VLMP0012"},
                  1,
                  {"VLMP0025", "DVSL0001"},
                  0},
        InputCase{
            "AvHdmiWithDisplayPattern", "QVR-3917", 9, 1, true, 0, 6, {"INPS????", "SLDS????", "VLMP????"}, 9, {}, 0},
        InputCase{"PcInputWithPcWindow", "QVR-3917", 1, 0, true, -1, 1, {"INPS????", "SLDS????"}, 1, {}, 0},
        InputCase{
            "ComponentWithPcWindowOnANewModel", "QVR-3917", 3, 0, false, -1, 0, {"INPS????", "SLDS????"}, 3, {}, 488},
        InputCase{
            "ComponentWithPcWindowOnAnOlderModel", "QVR-5501", 3, 0, true, 0, 7, {"INPS????", "VLMP????"}, 3, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The state starts with input 4 so that the expected -1 proves the failed query overwrote it, and
// no stale input number is left for later steps. The single INPS query shows that after Abort
// nothing is retried and nothing further is sent.
TEST_F(PreparationTest, AnInputThatCannotBeReadEndsTheStep) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-3917");
    hub.addFault(Fault("INPS", "query", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);
    ST_PREPARE_STATE state;
    state.input = 4;
    EXPECT_FALSE(PrepareInput(false, Monitors(), &state, &kNoCancel));
    EXPECT_EQ(state.input, -1);
    EXPECT_THAT(TakeLines(monitor), ElementsAre("INPS????"));
}

// Family 7 model 6 shows its own pattern on the analogue PC input, after a restart, with power management off. A
// calibration that produced its result leaves the previous input reset and on the user gamma; a run without one
// leaves it as it was.
struct DisplayPatternCase {
    const char* name;
    Transport transport;
    RunOutcome outcome;
    Lines restored;
    int gammaAfter; // of the previous input
};

class DisplayPatternTest : public PreparationTest, public ::testing::WithParamInterface<DisplayPatternCase> {};

// Traces input 1 to input 2 and back. The link decides how the restart is done, the outcome
// decides whether the reset and the gamma change are sent on the way back; the rest of the
// sequence is common to the cases.
TEST_P(DisplayPatternTest, AModel6MonitorMovesToItsAnalogueInputRestartsAndComesBack) {
    const DisplayPatternCase& c = GetParam();
    // Counted in seconds: on LAN these 3000 ms and the 5000 ms settle time make up the 8000
    // expected below.
    theAppSettings.DB0CWait = 3;
    sim::Monitor& monitor = AddMonitor(c.transport, "QVR-7706");
    if (c.transport == Transport::Lan)
        EndpointOf(Transport::Lan).setSwitch("restartDropsLink", "0");
    monitor.set("INPS", 1);
    // The two inputs get different levels so that a mix-up shows: 12 has to be carried to input 2,
    // and its own 25 has to be remembered. GAMM 2 and CONT 45 likewise differ from the 4 and 30
    // that a run with a result leaves behind.
    monitor.set("VLMP", 12, 1);
    monitor.set("VLMP", 25, 2);
    monitor.set("GAMM", 2, 1);
    monitor.set("CONT", 45, 1);
    // A signal here would make the step refuse, as the signal test below shows.
    monitor.setSignal(2, false);
    ST_PREPARE_STATE state;
    state.patternSource = 1;

    ASSERT_TRUE(PrepareInput(false, Monitors(), &state, &kNoCancel));
    // On LAN one command restarts the monitor. On the serial link the power goes off and on
    // instead, with STBM set to 1 around it and put back to 0, and IDLK0001 is sent last.
    const Lines restart = c.transport == Transport::Lan ? Lines{"DB0C0001"}
                                                        : Lines{"STBM????", "STBM0001", "POWR0000",
                                                                "POWR0001", "STBM0000", "IDLK0001"};
    // VLMP is queried twice because it answers for the input in use: first 12 on input 1, then 25
    // on input 2 after the move, before 12 is written over it.
    Lines expected = {"INPS????", "VLMP????", "INPS0002", "VLMP????", "VLMP0012"};
    expected.insert(expected.end(), restart.begin(), restart.end());
    expected.insert(expected.end(), {"PMNG????", "PMNG0000", "WBED0000", "PXCK????"});
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(expected));
    EXPECT_EQ(state.previousInput, 1);
    EXPECT_EQ(state.inputIndex, 3) << "PC D-SUB";
    // The level input 2 had before it was overwritten, not the one now set; the restore sends it
    // back as VLMP0025.
    EXPECT_EQ(state.backlightLevel, 25);
    EXPECT_EQ(state.inputPowerMgmt, 1);
    EXPECT_EQ((std::vector<int>{state.keepEnlarge, state.patternSource, state.inputFixed}),
              (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(monitor.get("INPS"), 2);
    EXPECT_EQ(monitor.get("VLMP"), 12);
    EXPECT_EQ(monitor.get("PMNG"), 0);
    // The settle time of the input, and the restart wait on LAN.
    EXPECT_GE(clock.SleptMilliseconds(), c.transport == Transport::Lan ? 8000u : 5000u);

    // Input 2 gets its level back while it is still in use, then the monitor returns to input 1.
    // PRST0001 and GAMM0004 come after that move, so they act on the operator's input.
    EXPECT_TRUE(RestoreMonitors(false, Monitors(), &state, c.outcome));
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.restored));
    EXPECT_EQ(monitor.get("INPS"), 1);
    EXPECT_EQ(monitor.get("VLMP", 2), 25);
    EXPECT_EQ(monitor.get("PMNG"), 1);
    EXPECT_EQ(monitor.get("GAMM", 1), c.gammaAfter);
    EXPECT_EQ(monitor.get("CONT", 1), c.outcome == RunOutcome::WithResult ? 30 : 45) << "reset only with a result";
    EXPECT_TRUE(boxes.Seen().empty());
}

const Lines kKeptCalibration = {"VLMP0025", "INPS0001", "PRST0001", "GAMM0004", "PMNG0001"};
const Lines kNothingKept = {"VLMP0025", "INPS0001", "PMNG0001"};

INSTANTIATE_TEST_SUITE_P(
    Runs, DisplayPatternTest,
    ::testing::Values(DisplayPatternCase{"LanWithResult", Transport::Lan, RunOutcome::WithResult, kKeptCalibration, 4},
                      DisplayPatternCase{"SerialWithResult", Transport::Serial, RunOutcome::WithResult,
                                         kKeptCalibration, 4},
                      DisplayPatternCase{"LanWithoutResult", Transport::Lan, RunOutcome::WithoutResult, kNothingKept,
                                         2}),
    [](const auto& info) { return std::string(info.param.name); });

// The measuring flag goes to both PrepareInput and RestoreMonitors, and changes the last sentence
// of the warning.
struct SignalCase {
    const char* name;
    bool measuring;
    const char* text;
};

class SignalOnAnalogueInputTest : public PreparationTest, public ::testing::WithParamInterface<SignalCase> {};

// The monitor is already on input 2, so no INPS or VLMP is written. The signal is asked for with
// PXCK last, which means the refusal comes after the restart and after power management was turned
// off.
TEST_P(SignalOnAnalogueInputTest, ASignalOnTheAnalogueInputRefusesTheDisplayPattern) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-7706");
    EndpointOf(Transport::Lan).setSwitch("restartDropsLink", "0");
    monitor.set("INPS", 2);
    monitor.setSignal(2, true);
    prompts.AnswerMessage(ui::IDOK);
    ST_PREPARE_STATE state;
    state.patternSource = 1;

    EXPECT_FALSE(PrepareInput(GetParam().measuring, Monitors(), &state, &kNoCancel));
    EXPECT_THAT(TakeLines(monitor),
                ElementsAre("INPS????", "VLMP????", "DB0C0001", "PMNG????", "PMNG0000", "WBED0000", "PXCK????"));
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].message.text, GetParam().text);
    EXPECT_EQ(prompts.Calls()[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_EQ(state.input, -1);

    // A refused step still has something to put back: PMNG0000 was sent before the refusal, so the
    // restore must run on the same state even when PrepareInput returned false.
    EXPECT_TRUE(RestoreMonitors(GetParam().measuring, Monitors(), &state, RunOutcome::WithoutResult));
    EXPECT_THAT(TakeLines(monitor), ElementsAre("PMNG0001"));
}

INSTANTIATE_TEST_SUITE_P(Runs, SignalOnAnalogueInputTest,
                         ::testing::Values(SignalCase{"Calibration", false,
                                                      "Please don't input any signal to PC D-SUB choosing [Pattern "
                                                      "in this display].\nYou can not calibrate."},
                                           SignalCase{"Measurement", true,
                                                      "Please don't input any signal to PC D-SUB choosing [Pattern "
                                                      "in this display].\nYou can not measure."}),
                         [](const auto& info) { return std::string(info.param.name); });

// modelCode is written into the panel record, apart from the model name. An empty lines list
// stands for a model that gets no restart.
struct RestartCase {
    const char* name;
    Transport transport;
    const char* model;
    int lanId;
    int modelCode;
    Lines lines;
};

class RestartTest : public PreparationTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, TheMonitorIsRestartedTheWayItsLinkAndModelNeed) {
    const RestartCase& c = GetParam();
    theAppSettings.DB0CWait = 7;
    sim::Monitor& monitor = AddMonitor(c.transport, c.model, {}, c.lanId);
    if (c.transport == Transport::Lan)
        EndpointOf(Transport::Lan).setSwitch("restartDropsLink", "0");
    // A known start value: the serial sequence raises STBM to 1 for the power cycle, and the check
    // for 0 below proves that it was taken back.
    monitor.set("STBM", 0);
    Panel().modelCode = c.modelCode;
    const CModelCode model(c.model, 0);

    // True is expected for QVR-3917 as well, where no command goes out: a model that needs no
    // restart counts as success.
    EXPECT_TRUE(RestartMonitor(Monitors(), &Panel(), &model, &kNoCancel));
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.lines));
    EXPECT_EQ(monitor.get("STBM"), 0);
    EXPECT_EQ(monitor.get("POWR"), 1);
    // Exact, since the clock counts only the waits asked for: DB0CWait 7 gives 7000 ms. Cases that
    // send more than the one command are not held to this figure.
    if (c.lines.size() == 1 && c.lines[0] == "DB0C0001") {
        EXPECT_EQ(clock.SleptMilliseconds(), 7000u);
    }
}

// The two LAN cases for QVR-7706 differ only in the LAN ID, 0 or 1, and the two serial ones only
// in the model code. Each pair therefore isolates one reason for a changed sequence.
INSTANTIATE_TEST_SUITE_P(
    Monitors, RestartTest,
    ::testing::Values(
        RestartCase{"LanWithoutId", Transport::Lan, "QVR-7706", 0, 1, {"DB0C0001"}},
        // The ID lock again after the restart wait, on the same link.
        RestartCase{"LanWithIdAndNoMac", Transport::Lan, "QVR-7706", 1, 1, {"DB0C0001", "IDLK0001"}},
        RestartCase{"Serial",
                    Transport::Serial,
                    "QVR-7706",
                    0,
                    1,
                    {"STBM????", "STBM0001", "POWR0000", "POWR0001", "STBM0000", "IDLK0001"}},
        // Model code 2 keeps no standby mode of its own.
        RestartCase{
            "SerialModelCode2", Transport::Serial, "QVR-7706", 0, 2, {"STBM????", "POWR0000", "POWR0001", "IDLK0001"}},
        RestartCase{"OtherModel", Transport::Lan, "QVR-3917", 0, 1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace preptest
