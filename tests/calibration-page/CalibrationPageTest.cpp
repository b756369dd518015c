// The calibration page in a host window, offscreen, over its own monitor tree, data folder and program folder
// (Calibration.ini and display.ini), against simulated LAN monitors: the tab host and the sensor tab, what the
// page decides for each selection, the brightness and Display ID switches, and the main window's questions.
#include "CalibrationPageTestSupport.h"
#include "FakeCalibrator.h"
#include "Stellwarden/app/CStellwardenDlg.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "outside/instruments/InstrumentBackends.h"
#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SimulatedReader.h"
#include "platform/socket.h"
#include "tests/calibration-engine/SpotreadScenario.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/platform/test_support.h"
#include "tests/support/WindowPointer.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>

namespace {

using ::testing::ElementsAre;
using ::testing::Pair;
using Dlg = CCalibrationDlg;
using Strings = std::vector<std::string>;

// Two phases over one page: while no instrument is open, a click on a run tab falls back, first
// from the sensor tab and then from the write tab. After the sensor tab has initialised the
// instrument, the same clicks go through.
TEST_F(CalibrationPageTest, WithoutAnOpenedInstrumentOnlyTheWriteAndSensorTabsCanBeChosen) {
    WriteProgramFile("Calibration.ini", "[InstrumentSection]\r\nInstNum=1\r\nInst1=I1\r\n");
    AddMonitors({{kGammaModel}});
    OpenCalibrationPage();
    CCalibrationTabCtrl& tabs = page->Tabs();
    EXPECT_THAT((Strings{tabs.GetItemText(0), tabs.GetItemText(1), tabs.GetItemText(2), tabs.GetItemText(3)}),
                ElementsAre("Calibration", "Measurement", "Write data", "Sensor setting"));
    // The tab bar's selection and the page shown are separate states, so both are checked; a
    // refused click must leave them in agreement.
    EXPECT_EQ(tabs.GetCurSel(), CCalibrationTabCtrl::kSensorTab);
    EXPECT_EQ(tabs.ShownPage(), &tabs.SensorTab());

    // Each click starts from the sensor tab, so a refusal has to bring the selection back there
    // without swapping the page.
    for (const int refused : {CCalibrationTabCtrl::kCalibrationTab, CCalibrationTabCtrl::kMeasurementTab}) {
        ClickTab(refused);
        EXPECT_EQ(tabs.GetCurSel(), CCalibrationTabCtrl::kSensorTab);
        EXPECT_EQ(tabs.ShownKind(), CCalibrationTabCtrl::kKindSensor);
    }
    ClickTab(CCalibrationTabCtrl::kWriteTab);
    EXPECT_EQ(tabs.ShownPage(), &tabs.WriteTab());
    EXPECT_TRUE(tabs.WriteTab().isVisible());
    EXPECT_FALSE(tabs.SensorTab().isVisible());
    // The same refusal from the write tab. It shows that the fallback is the page on show and not
    // always the sensor tab.
    ClickTab(CCalibrationTabCtrl::kMeasurementTab);
    EXPECT_EQ(tabs.GetCurSel(), CCalibrationTabCtrl::kWriteTab) << "the selection goes back to the shown page";

    // Once the instrument is initialised every tab can be chosen.
    ClickTab(CCalibrationTabCtrl::kSensorTab);
    // The instrument gets chosen while the event loop runs, so the test waits for it before
    // pressing the button. The wait ends as soon as the condition holds; 10000 ms is only the
    // limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs.SensorTab().InstrumentChosen(); }, 10000));
    QTest::mouseClick(ui::FindControl<QPushButton>(&tabs.SensorTab(), CCalibrationInitTab::kExecuteId), Qt::LeftButton);
    // The end of the initialisation alone does not mean success, hence the separate check that the
    // calibrator is open before the run tabs are tried.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tabs.SensorTab().Initialising(); }, 10000));
    ASSERT_TRUE(g_pCalibrator->IsOpened());
    ClickTab(CCalibrationTabCtrl::kCalibrationTab);
    EXPECT_EQ(tabs.ShownPage(), &tabs.CalibrationTab());
    ClickTab(CCalibrationTabCtrl::kMeasurementTab);
    EXPECT_EQ(tabs.ShownPage(), &tabs.MeasurementTab());
}

// A click on a monitor's label moves the caret and is a click as well: the page is updated once, so a monitor
// whose model is missing from display.ini gives one box, and a click on another label one more.
TEST_F(CalibrationPageTest, ALabelClickUpdatesThePageOnceWithOneBox) {
    // Both monitors have the unlisted model, so each of the two clicks has its own reason for a
    // box.
    AddMonitors({{kUnlistedModel}, {kUnlistedModel}});
    OpenCalibrationPage();
    CPanelTreeCtrl& tree = page->Tree();
    for (const int number : {1, 2}) {
        SCOPED_TRACE(number);
        // The answer is queued before the click because the box comes up within it. One answer per
        // round matches the one box expected.
        prompts_.AnswerMessage(ui::IDOK);
        HTREEITEM item = tree.FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        const QRect place = tree.visualItemRect(item);
        // The point lies 40 pixels into the item's rectangle to hit the label. The rectangle is in
        // viewport coordinates, which is why the mouse events go to the viewport and not to the
        // tree.
        const QPoint at(place.left() + 40, place.center().y());
        pointer::Press(tree.viewport(), at);
        pointer::Release(tree.viewport(), at);
        EXPECT_EQ(tree.GetCaretItemData()->number, number);
        // The ids add up over the rounds: one 7125 after monitor 1, two after monitor 2. Updating
        // the page for both the caret move and the click would already give two in the first
        // round.
        EXPECT_EQ(MessageIds(), std::vector<int>(static_cast<std::size_t>(number), 7125));
    }
}

// One row of the selection table: the monitors in the tree, how they are chosen, and what the page
// must then show. Fields that do not apply to a row still hold a value, but the test does not
// compare it.
struct SelectionCase {
    const char* name;
    std::vector<MonitorSpec> monitors;
    bool multi;
    // Monitor numbers, counted from 1, in the order they are chosen. A row with
    // calibrationAvailable needs at least one, since the first one's serial number is expected in
    // the page's communication object.
    std::vector<int> chosen;
    // Expected of the calibration tab and the measurement tab alike; the write tab has its own
    // flag because it can differ, as in TwoOfOneModel.
    bool calibrationAvailable;
    bool writeAvailable;
    int calibrationStatus; // guide text of the calibration and measurement tabs
    int writeStatus;
    // Text ids of the expected boxes in order. Their number also decides how many OK answers the
    // test queues.
    std::vector<int> boxes;
    // Independent of the tabs: ModelNotCalibrated and TwoModels keep the switches enabled although
    // no tab is available.
    bool switchesEnabled;
    // Compared only when calibrationAvailable is true; the other rows carry 0.
    int calibrationType;
};

class SelectionTest : public CalibrationPageTest, public ::testing::WithParamInterface<SelectionCase> {};

// Builds the row's monitors, chooses them as a user would, then compares the tabs, guide texts,
// boxes and switches. What the page holds about the model is compared only where calibration is
// available, because only then is there a model to run with.
TEST_P(SelectionTest, ThePageDecidesWhetherTheSelectionCanBeCalibrated) {
    const SelectionCase& c = GetParam();
    AddMonitors(c.monitors);
    // Queued before the page opens, so that a box is answered whenever it comes up during opening
    // or choosing.
    for (std::size_t i = 0; i < c.boxes.size(); ++i)
        prompts_.AnswerMessage(ui::IDOK);
    OpenCalibrationPage();
    // The mode is set before the first choice so that the choices add up: {1, 2} then gives two
    // selected monitors. The row Nothing also presses it and chooses no monitor.
    if (c.multi)
        Click(Dlg::kMultiModeId);
    for (const int number : c.chosen)
        Choose(number);

    CCalibrationTabCtrl& tabs = page->Tabs();
    EXPECT_EQ(tabs.CalibrationTab().IsAvailable(), c.calibrationAvailable);
    EXPECT_EQ(tabs.MeasurementTab().IsAvailable(), c.calibrationAvailable);
    EXPECT_EQ(tabs.WriteTab().IsAvailable(), c.writeAvailable);
    EXPECT_EQ(TabStatus(tabs.CalibrationTab()), Text(c.calibrationStatus));
    EXPECT_EQ(TabStatus(tabs.MeasurementTab()), Text(c.calibrationStatus));
    EXPECT_EQ(TabStatus(tabs.WriteTab()), Text(c.writeStatus));
    EXPECT_EQ(MessageIds(), c.boxes);
    // The order and number of the boxes are settled by the comparison above; this adds the icon,
    // for the missing-model box only.
    for (const ui::PromptCall& call : prompts_.Calls()) {
        if (call.message.textId == 7125) {
            EXPECT_EQ(call.Icon(), ui::MB_ICONWARNING);
        }
    }
    EXPECT_EQ(SwitchStates(), AllSwitches(c.switchesEnabled));
    // At most one even for several monitors: TwoOfOneModel expects one entry here but two in the
    // tab's SelectedMonitors.
    EXPECT_EQ(page->ModelMonitors().size(), c.calibrationAvailable ? 1u : 0u);
    if (c.calibrationAvailable) {
        EXPECT_EQ(page->CalibrationType(), c.calibrationType);
        EXPECT_EQ(page->Communication().GetModelInfo().GetModelName(), c.monitors[0].model);
        // Built from the first chosen number, so {1, 2} expects "SN001". The two fixed zeros fit
        // one-digit monitor numbers.
        EXPECT_EQ(page->Communication().GetSerial(), "SN00" + std::to_string(c.chosen[0]));
        EXPECT_EQ(page->TargetModel(), c.monitors[0].model);
        EXPECT_EQ(tabs.CalibrationTab().SelectedMonitors().size(), c.chosen.size());
        EXPECT_TRUE(std::filesystem::is_directory(programFolder_ + "/CalibrationTarget"));
    }
}

// Neighbouring rows differ in one respect. A second monitor of the same model keeps calibration
// but takes away writing; a second model takes away both and changes the calibration guide text
// from 367 to 1842. The lambda makes the row's name part of the test's name, so names must be
// unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Selections, SelectionTest,
    ::testing::Values(
        SelectionCase{"OneGammaMonitor", {{kGammaModel}}, false, {1}, true, true, 183, 183, {}, true, 2},
        SelectionCase{"OnePointsMonitor", {{kPointsModel}}, false, {1}, true, true, 183, 183, {}, true, 1},
        SelectionCase{
            "ModelMissingFromTheTable", {{kUnlistedModel}}, false, {1}, false, false, 183, 183, {7125}, false, 0},
        SelectionCase{"ModelNotCalibrated", {{kPlainModel}}, false, {1}, false, false, 363, 363, {}, true, 0},
        SelectionCase{
            "TwoOfOneModel", {{kGammaModel}, {kGammaModel}}, true, {1, 2}, true, false, 367, 367, {}, true, 2},
        SelectionCase{"TwoModels", {{kGammaModel}, {kPointsModel}}, true, {1, 2}, false, false, 1842, 367, {}, true, 0},
        SelectionCase{"Nothing", {{kGammaModel}}, true, {}, false, false, 183, 183, {}, false, 0}),
    [](const auto& info) { return info.param.name; });

// Pressing the single mode button withdraws all three working tabs even though a monitor was
// chosen. They come back through the next choice, which is why monitor 2 is chosen afterwards and
// not monitor 1 again.
TEST_F(CalibrationPageTest, SingleModeAgainLeavesTheTabsUnavailableUntilTheSelectionChanges) {
    AddMonitors({{kGammaModel}, {kGammaModel}});
    OpenCalibrationPage();
    Choose(1);
    ASSERT_TRUE(page->Tabs().CalibrationTab().IsAvailable());

    Click(Dlg::kSingleModeId);
    EXPECT_FALSE(page->IsMultiMode());
    EXPECT_FALSE(page->Tabs().CalibrationTab().IsAvailable());
    EXPECT_FALSE(page->Tabs().MeasurementTab().IsAvailable());
    EXPECT_FALSE(page->Tabs().WriteTab().IsAvailable());

    Choose(2);
    EXPECT_TRUE(page->Tabs().CalibrationTab().IsAvailable());
    EXPECT_TRUE(page->Tabs().WriteTab().IsAvailable());
}

// Multi mode with two chosen monitors is set up first, so that leaving has something to undo.
TEST_F(CalibrationPageTest, LeavingThePageReturnsItToSingleMode) {
    AddMonitors({{kGammaModel}, {kGammaModel}});
    OpenCalibrationPage();
    Click(Dlg::kMultiModeId);
    Choose(1);
    Choose(2);
    ASSERT_TRUE(page->Tree().IsCheckMode());

    // Despite its name this call is more than a query: it also hides the page and resets the mode.
    // The flag, the tree's check mode and the two buttons each hold a part of that mode and must
    // all change together.
    EXPECT_TRUE(page->CanLeavePage());
    EXPECT_FALSE(page->isVisible());
    EXPECT_FALSE(page->IsMultiMode());
    EXPECT_FALSE(page->Tree().IsCheckMode());
    EXPECT_TRUE(dynamic_cast<CPushButton*>(ui::FindControlWidget(page, Dlg::kSingleModeId))->IsPushed());
    EXPECT_FALSE(dynamic_cast<CPushButton*>(ui::FindControlWidget(page, Dlg::kMultiModeId))->IsPushed());
    EXPECT_TRUE(page->CanChangeSelection());
}

TEST_F(CalibrationPageTest, AMonitorWithoutSerialNumberOrAPlaceholderCannotBeSwitched) {
    AddMonitors({{kGammaModel, "", "-"}, {kGammaModel, "", "????"}, {kGammaModel, "[003] DUMMY"}, {kGammaModel}});
    OpenCalibrationPage();
    for (const int number : {1, 2, 3}) {
        SCOPED_TRACE(number);
        // Going back to monitor 4 turns the switches on in every round, so that their being off
        // afterwards comes from the monitor under test and not from the round before.
        Choose(4);
        ASSERT_EQ(SwitchStates(), AllSwitches(true));
        // A script for this round alone, so its call count starts at zero. It hides the fixture's
        // member of the same name, which other tests use to answer the dispatch boxes.
        ui::ScriptedPrompts boxes;
        boxes.AnswerMessage(ui::IDOK);
        Choose(number);
        EXPECT_EQ(SwitchStates(), AllSwitches(false));
        ASSERT_EQ(boxes.Calls().size(), 1u);
        EXPECT_EQ(boxes.Calls()[0].message.textId, 458);
        EXPECT_EQ(boxes.Calls()[0].Buttons(), ui::MB_OK);
    }
}

// A monitor that refuses the level must not keep it from the ones after it. The Display ID switch
// behaves differently and stops at the first failure.
TEST_F(CalibrationPageTest, TheBrightnessGoesToEveryMonitorInABatchOfItsOwn) {
    AddMonitors({{kGammaModel}, {kGammaModel}, {kGammaModel}});
    monitors[1].sim->addFault(RefuseSets("VLMP"));
    OpenCalibrationPage();
    Click(Dlg::kMultiModeId);
    for (const int number : {1, 2, 3})
        Choose(number);
    // Entry 0 is "---" and entries 1 to 32 are the levels 0 to 31, so the level is the entry's
    // index less one.
    ASSERT_EQ(page->BrightnessList().count(), 33);
    EXPECT_EQ(page->BrightnessList().itemText(0).toStdString(), "---");
    EXPECT_EQ(page->BrightnessList().itemText(32).toStdString(), "31");
    // Drops what opening the page and choosing the monitors sent, so that Received shows only what
    // the brightness list causes.
    hub.clearLog();

    ChooseBrightness(0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << "\"---\" sends nothing";

    // The second monitor refuses; the third still gets its level.
    boxes.Answer(dispatchtest::Choice::Abort);
    // Entry 1 is level 0 and goes out as VLMP0000. Abort, queued above, answers the box for
    // monitor 2 and ends that monitor's batch only.
    ChooseBrightness(1);
    EXPECT_EQ(page->BrightnessLevel(), 0);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // The refusing monitor is in the loop too: it received the command once, and Abort did not
        // lead to a second try.
        EXPECT_THAT(Received(i), ElementsAre("VLMP0000"));
    }
    EXPECT_EQ(boxes.Seen().size(), 1u);
    // Only the two monitors that accepted the command are asked for their level.
    EXPECT_EQ(monitors[0].sim->get("VLMP"), 0);
    EXPECT_EQ(monitors[2].sim->get("VLMP"), 0);
}

TEST_F(CalibrationPageTest, DisplayIdShowsTheBracketedNumberOnlyWhereTheModelTakesIt) {
    // Four cases for the text: a normal bracketed number, quotes inside and outside the brackets,
    // a name without brackets, and a model that does not take the text command.
    AddMonitors({{kGammaModel, "[001] Lobby"},
                 {kGammaModel, "[0\"2] Hall \"x\""},
                 {kGammaModel, "Stage"},
                 {kPlainModel, "[004] Desk"}});
    OpenCalibrationPage();
    Click(Dlg::kMultiModeId);
    for (const int number : {1, 2, 3, 4})
        Choose(number);
    hub.clearLog();

    Click(Dlg::kDisplayIdOnId);
    EXPECT_THAT(Received(0), ElementsAre("TXDP1:\"[001]\",2:\"\""));
    EXPECT_THAT(Received(1), ElementsAre("TXDP1:\"[02]\",2:\"\"")) << "a quote in the name never ends the text";
    EXPECT_THAT(Received(2), ElementsAre("TXDP1:\"\",2:\"\""));
    // This model gets IDCK0000 in place of the text when the display is switched on, but nothing
    // when it is switched off.
    EXPECT_THAT(Received(3), ElementsAre("IDCK0000"));

    // Without this the commands from switching on would still be in the lists compared below.
    hub.clearLog();
    Click(Dlg::kDisplayIdOffId);
    for (int i = 0; i < 3; ++i)
        EXPECT_THAT(Received(i), ElementsAre("TXDP1:\"\",2:\"\""));
    EXPECT_TRUE(Received(3).empty()) << "a model without the command is passed over";
}

// The counterpart to the brightness test: here the monitors share one fate, and after Abort at
// monitor 2 the third receives nothing.
TEST_F(CalibrationPageTest, DisplayIdStopsAtTheFirstFailedMonitor) {
    AddMonitors({{kGammaModel}, {kGammaModel}, {kGammaModel}});
    monitors[1].sim->addFault(RefuseSets("TXDP"));
    OpenCalibrationPage();
    Click(Dlg::kMultiModeId);
    for (const int number : {1, 2, 3})
        Choose(number);
    hub.clearLog();

    boxes.Answer(dispatchtest::Choice::Abort);
    Click(Dlg::kDisplayIdOnId);
    // One command each for the first two monitors: the first took it, the second refused it and
    // was not asked again.
    EXPECT_EQ(Received(0).size(), 1u);
    EXPECT_EQ(Received(1).size(), 1u);
    EXPECT_TRUE(Received(2).empty());
}

// Calls the function that builds the command directly, without a page. The command has two quoted
// fields, so a quote taken over from a monitor's name would end the first one early.
TEST(DisplayIdText, KeepsTheCommandsQuotingWhole) {
    EXPECT_EQ(DisplayIdOnCommand("[001] Lobby"), "TXDP1:\"[001]\",2:\"\"");
    EXPECT_EQ(DisplayIdOnCommand("Lobby"), "TXDP1:\"\",2:\"\"");
    // The part from "[" to "]" is [0"1",2:"x]. Dropping its quotes leaves [01,2:x], so the comma
    // and colon stay plain text within the first field and cannot start a second one.
    EXPECT_EQ(DisplayIdOnCommand("[0\"1\",2:\"x] y"), "TXDP1:\"[01,2:x]\",2:\"\"");
    // Control characters are dropped like quotes: 0x01, CR and LF go, and [01] is left.
    EXPECT_EQ(DisplayIdOnCommand(std::string("[0\x01\r\n1]")), "TXDP1:\"[01]\",2:\"\"");
    // A bracketed part longer than a command record holds is cut so that the closing quotes stay.
    const std::string command = DisplayIdOnCommand("[" + std::string(400, '9') + "]");
    // The last byte of the record is for the terminating zero, so the longest command is one less
    // than the array. The bracketed part has 402 characters here and gives way to the fixed text
    // around it.
    EXPECT_EQ(command.size(), sizeof(ST_MONITOR_COMMAND::command) - 1);
    // The closing part is six characters long; it must survive the cut whole or the command would
    // end inside an open quote.
    EXPECT_EQ(command.substr(command.size() - 6), "\",2:\"\"");
}

// One row of the close questions: the state of three monitors, the answers given, and the
// questions that must come up. Since a No ends the questions, asked has as many entries as
// answers.
struct QuestionCase {
    const char* name;
    // Index 0 is monitor 1. patternOn is read only where modeOn is true, because otherwise no
    // preset is written for that monitor.
    std::vector<bool> modeOn, patternOn; // monitors 1-3
    // Whether the page brings up its warning, which is also the value WarnIfDisplayPatternOn must
    // return.
    bool warns;
    std::vector<int> answers;       // to the close questions, in turn
    std::vector<std::string> asked; // texts of the close questions
    bool closes;
};

class MainWindowQuestionTest : public CalibrationPageTest, public ::testing::WithParamInterface<QuestionCase> {};

// Takes the two ways out in turn: the warning used for a page change, which can only be
// acknowledged, and the questions before the program closes, which the user can answer with Yes to
// go on.
TEST_P(MainWindowQuestionTest, ThePageAnswersBeforeThePageChangesOrTheProgramCloses) {
    const QuestionCase& c = GetParam();
    AddMonitors({{kGammaModel}, {kGammaModel}, {kPointsModel}});
    OpenCalibrationPage();
    for (int i = 0; i < 3; ++i) {
        // A monitor whose mode is off gets no preset file at all; the missing file is what stands
        // for off.
        if (c.modeOn[i])
            WritePreset(i + 1, c.patternOn[i]);
    }
    // Fits only rows with the pattern on for monitors 2 and 3, as in every row that warns here. A
    // row with other monitors would need its own text.
    const std::string pattern = "Display Pattern for Monitor[002][003] is ON. \nPlease set to OFF.";

    if (c.warns)
        prompts_.AnswerMessage(ui::IDOK);
    EXPECT_EQ(page->WarnIfDisplayPatternOn(), c.warns);
    if (c.warns) {
        ASSERT_EQ(prompts_.Calls().size(), 1u);
        EXPECT_EQ(prompts_.Calls()[0].message.text, pattern);
        EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    }

    // A fresh script, so that the warning answered above is not counted among the close questions.
    ui::ScriptedPrompts questions;
    for (const int answer : c.answers)
        questions.AnswerMessage(answer);
    EXPECT_EQ(page->ConfirmClose(), c.closes);
    Strings asked;
    for (const ui::PromptCall& call : questions.Calls()) {
        asked.push_back(call.message.text);
        EXPECT_EQ(call.Buttons(), ui::MB_YESNO);
        // The second button, No, is the default, so pressing Enter by reflex does not close the
        // program.
        EXPECT_EQ(call.DefaultButton(), ui::MB_DEFBUTTON2);
    }
    // Comparing the whole list checks the order too, and that no question follows a No.
    EXPECT_EQ(asked, c.asked);
}

// The monitor names are fixed to [002][003], the only pair the rows use with the pattern on. The
// mode question varies by row and is therefore built by a function.
const std::string kPatternQuestion =
    "Display Pattern for Monitor[002][003] is ON. \nPlease set to OFF before closing Trevalune tool. Will you close "
    "the tool without changing the setting to OFF?";
// names is the joined list of bracketed numbers, such as "[001][002]", placed directly after the
// word Monitor.
std::string ModeQuestion(const std::string& names) {
    return "Calibration mode for Monitor" + names +
           " is ON. \nPlease set to OFF before closing Trevalune tool. Will you close the tool without changing the "
           "setting to OFF?";
}

// The pattern question comes before the mode question, and each lists its own monitors: in
// PatternFirstThenMode the first names 2 and 3, the second all three. With the same monitors,
// NoToThePatternEndsTheQuestions has a single question because the first No decides.
INSTANTIATE_TEST_SUITE_P(
    Questions, MainWindowQuestionTest,
    ::testing::Values(QuestionCase{"NothingOn", {false, false, false}, {false, false, false}, false, {}, {}, true},
                      QuestionCase{"ModeOnYes",
                                   {true, false, false},
                                   {false, false, false},
                                   false,
                                   {ui::IDYES},
                                   {ModeQuestion("[001]")},
                                   true},
                      QuestionCase{"ModeOnNo",
                                   {false, true, true},
                                   {false, false, false},
                                   false,
                                   {ui::IDNO},
                                   {ModeQuestion("[002][003]")},
                                   false},
                      QuestionCase{"PatternFirstThenMode",
                                   {true, true, true},
                                   {false, true, true},
                                   true,
                                   {ui::IDYES, ui::IDYES},
                                   {kPatternQuestion, ModeQuestion("[001][002][003]")},
                                   true},
                      QuestionCase{"NoToThePatternEndsTheQuestions",
                                   {true, true, true},
                                   {false, true, true},
                                   true,
                                   {ui::IDNO},
                                   {kPatternQuestion},
                                   false},
                      QuestionCase{"YesToThePatternNoToTheMode",
                                   {false, true, true},
                                   {false, true, true},
                                   true,
                                   {ui::IDYES, ui::IDNO},
                                   {kPatternQuestion, ModeQuestion("[002][003]")},
                                   false}),
    [](const auto& info) { return info.param.name; });

// The main window with its real pages, logged on as Administrator.
class MainWindow : public CStellwardenDlg {
public:
    using CStellwardenDlg::CStellwardenDlg;
    using CStellwardenDlg::OnInitDialog;

protected:
    // Gives the log-on's result at once, so the window can be set up with nobody there to fill in
    // a dialog.
    int RunLogOn() override { return 1; }
};

// An instrument tool that never lists its instruments, with three kinds listed: the main window comes up without
// waiting for it, and its sensor tab then says that the tool did not answer; the tool was started once.
TEST_F(CalibrationPageTest, TheMainWindowDoesNotWaitForAnInstrumentToolThatNeverAnswers) {
    // Declared before the setting that points to it, so that it is destroyed after the setting is.
    TempFolder runtime;
    platform::test::ScopedEnv runtimeEnv("STELL_RUNTIME_DIR", runtime.Path());
    SetCalibratorKinds({}); // the program's own kinds, over the stand-in
    calibtest::Scenario scenario;
    scenario.Put("usage.hang", "");
    platform::test::ScopedEnv setting(instruments::kBackendSetting, "spotread:" + calibtest::Scenario::Program());
    // Called for its effect, the result being unused: the short bound has to be in place for this
    // program before the window first asks for its instruments.
    instruments::SpotreadInstrumentList::For(calibtest::Scenario::Program(), calibtest::kHangingListBoundMs);
    WriteProgramFile("Calibration.ini",
                     "[InstrumentSection]\r\nInstNum=3\r\nInst1=Spyder3\r\nInst2=I1\r\nInst3=Colormunki\r\n");
    AddMonitors({{kGammaModel}});
    MainWindow window(*app_);
    // Taken before OnInitDialog, so that the time measured covers the set-up as well as showing
    // the window.
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(window.OnInitDialog());
    window.show();
    // The window is up before the list's bound, its sensor tab still looking: it did not wait for the tool.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(calibtest::kHangingListBoundMs));
    CCalibrationInitTab& sensor = window.CalibrationPage().Tabs().SensorTab();
    // No instrument chosen yet although the window is up: the search goes on in the background.
    EXPECT_FALSE(sensor.InstrumentChosen());
    // Allows the list's full bound plus 10 seconds for a slow machine, handling events meanwhile
    // so that the result can reach the tab.
    QTRY_VERIFY_WITH_TIMEOUT(sensor.InstrumentChosen(), calibtest::kHangingListBoundMs + 10000);
    EXPECT_EQ(sensor.MessageText(), ui::LoadResString(62851));
    // Three kinds are listed but the tool ran once, so they must share one search; a search for
    // each kind would show as three runs.
    EXPECT_EQ(scenario.Runs(), Strings{"-?"});
}

TEST_F(CalibrationPageTest, TheMainWindowKeepsThePageAndTheProgramWhileAMonitorShowsThePattern) {
    TempFolder runtime;
    platform::test::ScopedEnv runtimeEnv("STELL_RUNTIME_DIR", runtime.Path());
    AddMonitors({{kGammaModel}, {kGammaModel}});
    MainWindow window(*app_);
    ASSERT_TRUE(window.OnInitDialog());
    window.show();
    // The fixture's helpers work on page, so it is pointed at the main window's own page. The
    // window owns that page, and the pointer is valid only as long as the window lives.
    page = &window.CalibrationPage();
    ASSERT_TRUE(window.ShowPage(page));
    // Monitor 1 has the mode on without the pattern, monitor 2 has both. The warning must
    // therefore name only [002], the mode question both.
    WritePreset(1, false);
    WritePreset(2, true);

    prompts_.AnswerMessage(ui::IDOK);
    // The page on show has the last word: its warning makes ShowPage fail, and the current page
    // stays.
    EXPECT_FALSE(window.ShowPage(&window.OperationPage()));
    EXPECT_EQ(window.CurrentPage(), page);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.text, "Display Pattern for Monitor[002] is ON. \nPlease set to OFF.");

    ui::ScriptedPrompts questions;
    // No to the pattern question ends the matter, so one answer is enough for this attempt.
    questions.AnswerMessage(ui::IDNO);
    window.OnSysCommand(CStellwardenDlg::SC_CLOSE);
    EXPECT_TRUE(window.isVisible());

    // The second attempt starts over with the pattern question, then asks about the mode. With the
    // earlier No that makes three calls, and index 2 is the mode question.
    questions.AnswerMessage(ui::IDYES).AnswerMessage(ui::IDYES);
    window.OnSysCommand(CStellwardenDlg::SC_CLOSE);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), ui::IDCANCEL);
    ASSERT_EQ(questions.Calls().size(), 3u);
    EXPECT_EQ(questions.Calls()[2].message.text, ModeQuestion("[001][002]"));
    // The window is local and goes at the end of the test, before the fixture does; page must not
    // be left pointing into it.
    page = nullptr;
}

// The sensor initialised again against a colorimeter that takes the check and never answers: meanwhile the
// calibration and measurement tabs are refused (there is no instrument to run with), and the program closes at once,
// well before the check's bound, without a box and with no current instrument left behind.
TEST_F(CalibrationPageTest, WhileTheSensorIsInitialisedTheRunTabsWaitAndTheProgramClosesAtOnce) {
    TempFolder runtime;
    platform::test::ScopedEnv runtimeEnv("STELL_RUNTIME_DIR", runtime.Path());
    sim::ColorimeterPort colorimeter;
    // Far longer than the 10 seconds allowed for closing below, so a close that waited for the
    // check to run out would fail the test.
    constexpr int kCheckBoundMs = 30000;
    auto reader =
        std::make_shared<instruments::SimulatedReader>(platform::ParseDottedIpv4(colorimeter.address()).value_or(0),
                                                       static_cast<std::uint16_t>(colorimeter.port()), kCheckBoundMs);
    // The factory captures the shared reader, so any calibrator it makes talks to the same
    // simulated colorimeter.
    SetCalibratorKinds({{"Spyder3", [reader]() -> std::unique_ptr<CCalibrator> {
                             return std::make_unique<CCalibratorSpyder3>(
                                 std::make_unique<instruments::ReaderSpyder3Sdk>(reader));
                         }}});
    WriteProgramFile("Calibration.ini", "[InstrumentSection]\r\nInstNum=1\r\nInst1=Spyder3\r\n");
    AddMonitors({{kGammaModel}});
    // Held by pointer so that the test can destroy the window itself and include that in the time
    // measured.
    auto window = std::make_unique<MainWindow>(*app_);
    ASSERT_TRUE(window->OnInitDialog());
    window->show();
    page = &window->CalibrationPage();
    ASSERT_TRUE(window->ShowPage(page));
    CCalibrationTabCtrl& tabs = page->Tabs();
    CCalibrationInitTab& sensor = tabs.SensorTab();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sensor.InstrumentChosen(); }, 10000));
    QPushButton* execute = ui::FindControl<QPushButton>(&sensor, CCalibrationInitTab::kExecuteId);
    QTest::mouseClick(execute, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sensor.Initialising(); }, 10000));
    ASSERT_TRUE(g_pCalibrator->IsOpened());

    // Switched only after a first initialisation has succeeded, so the second one starts from an
    // open instrument and then hangs.
    ASSERT_TRUE(colorimeter.setSwitch("silent", "1"));
    // Initialising again brings up a question first; Yes lets the check begin.
    prompts_.AnswerMessage(ui::IDYES);
    QTest::mouseClick(execute, Qt::LeftButton);
    // Waits until the colorimeter really holds a request. Closing earlier could come before the
    // check had begun and would prove nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return colorimeter.held() >= 1; }, 10000));
    ASSERT_TRUE(sensor.Initialising());
    for (const int refused : {CCalibrationTabCtrl::kCalibrationTab, CCalibrationTabCtrl::kMeasurementTab}) {
        ClickTab(refused);
        EXPECT_EQ(tabs.GetCurSel(), CCalibrationTabCtrl::kSensorTab);
        EXPECT_EQ(tabs.ShownPage(), &sensor);
    }

    const auto closing = std::chrono::steady_clock::now();
    window->OnSysCommand(CStellwardenDlg::SC_CLOSE);
    EXPECT_FALSE(window->isVisible());
    // Cleared before the window is destroyed, since the page goes with it.
    page = nullptr;
    window.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(10));
    // The calibrator is reached through a global, which would outlive the window and must not keep
    // an instrument after it.
    EXPECT_EQ(g_pCalibrator, nullptr);
    // The one entry comes from the first initialisation; a check that had gone on to open the
    // instrument would have added another.
    EXPECT_THAT(colorimeter.leds(), ElementsAre(Pair(1, 1000))) << "the abandoned check opened nothing";
    // The only box of the whole test is the question before initialising again, so closing brought
    // up none.
    EXPECT_EQ(MessageIds(), std::vector<int>{7706});
}

// Monitor 1 has no preset and counts as off, monitor 2 has the mode on, and monitor 3 has the
// pattern on as well. The pattern list is thus a part of the on list, and monitor 3 appears in
// both.
TEST_F(CalibrationPageTest, MonitorsAreSortedByTheirPresetFiles) {
    AddMonitors({{kGammaModel}, {kGammaModel}, {kPointsModel}});
    OpenCalibrationPage();
    WritePreset(2, false);
    WritePreset(3, true);
    PanelDataArray all;
    page->Tree().GetAllItems(&all);
    // Each list starts with a null entry, so that one which was only added to, and not emptied
    // first, would show.
    PanelDataArray on{nullptr}, pattern{nullptr}, off{nullptr};
    ASSERT_TRUE(ListMonitorsByCalibrationState(&all, &on, &pattern, &off));
    std::string names;
    EXPECT_EQ(JoinMonitorNames(on, &names), "[002][003]");
    EXPECT_EQ(JoinMonitorNames(pattern, &names), "[003]");
    EXPECT_EQ(JoinMonitorNames(off, &names), "[001]");

    PanelDataArray none;
    // An empty input gives false, and outputs that are not wanted may be null. The on list still
    // holds two monitors from above, which makes the check that it is emptied meaningful.
    EXPECT_FALSE(ListMonitorsByCalibrationState(&none, &on, nullptr, nullptr));
    EXPECT_TRUE(on.empty()) << "the outputs are emptied first";
    // A null input gives false too, just like an empty one.
    EXPECT_FALSE(ListMonitorsByCalibrationState(nullptr, nullptr, nullptr, &off));
}

TEST_F(CalibrationPageTest, RefreshingThePageDropsTheSelectionsMonitors) {
    AddMonitors({{kGammaModel}});
    OpenCalibrationPage();
    Choose(1);
    ASSERT_EQ(page->ModelMonitors().size(), 1u);

    // The reload replaces the data behind the tree's items, so the page and its tabs must let go
    // of the monitors they had and wait for a new choice.
    page->RefreshPage();
    EXPECT_TRUE(page->ModelMonitors().empty()) << "the tree's reload voided them";
    EXPECT_TRUE(page->Tabs().CalibrationTab().SelectedMonitors().empty());
    EXPECT_FALSE(page->Tabs().CalibrationTab().IsAvailable());
    EXPECT_FALSE(page->Tabs().WriteTab().IsAvailable());
}

TEST_F(CalibrationPageTest, AWallMemberIsShownInThePreviewAndPickedFromIt) {
    AddMonitors({{kGammaModel}, {kGammaModel}});
    // Both monitors fill the first two cells of wall 1, the wall group "Multi Group-001" in the group Hall.
    WriteGroups(2, {GroupRow(1, "Hall", 0), GroupRow(2, "Multi Group-001", 1, 0, 1, 2)});
    // The stored records are changed and written back before the page opens, so that it finds the
    // wall already filled.
    std::vector<TOLVEX_PANEL_DATA> records = StoredPanels();
    for (std::size_t i = 0; i < records.size(); ++i) {
        // Ties the monitor to the wall group written above with number 2.
        records[i].parentGroup = 2;
        records[i].wallAssigned = 1;
        records[i].wallNo = 1;
        // Cells count from 0: monitor 1 gets cell 0 and monitor 2 cell 1, side by side in row 0.
        records[i].wallCell = static_cast<int>(i);
        records[i].wallRow = 0;
        records[i].wallColumn = static_cast<int>(i);
    }
    WritePanels(records);
    OpenCalibrationPage();
    Choose(1);
    ASSERT_TRUE(page->Preview().isVisible());
    // Both cells count although only monitor 1 was chosen: the preview shows the whole wall of the
    // chosen monitor.
    EXPECT_EQ(page->Preview().CountAssignedCells(), 2);

    // Cell 1 belongs to monitor 2. Picking it must move the tree's caret, the preview's current
    // cell and the monitor the page communicates with, all three together.
    page->SelectLayoutCell(1, true, false);
    EXPECT_EQ(page->Tree().GetCaretItemData()->number, 2);
    EXPECT_EQ(page->Preview().GetCurrentCell(), 1);
    EXPECT_EQ(page->Communication().GetSerial(), "SN002");
}

} // namespace
