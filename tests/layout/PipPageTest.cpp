// The PIP/PbyP page offscreen over a data folder of its own, driven through its real controls against simulated
// LAN monitors of several model families through the real batch sender, dispatcher and link libraries: what a
// selection reads, what each click sends (lines on the wire), multi mode with its ticks and Send, the family-3
// rules, the size range by model, Save and Load of the setting file, and the preview of a wall.
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/CPipDlg.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/support/PickedLink.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/testing/widget_png.h"
#include "ui/text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using Strings = std::vector<std::string>;
using D = CPipDlg;
using dispatchtest::Choice;

constexpr int kWithBoard = 1;

class PipPageTest : public OperationPageTest {
protected:
    void OpenPip(bool multi) {
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
        pip = new CPipDlg;
        ASSERT_TRUE(pip->Create(host.get()));
        pip->show();
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        if (multi)
            Click(D::kIdMultiMode);
        ASSERT_EQ(pip->IsMultiMode(), multi);
        hub.clearLog();
    }
    void Caret(int number) {
        CPanelTreeCtrl& tree = *pip->Tree();
        tree.SelectItemByData(tree.GetItemData(tree.FindItemByNumber(number, false)));
    }
    // A click on the monitor's check box, as the tree reports it.
    void TickMonitor(int number) {
        CPanelTreeCtrl& tree = *pip->Tree();
        HTREEITEM item = tree.FindItemByNumber(number, false);
        tree.SetCheck(item, !tree.GetCheck(item));
        pip->OnItemClick(item, true);
    }
    QWidget* Control(int id) const { return ui::FindControlWidget(pip, id); }
    // A click through the page's window, as the pointer makes it; no grab or modal window is left.
    void Click(int id) {
        pointer::Click(ui::FindControl<QAbstractButton>(pip, id));
        EXPECT_TRUE(pointer::PointerFree());
    }
    bool Pushed(int id) const { return dynamic_cast<CPushButton*>(Control(id))->IsPushed(); }
    bool Ticked(int id) const { return ui::FindControl<QAbstractButton>(pip, id)->isChecked(); }
    QSlider* SliderOf(int id) const { return ui::FindControl<QSlider>(pip, id); }
    std::string EditText(int id) const { return ui::ToStdString(ui::FindControl<QLineEdit>(pip, id)->text()); }
    void TypeAndEnterIn(int editId, const std::string& text) {
        QLineEdit* edit = ui::FindControl<QLineEdit>(pip, editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    void ClickUp(int spinId) {
        const QList<QToolButton*> arrows = Control(spinId)->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        QTest::mousePress(arrows[0], Qt::LeftButton);
        QTest::mouseRelease(arrows[0], Qt::LeftButton);
    }
    void SetPip(sim::Monitor& monitor, int mode, int main, int sub) {
        monitor.set("MWIN", mode);
        monitor.set("INPS", main);
        monitor.set("MWIP", sub);
        monitor.set("MWAD", 2);
        monitor.set("MOFF", 0);
        monitor.set("MPSZ", 5);
        monitor.set("MHPS", 30);
        monitor.set("MVPS", 40);
        monitor.set("MWBL", 3);
    }
    // Chooses the combo's entry as the pointer does: a click opens the list, a click on the entry chooses it.
    void ChooseEntry(int comboId, const char* text) {
        auto* combo = ui::FindControl<QComboBox>(pip, comboId);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text;
        pointer::Click(combo);
        QAbstractItemView* list = combo->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
        const QPoint entry = list->visualRect(combo->model()->index(index, 0)).center();
        pointer::Press(list->viewport(), entry);
        pointer::Release(list->viewport(), entry);
        EXPECT_TRUE(pointer::PointerFree());
    }
    std::string PathOf(const std::string& name) const { return folder_.Path() + "/" + name; }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    CPipDlg* pip = nullptr;
};

// The reads of a selection on a family-5 monitor in PIP mode with a PC DVI main input: the window's terminals are
// put back around a window off.
const Strings kPipReceiveFamily5{"MWIN????", "INPS????", "MWIP????", "MWAD????", "MOFF????", "MWIN0000",
                                 "HDSL0001", "BNSL0001", "MWIN0001", "MPSZ????", "MPOS????", "MWBL????"};

TEST_F(PipPageTest, SingleModeReadsTheCaretMonitorAndSendsEachClickToItAlone) {
    AddMonitorModels({"QVR-5501", "QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9); // PIP, main PC DVI, sub AV HDMI
    OpenPip(false);
    EXPECT_FALSE(Control(D::kIdSend)->isVisible());
    EXPECT_FALSE(Control(D::kIdModeGroup)->isEnabled()) << "nothing selected";

    Caret(1);
    EXPECT_EQ(Received(0), kPipReceiveFamily5);
    EXPECT_TRUE(Received(1).empty());
    const ST_PIP_SETTING& s = pip->Settings();
    EXPECT_EQ(s.mode, 1);
    EXPECT_EQ(s.mainIndex, 1);
    EXPECT_EQ(s.subIndex, 6);
    EXPECT_TRUE(Pushed(D::kIdPip));
    EXPECT_TRUE(Pushed(D::kIdSoundSub));
    EXPECT_TRUE(Pushed(D::kIdManual));
    EXPECT_EQ(SliderOf(D::kIdSizeSlider)->value(), 5);
    EXPECT_EQ(SliderOf(D::kIdSizeSlider)->maximum(), 12);
    EXPECT_EQ(EditText(D::kIdHEdit), "30");
    EXPECT_EQ(EditText(D::kIdBlendEdit), "3");
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QComboBox>(pip, D::kIdMainCombo)->currentText()), "PC DVI");
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QComboBox>(pip, D::kIdSubCombo)->currentText()), "AV HDMI");
    EXPECT_TRUE(Control(D::kIdHSlider)->isEnabled());
    EXPECT_FALSE(Control(D::kIdMainPos1)->isEnabled()) << "PbyP only";
    EXPECT_FALSE(Control(D::kIdPbyP2Pos1)->isEnabled());

    // The chosen mode again sends nothing, nor does a mode button worked without the mouse; a latched button,
    // Enter in an edit and an arrow go at once.
    hub.clearLog();
    Click(D::kIdPip);
    ui::FindControl<QAbstractButton>(pip, D::kIdOff)->click();
    EXPECT_TRUE(Pushed(D::kIdPip));
    EXPECT_FALSE(Pushed(D::kIdOff));
    Click(D::kIdSoundMain);
    Click(D::kIdSoundMain); // already pushed now
    TypeAndEnterIn(D::kIdHEdit, "200");
    EXPECT_EQ(EditText(D::kIdHEdit), "100");
    EXPECT_EQ(SliderOf(D::kIdHSlider)->value(), 100);
    ClickUp(D::kIdVSpin);
    EXPECT_EQ(Received(0), (Strings{"MWAD0001", "MHPS0100", "MVPS0041"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(monitors[0].sim->get("MHPS"), 100);
    EXPECT_TRUE(Pushed(D::kIdSoundMain));
    EXPECT_FALSE(Pushed(D::kIdSoundSub));

    // PbyP2: the terminals around a window off and the mode, then the monitor is read again.
    hub.clearLog();
    Click(D::kIdPbyP2);
    EXPECT_EQ(Received(0),
              (Strings{"MWIN0000", "HDSL0001", "BNSL0001", "MWIN0003", "MWIN????", "INPS????", "MWIP????", "MWAD????",
                       "MOFF????", "MWIN0000", "HDSL0001", "BNSL0001", "MWIN0003", "MWPP????", "MW2P????"}));
    EXPECT_TRUE(Pushed(D::kIdPbyP2));
    EXPECT_FALSE(Pushed(D::kIdPip));
    EXPECT_FALSE(Control(D::kIdHSlider)->isEnabled());
    EXPECT_TRUE(Control(D::kIdPbyP2Pos3)->isEnabled());
    EXPECT_TRUE(Control(D::kIdPbyP2Note)->isEnabled());

    hub.clearLog();
    Click(D::kIdPbyP2Pos3);
    EXPECT_EQ(Received(0), (Strings{"MW2P0002"}));
    EXPECT_TRUE(Pushed(D::kIdPbyP2Pos3));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(PipPageTest, AnInputChoiceSwitchesTheTerminalsAroundAWindowOff) {
    AddMonitorModels({"QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9);
    OpenPip(false);
    Caret(1);
    QComboBox* main = ui::FindControl<QComboBox>(pip, D::kIdMainCombo);
    QComboBox* sub = ui::FindControl<QComboBox>(pip, D::kIdSubCombo);

    // The main input PC HDMI: its terminal, the input, the other terminals to the PC side, the mode again, and the
    // sub input and sound change read back.
    hub.clearLog();
    monitors[0].sim->set("MWIP", 8);
    const int hdmi = main->findText("PC HDMI");
    ASSERT_GE(hdmi, 0);
    main->setCurrentIndex(hdmi);
    emit main->activated(hdmi);
    // (The D-SUB variant query is left out: this model has no D-SUB slot.)
    EXPECT_EQ(Received(0), (Strings{"MWIN0000", "HDSL0000", "INPS0010", "BNSL0001", "DVSL0001", "MWIN0001", "MWIP????",
                                    "MWAD????"}));
    EXPECT_EQ(pip->Settings().mainIndex, 2);
    EXPECT_EQ(pip->Settings().subIndex, 8);
    EXPECT_EQ(ui::ToStdString(sub->currentText()), "AV S-Video");

    // The sub input AV Video needs its D-SUB slot, which only the newest models switch: the window goes off and
    // on around the sub input.
    hub.clearLog();
    const int video = sub->findText("AV Video (Composite)");
    ASSERT_GE(video, 0);
    sub->setCurrentIndex(video);
    emit sub->activated(video);
    EXPECT_EQ(Received(0), (Strings{"MWIN0000", "MWIN0001", "MWIP0004"}));
    EXPECT_EQ(monitors[0].sim->get("MWIP"), 4);
}

TEST_F(PipPageTest, ARefusedChangeKeepsTheOldValueOnScreen) {
    AddMonitorModels({"QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9);
    OpenPip(false);
    Caret(1);
    hub.addFault(RefuseSets("MHPS"));
    hub.addFault(RefuseSets("MOFF"));
    boxes.Answer(Choice::Abort).Answer(Choice::Abort);
    TypeAndEnterIn(D::kIdHEdit, "70");
    EXPECT_EQ(EditText(D::kIdHEdit), "30");
    EXPECT_EQ(SliderOf(D::kIdHSlider)->value(), 30);
    EXPECT_EQ(pip->Settings().hPosition, 30);
    Click(D::kIdAuto);
    EXPECT_TRUE(Pushed(D::kIdManual));
    EXPECT_FALSE(Pushed(D::kIdAuto));
    EXPECT_EQ(pip->Settings().autoOff, 0);
    EXPECT_EQ(boxes.Seen().size(), 2u);
}

// A mode or input the monitors did not take shows the one they had again, as the value items do.
TEST_F(PipPageTest, RefusedModeAndInputChangesTakeTheOldValueBack) {
    AddMonitorModels({"QVR-5501", "QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9); // PIP, main PC DVI, sub AV HDMI
    OpenPip(false);
    Caret(1);
    QComboBox* main = ui::FindControl<QComboBox>(pip, D::kIdMainCombo);
    QComboBox* sub = ui::FindControl<QComboBox>(pip, D::kIdSubCombo);
    const auto choose = [](QComboBox* combo, const char* text) {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text;
        combo->setCurrentIndex(index);
        emit combo->activated(index);
    };
    const auto expectInputs = [&](int mainIndex, const char* mainText, int subIndex, const char* subText) {
        EXPECT_EQ(pip->Settings().mainIndex, mainIndex);
        EXPECT_EQ(pip->Settings().mainInput, 1);
        EXPECT_EQ(pip->Settings().subIndex, subIndex);
        EXPECT_EQ(ui::ToStdString(main->currentText()), mainText);
        EXPECT_EQ(ui::ToStdString(sub->currentText()), subText);
    };

    // Single mode: a refused main input, then a refused sub input.
    monitors[0].sim->addFault(RefuseSets("INPS"));
    boxes.Answer(Choice::Abort);
    choose(main, "PC HDMI");
    expectInputs(1, "PC DVI", 6, "AV HDMI");
    EXPECT_EQ(monitors[0].sim->get("INPS"), 1);

    monitors[0].sim->addFault(RefuseSets("MWIP"));
    boxes.Answer(Choice::Abort);
    choose(sub, "AV S-Video");
    expectInputs(1, "PC DVI", 6, "AV HDMI");
    EXPECT_EQ(monitors[0].sim->get("MWIP"), 9);

    // Multi mode: a mode one of the ticked monitors refuses leaves the page with no mode chosen, as before.
    Click(D::kIdMultiMode);
    TickMonitor(1);
    TickMonitor(2);
    ASSERT_EQ(pip->Settings().mode, -1);
    monitors[1].sim->addFault(RefuseSets("MWIN"));
    boxes.Answer(Choice::SkipMonitor);
    Click(D::kIdPbyP);
    EXPECT_EQ(pip->Settings().mode, -1);
    EXPECT_FALSE(Pushed(D::kIdPbyP));
    EXPECT_FALSE(Control(D::kIdMainPos1)->isEnabled());
    EXPECT_EQ(boxes.Seen().size(), 3u);
}

// A main input change the monitor refuses part way (the window already off, the input refused, answered with
// Abort): the page then shows what the monitor holds, no window and the old input, not PIP latched.
TEST_F(PipPageTest, ARefusedMainInputLeavesPageAndMonitorAgreeing) {
    AddMonitorModels({"QVR-5501"}, kWithBoard);
    sim::Monitor& monitor = *monitors[0].sim;
    SetPip(monitor, 1, 1, 9); // PIP, main PC DVI, sub AV HDMI
    OpenPip(false);
    Caret(1);
    ASSERT_TRUE(Pushed(D::kIdPip));
    monitor.addFault(RefuseSets("INPS"));
    boxes.Answer(Choice::Abort);
    ChooseEntry(D::kIdMainCombo, "PC HDMI");
    ASSERT_EQ(boxes.Seen().size(), 1u);
    ASSERT_EQ(monitor.get("MWIN"), 0) << "the window went off before the refused input";
    EXPECT_EQ(monitor.get("INPS"), 1);

    const ST_PIP_SETTING& s = pip->Settings();
    EXPECT_EQ(s.mode, monitor.get("MWIN"));
    EXPECT_EQ(s.mainInput, monitor.get("INPS"));
    EXPECT_TRUE(Pushed(D::kIdOff));
    EXPECT_FALSE(Pushed(D::kIdPip));
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QComboBox>(pip, D::kIdMainCombo)->currentText()), "PC DVI");
    EXPECT_FALSE(Control(D::kIdSizeSlider)->isEnabled()) << "no PIP window to size";
    EXPECT_TRUE(pointer::PointerFree());
}

// Ticked monitors of two models are offered the inputs both have, and each gets them with its own commands.
TEST_F(PipPageTest, AMixedSelectionIsOfferedTheInputsItsModelsShare) {
    AddMonitorModels({"QVR-5501", "QVR-4401"}, kWithBoard);
    OpenPip(true);
    TickMonitor(1);
    TickMonitor(2);
    Click(D::kIdPip);
    QComboBox* main = ui::FindControl<QComboBox>(pip, D::kIdMainCombo);
    QComboBox* sub = ui::FindControl<QComboBox>(pip, D::kIdSubCombo);
    const auto texts = [](QComboBox* combo) {
        Strings all;
        for (int i = 0; i < combo->count(); ++i)
            all.push_back(ui::ToStdString(combo->itemText(i)));
        return all;
    };
    EXPECT_EQ(texts(main), (Strings{"PC DVI", "PC D-SUB (VGA)", "PC RGB (5BNC)", "AV DVI", "AV Component (3BNC)",
                                    "AV S-Video", "AV Video (Composite)"}));
    ASSERT_TRUE(main->isEnabled());

    const int component = main->findText("AV Component (3BNC)");
    main->setCurrentIndex(component);
    emit main->activated(component);
    EXPECT_EQ(texts(sub), (Strings{"PC DVI", "PC D-SUB (VGA)"}));
    const int dsub = sub->findText("PC D-SUB (VGA)");
    sub->setCurrentIndex(dsub);
    emit sub->activated(dsub);
    EXPECT_TRUE(Ticked(D::kIdInputCheck));

    hub.clearLog();
    Click(D::kIdSend);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(monitors[static_cast<size_t>(i)].sim->get("INPS"), 3);
        EXPECT_EQ(monitors[static_cast<size_t>(i)].sim->get("MWIP"), 2);
    }
    EXPECT_TRUE(boxes.Seen().empty());
}

// A model without the HDMI terminal is never sent its select command, so its monitor raises no error box for a
// setting it does not have: not on reading, nor on a mode change, nor on Send.
TEST_F(PipPageTest, AModelWithoutAnHdmiTerminalGetsNoHdmiCommandAndNoBox) {
    AddMonitorModels({"QVR-4401"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 7); // PIP, main PC DVI, sub AV Component
    sim::FaultRule noHdmi;
    noHdmi.code = "HDSL";
    noHdmi.fault = "err";
    noHdmi.count = -1;
    monitors[0].sim->addFault(noHdmi);
    OpenPip(false);
    Caret(1);
    Click(D::kIdPbyP);
    Click(D::kIdMultiMode);
    TickMonitor(1);
    Click(D::kIdPip);
    ui::FindControl<QAbstractButton>(pip, D::kIdInputCheck)->setChecked(true);
    Click(D::kIdSend);
    const Strings received = Received(0);
    EXPECT_TRUE(std::none_of(received.begin(), received.end(),
                             [](const std::string& line) { return line.starts_with("HDSL"); }));
    EXPECT_NE(std::find(received.begin(), received.end(), "BNSL0001"), received.end()) << "its other terminal";
    EXPECT_EQ(monitors[0].sim->get("MWIN"), 1);
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(PipPageTest, TheSizeRangeFollowsTheModelOfEachSelection) {
    AddMonitorModels({"QVR-7709", "QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9);
    monitors[0].sim->set("MPSZ", 40);
    SetPip(*monitors[1].sim, 1, 1, 9);
    OpenPip(false);

    // The newest models tell their D-SUB variant first and have their D-SUB slot switched with the terminals.
    Caret(1);
    EXPECT_EQ(Received(0),
              (Strings{"MWIN????", "SLDS????", "INPS????", "MWIP????", "MWAD????", "MOFF????", "MWIN0000", "HDSL0001",
                       "BNSL0001", "SLDS0002", "MWIN0001", "MPSZ????", "MPOS????", "MWBL????"}));
    EXPECT_EQ(SliderOf(D::kIdSizeSlider)->maximum(), 64);
    EXPECT_EQ(EditText(D::kIdSizeEdit), "40");

    Caret(2);
    EXPECT_EQ(SliderOf(D::kIdSizeSlider)->maximum(), 12);
    EXPECT_EQ(EditText(D::kIdSizeEdit), "5");
    hub.clearLog();
    TypeAndEnterIn(D::kIdSizeEdit, "40");
    EXPECT_EQ(Received(1), (Strings{"MPSZ0012"}));
}

TEST_F(PipPageTest, MultiModeTicksTheMovedGroupsAndSendsThemToTheTickedMonitors) {
    AddMonitorModels({"QVR-5501", "QVR-5501", "QVR-5501", "QVR-5501"}, kWithBoard);
    OpenPip(true);
    EXPECT_TRUE(Control(D::kIdSend)->isVisible());
    EXPECT_TRUE(Control(D::kIdPositionCheck)->isVisible());
    EXPECT_FALSE(Control(D::kIdPositionCheck + D::kLabelOfCheck)->isVisible());
    EXPECT_FALSE(Control(D::kIdModeGroup)->isEnabled()) << "nothing ticked";
    for (int number : {1, 2, 4})
        TickMonitor(number);
    EXPECT_EQ(pip->Settings().mode, -1) << "no mode chosen yet";
    EXPECT_TRUE(Control(D::kIdPip)->isEnabled());
    EXPECT_FALSE(Control(D::kIdHSlider)->isEnabled());

    // The mode goes at once to every ticked monitor.
    Click(D::kIdPip);
    const Strings modeLines{"MWIN0000", "HDSL0001", "BNSL0001", "MWIN0001"};
    for (int i : {0, 1, 3})
        EXPECT_EQ(Received(i), modeLines) << i;
    EXPECT_TRUE(Received(2).empty());

    // Moving H and V only ticks PIP Position.
    hub.clearLog();
    TypeAndEnterIn(D::kIdHEdit, "50");
    TypeAndEnterIn(D::kIdVEdit, "20");
    EXPECT_TRUE(Ticked(D::kIdPositionCheck));
    EXPECT_FALSE(Ticked(D::kIdSizeCheck));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Received(i).empty()) << i;
    Click(D::kIdSend);
    for (int i : {0, 1, 3})
        EXPECT_EQ(Received(i), (Strings{"MPOS050020"})) << i;
    EXPECT_TRUE(Received(2).empty());
    EXPECT_EQ(monitors[3].sim->get("MVPS"), 20);

    // With nothing ticked Send says so.
    ui::FindControl<QAbstractButton>(pip, D::kIdPositionCheck)->setChecked(false);
    prompts_.AnswerMessage(ui::IDOK);
    Click(D::kIdSend);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 252);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);
}

TEST_F(PipPageTest, AModeSixMonitorWithoutTheBoardOnlyHasItsHdmiTerminalSwitched) {
    AddMonitorModels({"QVR-7706", "QVR-5501"}, 0);
    OpenPip(true);
    TickMonitor(1);
    TickMonitor(2);
    Click(D::kIdPbyP);
    EXPECT_EQ(Received(0), (Strings{"HDSL0001", "MWIN0002"}));
    EXPECT_EQ(Received(1), (Strings{"MWIN0000", "HDSL0001", "BNSL0001", "MWIN0002"}));
    EXPECT_TRUE(Control(D::kIdMainPos1)->isEnabled());
    EXPECT_FALSE(Control(D::kIdPbyP2Pos1)->isEnabled());
}

TEST_F(PipPageTest, Family3MonitorsSetTheSizeByPresetAndAMixSendsNoSize) {
    AddMonitorModels({"QVR-3101", "QVR-5501", "QVR-3101"}, kWithBoard);
    OpenPip(true);
    TickMonitor(1);
    TickMonitor(3);
    Click(D::kIdPip);
    // Family 3 only: the presets instead of the slider, no blend.
    EXPECT_TRUE(Control(D::kIdMiddle)->isVisible());
    EXPECT_TRUE(Control(D::kIdMiddle)->isEnabled());
    EXPECT_FALSE(Control(D::kIdSizeSlider)->isVisible());
    EXPECT_FALSE(Control(D::kIdBlendSlider)->isEnabled());
    hub.clearLog();
    Click(D::kIdMiddle);
    EXPECT_TRUE(Ticked(D::kIdSizeCheck));
    Click(D::kIdSend);
    EXPECT_EQ(Received(0), (Strings{"MWSZ0001"}));
    EXPECT_EQ(Received(2), (Strings{"MWSZ0001"}));

    // With a family-5 monitor ticked too the size controls are off and Send carries no size.
    TickMonitor(2);
    Click(D::kIdPip);
    EXPECT_FALSE(Control(D::kIdSizeSlider)->isEnabled());
    EXPECT_FALSE(Control(D::kIdMiddle)->isVisible());
    EXPECT_FALSE(Control(D::kIdSizeCheck)->isEnabled());
    EXPECT_FALSE(Control(D::kIdBlendCheck)->isEnabled());
    EXPECT_TRUE(Control(D::kIdHSlider)->isEnabled());
    hub.clearLog();
    TypeAndEnterIn(D::kIdHEdit, "10");
    Click(D::kIdSend);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Received(i), (Strings{"MPOS010001"})) << i;
}

TEST_F(PipPageTest, SaveWritesTheReadSettingsAndLoadSendsThemAll) {
    AddMonitorModels({"QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9);
    OpenPip(false);
    Caret(1);

    const std::string path = PathOf("lobby.psf");
    prompts_.AnswerSaveFile(path);
    Click(D::kIdSave);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].file.fileName, "PIPSetting.psf");
    EXPECT_EQ(prompts_.Calls()[0].file.defaultExtension, "psf");
    EXPECT_EQ(ReadFile(path), "PipSetting,1\r\nMWIN,1,INPS,1,MWIP,9,MWAD,2,MOFF,0,MPSZ,5,MHPS,30,MVPS,40,MWBL,3,MWPP,0,"
                              "MW2P,1,MWSZ,0,SLDS,0\r\n");
    EXPECT_EQ(pip->FileName(), "lobby.psf");

    // Loading in single mode sends every setting of the file to the caret monitor.
    monitors[0].sim->set("MHPS", 0);
    hub.clearLog();
    prompts_.AnswerOpenFile(path);
    Click(D::kIdLoad);
    EXPECT_EQ(Received(0), (Strings{"MOFF0000", "MWIN0000", "DVSL0000", "HDSL0001", "INPS0001", "MWIN0001", "MWIP0009",
                                    "MWAD0002", "MPSZ0005", "MPOS030040", "MWBL0003"}));
    EXPECT_EQ(monitors[0].sim->get("MHPS"), 30);
}

// A PIP file saved onto a file the operator picked that is a symbolic link of his: saved where the link leads,
// the link kept, no box; the page offers the link's name next time.
TEST_F(PipPageTest, APickedLinkIsSavedThrough) {
    AddMonitorModels({"QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9);
    OpenPip(false);
    Caret(1);
    const stelltest::PickedLink pick(folder_.Path(), "lobby.psf");
    prompts_.AnswerSaveFile(pick.Link());
    Click(D::kIdSave);
    ASSERT_EQ(prompts_.Calls().size(), 1u) << "no box";
    EXPECT_TRUE(pick.SavedThrough());
    EXPECT_EQ(pick.Saved().substr(0, 14), "PipSetting,1\r\n");
    EXPECT_EQ(pip->FileName(), "lobby.psf");
}

TEST_F(PipPageTest, ADamagedFileIsRefusedBeforeAnythingIsSent) {
    AddMonitorModels({"QVR-5501"}, kWithBoard);
    SetPip(*monitors[0].sim, 1, 1, 9);
    OpenPip(false);
    Caret(1);
    const ST_PIP_SETTING before = pip->Settings();
    struct Case {
        const char* bytes;
        int message;
        std::int64_t bigSize = 0; // the file made this large, without disk space (sparse), when given
    };
    for (const Case c :
         {Case{"PipSetting,2\nMWIN,1\n", 201}, Case{"Pip,1\nMWIN,1\n", 200}, Case{"PipSetting,1\nMWIN,9,INPS,1\n", 200},
          Case{"PipSetting,1\nMWIN,1,INPS,1\n", 200, std::int64_t{3} << 30}}) {
        SCOPED_TRACE(c.bytes);
        const std::string path = PathOf("broken.psf");
        std::ofstream(path, std::ios::binary) << c.bytes;
        if (c.bigSize != 0) {
            ASSERT_EQ(::truncate(path.c_str(), c.bigSize), 0);
        }
        hub.clearLog();
        prompts_.AnswerOpenFile(path).AnswerMessage(ui::IDOK);
        Click(D::kIdLoad);
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back().message.textId, c.message);
        EXPECT_EQ(calls.back().Icon(), ui::MB_ICONERROR);
        EXPECT_TRUE(Received(0).empty());
        EXPECT_EQ(pip->Settings().mode, before.mode);
        EXPECT_EQ(pip->Settings().hPosition, before.hPosition);
    }

    // Out-of-range values are brought into the page's ranges before they are sent.
    const std::string path = PathOf("wild.psf");
    std::ofstream(path, std::ios::binary)
        << "PipSetting,1\nMWIN,1,INPS,1,MWIP,9,MWAD,2,MOFF,0,MPSZ,99,MHPS,250,MVPS,-7,MWBL,40,MWPP,0,MW2P,1,MWSZ,0\n";
    hub.clearLog();
    prompts_.AnswerOpenFile(path);
    Click(D::kIdLoad);
    const Strings sent = Received(0);
    for (const char* line : {"MPSZ0012", "MPOS100000", "MWBL0015"})
        EXPECT_NE(std::find(sent.begin(), sent.end(), line), sent.end()) << line;
    EXPECT_EQ(EditText(D::kIdHEdit), "100");
}

TEST_F(PipPageTest, ThePreviewShowsTheCaretsWallAndAClickedCellSelectsItsMonitor) {
    AddMonitorModels({"QVR-5501", "QVR-5501", "QVR-5501"}, kWithBoard);
    // Monitors 1 and 2 form a 2 x 1 wall (wall group 2 in Hall 1); monitor 3 stands alone.
    WriteGroups(2, {GroupRow(1, "Hall", 0, 0, 1, 2), GroupRow(2, "Multi Group-001", 1)});
    std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    for (TOLVEX_PANEL_DATA& monitor : stored) {
        if (monitor.number > 2)
            continue;
        monitor.parentGroup = 2;
        monitor.wallAssigned = 1;
        monitor.wallNo = 1;
        monitor.wallCell = monitor.number - 1;
        monitor.wallRow = 0;
        monitor.wallColumn = monitor.number - 1;
    }
    WritePanels(stored);
    OpenPip(false);
    EXPECT_FALSE(pip->Frame()->isVisible());
    EXPECT_EQ(pip->Tree()->height(), 335);

    Caret(2);
    ASSERT_TRUE(pip->Frame()->isVisible());
    EXPECT_EQ(pip->Tree()->height(), 170);
    int rows = 0, columns = 0;
    pip->Frame()->GetGridSize(&rows, &columns);
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(columns, 2);
    EXPECT_EQ(pip->GetCurrentCell(), 1);
    EXPECT_EQ(pip->Frame()->Cell(0)->Text(), "[001]");

    // A picture of the page with its preview, to look at.
    const std::string picture = ui::SaveWidgetPng(pip, STELL_PIP_PICTURES, "pip-page");
    EXPECT_FALSE(picture.empty());

    hub.clearLog();
    pointer::Click(pip->Frame()->Cell(0));
    EXPECT_EQ(pip->Tree()->GetCaretItemData()->number, 1);
    EXPECT_EQ(pip->GetCurrentCell(), 0);
    EXPECT_FALSE(Received(0).empty()) << "the new caret monitor is read";

    Caret(3);
    EXPECT_FALSE(pip->Frame()->isVisible());
    EXPECT_EQ(pip->Tree()->height(), 335);
}

TEST_F(PipPageTest, LeavingThePageRestoresTheDefaultsAndSingleMode) {
    AddMonitorModels({"QVR-5501"}, kWithBoard);
    OpenPip(true);
    TickMonitor(1);
    Click(D::kIdPbyP);
    EXPECT_TRUE(pip->CanLeavePage());
    EXPECT_FALSE(pip->isVisible());
    EXPECT_FALSE(pip->IsMultiMode());
    EXPECT_EQ(pip->Settings().mode, 0);
    EXPECT_EQ(pip->Settings().hPosition, 99);
    EXPECT_FALSE(pip->Tree()->IsCheckMode());
}

} // namespace
