// The operation page in a host window, offscreen, over its own monitor tree and data folder, against simulated
// LAN monitors and a serial chain: selection, single and multi mode, power, input, send all and receive all.
#include "Stellwarden/app/CStellwardenDlg.h"
#include "Stellwarden/calibration/pages/CAdjustColorDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CAudioOperation.h"
#include "Stellwarden/operation/tabs/CFunctionOperation.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "outside/Quadrelle/Quadrelle.h"
#include "platform/clock.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace {

// A model with the C.M.S. and the backlight commands.
constexpr char kWallModel[] = "QVR-7710";

using Strings = std::vector<std::string>;
using Dlg = COperationDlg;

// The CONTROL tab, shown for a single monitor, reads its values after the power state and the input.
Strings ThenControlReads(Strings lines) {
    for (const char* query : {"EMHV????", "WIDE????", "BMOD????", "VLMP????", "VOLM????", "MUTE????"})
        lines.emplace_back(query);
    return lines;
}

class OperationDlgTest : public OperationPageTest {
protected:
    void TearDown() override {
        dialog = nullptr;
        OperationPageTest::TearDown();
    }

    // The page created in a host window, as the main window does, and shown.
    void OpenDialog(std::uint16_t authorityMask = 0xFFFF) {
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        dialog = new COperationDlg;
        dialog->SetAuthorityMask(authorityMask);
        ASSERT_TRUE(dialog->Create(host.get()));
        dialog->show();
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
        hub.clearLog();
    }
    CPanelTreeCtrl& Tree() { return dialog->Tree(); }
    // LAN monitors [001], [002], ... of the model, each on a loopback address of its own with the profile; adjust
    // (when given) changes a monitor's stored record before it is written.
    void AddLanMonitors(int count, const char* modelName, const sim::Profile& profile,
                        const std::function<void(int, TOLVEX_PANEL_DATA&)>& adjust = {}) {
        std::vector<TOLVEX_PANEL_DATA> records;
        for (int i = 1; i <= count; ++i) {
            const std::string address = "127.0.19." + std::to_string(i);
            sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            monitors.push_back({i, &hub.addMonitor(endpoint, profile)});
            TOLVEX_PANEL_DATA record = Monitor(i, ("[00" + std::to_string(i) + "] Monitor").c_str(), 0, modelName);
            record.interfaceType = 1;
            record.ipAddress = dispatchtest::Ipv4(address);
            record.dataPort = endpoint.port();
            if (adjust)
                adjust(i, record);
            records.push_back(record);
        }
        WritePanels(records);
    }
    // Family-7 monitors with the option slot fitted, so that every page's reads are answered.
    void AddWallModelMonitors(int count) {
        sim::Profile profile;
        profile.optionSlot = true;
        AddLanMonitors(count, kWallModel, profile);
    }
    // Single mode: the caret on the monitor, as a click makes it. Multi mode: its check box ticked, as a click on
    // it does.
    void Choose(int number) {
        HTREEITEM item = Tree().FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        if (Tree().IsCheckMode()) {
            Tree().SetCheck(item, true);
            dialog->OnItemClick(item, true);
        } else {
            Tree().SelectItemByData(Tree().GetItemData(item));
        }
    }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog, id), Qt::LeftButton); }
    bool Pushed(int id) { return dynamic_cast<CPushButton*>(ui::FindControlWidget(dialog, id))->IsPushed(); }
    bool Enabled(int id) { return ui::FindControlWidget(dialog, id)->isEnabled(); }
    // The input list's positions in order.
    std::vector<int> InputPositions() {
        std::vector<int> positions;
        for (int i = 0; i < dialog->InputList().count(); ++i)
            positions.push_back(dialog->InputList().itemData(i).toInt());
        return positions;
    }
    // Chooses the input list's item of a position, as the operator does.
    void ChooseInput(int position) {
        QComboBox& list = dialog->InputList();
        const int index = list.findData(position);
        ASSERT_GE(index, 0) << "no input position " << position;
        list.setCurrentIndex(index);
        emit list.activated(index);
    }
    int ShownInput() { return dialog->InputList().currentData().toInt(); }
    // What the monitor received that changes something: every line but the queries.
    Strings SetsReceived(int monitorIndex) const {
        Strings sets;
        for (const std::string& line : Received(monitorIndex))
            if (line.substr(4) != "????")
                sets.push_back(line);
        return sets;
    }
    std::vector<int> MessageIds() {
        std::vector<int> ids;
        for (const ui::PromptCall& call : prompts_.Calls())
            ids.push_back(call.message.textId);
        return ids;
    }

    COperationDlg* dialog = nullptr;
};

// The monitors' INPS value 1 is input position 1 of family 5 (the digital PC input), 4 a video input.
constexpr int kDigitalPc = 1;

TEST_F(OperationDlgTest, ChoosingAMonitorReadsItsPowerAndInputAndShowsItsTabs) {
    AddMonitors(2);
    monitors[0].sim->set("POWR", 1);
    monitors[0].sim->set("INPS", 1);
    monitors[1].sim->set("POWR", 0);
    OpenDialog();
    EXPECT_FALSE(dialog->IsMultiMode());
    EXPECT_TRUE(Pushed(Dlg::kSingleModeId));
    EXPECT_EQ(dialog->Tabs().GetItemCount(), 1) << "nothing selected: the message tab";

    Choose(1);
    EXPECT_EQ(Received(0), ThenControlReads({"POWR????", "INPS????"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(dialog->IsPowered());
    EXPECT_EQ(dialog->InputMode(), kDigitalPc);
    EXPECT_EQ(ShownInput(), kDigitalPc);
    EXPECT_NE(dialog->InputList().itemData(0).toInt(), 0) << "the empty placeholder goes once an input is known";
    EXPECT_TRUE(Pushed(Dlg::kOnId));
    EXPECT_FALSE(Pushed(Dlg::kOffId));
    EXPECT_TRUE(Enabled(Dlg::kInputListId));
    EXPECT_EQ(dialog->Tabs().GetItemText(0), "CONTROL");
    EXPECT_EQ(dialog->Model().Family(), 5);

    // A monitor that is off: no input is asked, the list shows none and the tabs say why.
    hub.clearLog();
    Choose(2);
    EXPECT_EQ(Received(1), (Strings{"POWR????"}));
    EXPECT_FALSE(dialog->IsPowered());
    EXPECT_EQ(dialog->InputMode(), 0);
    EXPECT_EQ(ShownInput(), 0);
    EXPECT_TRUE(Pushed(Dlg::kOffId));
    EXPECT_FALSE(Enabled(Dlg::kInputListId)) << "no input change while single mode shows the monitor off";
    EXPECT_EQ(dialog->Tabs().TabSet(), COperationTabCtrl::kTabSetMessage);
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(OperationDlgTest, AllResetOnTheFunctionTabRebuildsTheInputListForTheSelection) {
    AddWallModelMonitors(1);
    monitors[0].sim->set("POWR", 1);
    monitors[0].sim->set("INPS", 1);
    OpenDialog();
    Choose(1);
    ASSERT_NE(ShownInput(), 0);
    ASSERT_NE(InputPositions().front(), 0) << "an input is shown, the placeholder is gone";

    COperationTabCtrl& tabs = dialog->Tabs();
    int functionTab = -1;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetItemText(i) == "FUNCTION")
            functionTab = i;
    ASSERT_GE(functionTab, 0);
    QTabBar* bar = tabs.TabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(functionTab).center());
    ASSERT_EQ(tabs.CurrentPage(), &tabs.FunctionPage());

    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    QTest::mouseClick(ui::FindControl<QAbstractButton>(&tabs.FunctionPage(), CFunctionOperation::kAllResetId),
                      Qt::LeftButton);
    EXPECT_FALSE(Received(0).empty()) << "the reset went to the monitor";
    // The dialog brought itself up to date with the reloaded selection: the input list starts again from none.
    EXPECT_EQ(ShownInput(), 0);
    EXPECT_EQ(InputPositions().front(), 0);
    EXPECT_EQ(dialog->InputMode(), 0);
}

TEST_F(OperationDlgTest, SingleModePowerSendsOnlyWhatChangesTheState) {
    AddMonitors(2);
    monitors[0].sim->set("POWR", 0);
    monitors[0].sim->set("INPS", 1);
    OpenDialog();
    Choose(1);
    ASSERT_FALSE(dialog->IsPowered());
    hub.clearLog();

    Click(Dlg::kOffId); // shown off already
    EXPECT_TRUE(Received(0).empty());

    Click(Dlg::kOnId);
    EXPECT_EQ(Received(0), ThenControlReads({"POWR0001", "INPS????"})) << "power on, then the input it comes up with";
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(monitors[0].sim->get("POWR"), 1);
    EXPECT_TRUE(dialog->IsPowered());
    EXPECT_TRUE(Pushed(Dlg::kOnId));
    EXPECT_EQ(ShownInput(), kDigitalPc);
    EXPECT_TRUE(Enabled(Dlg::kInputListId));

    hub.clearLog();
    Click(Dlg::kOnId); // shown on already
    EXPECT_TRUE(Received(0).empty());

    Click(Dlg::kOffId);
    EXPECT_EQ(Received(0), (Strings{"POWR0000"})) << "switching off never sends an input";
    EXPECT_FALSE(dialog->IsPowered());
    EXPECT_TRUE(Pushed(Dlg::kOffId));
    EXPECT_EQ(dialog->Tabs().TabSet(), COperationTabCtrl::kTabSetMessage);
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(OperationDlgTest, AFailedPowerOnKeepsTheStateShown) {
    AddMonitors(1);
    monitors[0].sim->set("POWR", 0);
    OpenDialog();
    Choose(1);
    hub.clearLog();
    sim::FaultRule refuse;
    refuse.code = "POWR";
    refuse.dir = "set";
    refuse.fault = "err";
    refuse.count = -1;
    monitors[0].sim->addFault(refuse);
    boxes.Answer(dispatchtest::Choice::Abort);
    Click(Dlg::kOnId);
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_FALSE(dialog->IsPowered());
    EXPECT_TRUE(Pushed(Dlg::kOffId));
    EXPECT_EQ(dialog->Tabs().TabSet(), COperationTabCtrl::kTabSetMessage);
}

TEST_F(OperationDlgTest, SingleModeInputChangeSendsTheInputToTheCaretMonitorOnly) {
    AddMonitors(2);
    for (SimMonitor& monitor : monitors) {
        monitor.sim->set("POWR", 1);
        monitor.sim->set("INPS", 1);
    }
    OpenDialog();
    Choose(1);
    hub.clearLog();
    const std::vector<int> positions = InputPositions();
    ASSERT_GE(positions.size(), 2u);
    const int other = positions[1] == kDigitalPc ? positions[0] : positions[1];

    ChooseInput(other);
    const Strings lines = Received(0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "MWIN????") << "asked first whether a PIP window is on";
    const auto inputSet = std::find_if(lines.begin(), lines.end(),
                                       [](const std::string& line) { return line.rfind("INPS", 0) == 0 && line != "INPS????"; });
    EXPECT_NE(inputSet, lines.end()) << "the new input was sent";
    EXPECT_NE(monitors[0].sim->get("INPS"), 1);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(dialog->InputMode(), other);
    EXPECT_EQ(ShownInput(), other);

    // The same input again sends nothing.
    hub.clearLog();
    ChooseInput(other);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(OperationDlgTest, MultiModePowerAndInputGoToEveryTickedMonitor) {
    AddMonitors(3);
    OpenDialog();
    Click(Dlg::kMultiModeId);
    ASSERT_TRUE(dialog->IsMultiMode());
    EXPECT_TRUE(Tree().IsCheckMode());
    EXPECT_FALSE(Pushed(Dlg::kOnId));
    EXPECT_FALSE(Pushed(Dlg::kOffId));
    EXPECT_TRUE(ui::FindControlWidget(dialog, Dlg::kSendAllId)->isVisible());
    Choose(1);
    Choose(3);
    EXPECT_TRUE(hub.received(*monitors[0].sim).empty()) << "ticking reads nothing";

    Click(Dlg::kOnId);
    EXPECT_EQ(Received(0), (Strings{"POWR0001"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), (Strings{"POWR0001"}));
    EXPECT_TRUE(dialog->IsPowered());

    hub.clearLog();
    ChooseInput(kDigitalPc);
    for (int i : {0, 2}) {
        const Strings lines = Received(i);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), "INPS0001") << i;
        EXPECT_EQ(monitors[static_cast<size_t>(i)].sim->get("INPS"), 1);
    }
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(dialog->InputMode(), kDigitalPc);
    EXPECT_EQ(dialog->Tabs().GetItemText(0), "CONTROL");

    hub.clearLog();
    Click(Dlg::kOffId);
    EXPECT_EQ(Received(0), (Strings{"POWR0000"}));
    EXPECT_EQ(Received(2), (Strings{"POWR0000"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(OperationDlgTest, NothingSelectedAsksForAMonitor) {
    AddMonitors(2);
    OpenDialog();
    Click(Dlg::kMultiModeId);
    EXPECT_FALSE(Enabled(Dlg::kOnId)) << "power needs a selection";
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    dialog->OnPowerOn();
    dialog->OnReceiveAll();
    EXPECT_EQ(MessageIds(), (std::vector<int>{kIdsSelectMonitor, kIdsSelectMonitor}));
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(OperationDlgTest, MultiModeRefusesToMoveTheCaret) {
    AddMonitors(2);
    OpenDialog();
    Choose(1);
    HTREEITEM caret = Tree().GetCaretItem();
    Click(Dlg::kMultiModeId);
    ASSERT_TRUE(Tree().IsCheckMode());
    caret = Tree().GetCaretItem();
    EXPECT_FALSE(dialog->CanChangeSelection());

    // A click on the other monitor's label (not its check box) leaves the caret where it is.
    HTREEITEM second = Tree().FindItemByNumber(2, false);
    const QRect label = Tree().visualItemRect(second);
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, QPoint(label.right() - 4, label.center().y()));
    EXPECT_EQ(Tree().GetCaretItem(), caret);
    EXPECT_TRUE(Received(1).empty());

    // Back in single mode the same click moves it and reads the monitor.
    Click(Dlg::kSingleModeId);
    hub.clearLog();
    const QRect again = Tree().visualItemRect(Tree().FindItemByNumber(2, false));
    QTest::mouseClick(Tree().viewport(), Qt::LeftButton, {}, QPoint(again.right() - 4, again.center().y()));
    EXPECT_EQ(Tree().GetItemData(Tree().GetCaretItem())->number, 2);
    EXPECT_EQ(Received(1), ThenControlReads({"POWR????", "INPS????"}));
}

TEST_F(OperationDlgTest, MixedModelsDisableTheFileButtonsAndShowTheMessageTab) {
    AddMonitorModels({"QVR-5501", "QVR-3101"});
    OpenDialog();
    Click(Dlg::kMultiModeId);
    Choose(1);
    EXPECT_TRUE(Enabled(Dlg::kSaveFileId));
    EXPECT_TRUE(Enabled(Dlg::kSendAllId));
    Choose(2);
    for (int id : {Dlg::kSaveFileId, Dlg::kLoadFileId, Dlg::kSendAllId, Dlg::kReceiveAllId})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Dlg::kOnId));
    EXPECT_TRUE(Enabled(Dlg::kInputListId));
    EXPECT_EQ(dialog->Tabs().TabSet(), COperationTabCtrl::kTabSetMessage);
}

// Its first video input (no PC input, so the C.M.S. values take part).
int FirstVideoInput(const char* modelName) {
    const CModelCode model(modelName, 0);
    std::vector<int> positions(static_cast<size_t>(model.GetInputList(nullptr)));
    model.GetInputList(positions.data());
    for (int position : positions) {
        if (GetPcInputName(position) == nullptr)
            return position;
    }
    return 0;
}
bool Has(const Strings& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(OperationDlgTest, SendAllSendsThePagesValuesToEveryTickedMonitor) {
    AddWallModelMonitors(3);
    const int video = FirstVideoInput(kWallModel);
    ASSERT_NE(video, 0);
    OpenDialog();
    Click(Dlg::kMultiModeId);
    Choose(1);
    Choose(2);
    Click(Dlg::kOnId);
    ChooseInput(video);
    dialog->Settings().audio.AUTR = 4;
    dialog->Settings().cmsSaturation.cyan = -3;
    dialog->Settings().BCLM = 1;
    dialog->Settings().BCLB = 20;
    hub.clearLog();

    Click(Dlg::kSendAllId);
    for (int i : {0, 1}) {
        const Strings lines = Received(i);
        SCOPED_TRACE(i);
        EXPECT_TRUE(Has(lines, "AUTR0004")) << "the AUDIO page's values";
        EXPECT_TRUE(Has(lines, "CMSC-003")) << "the C.M.S. values of a video input";
        ASSERT_GE(lines.size(), 2u);
        EXPECT_EQ(Strings(lines.end() - 2, lines.end()), (Strings{"BCLM0001", "BCLB0020"}));
        EXPECT_EQ(monitors[static_cast<size_t>(i)].sim->get("AUTR"), 4);
    }
    EXPECT_TRUE(Received(2).empty());
    EXPECT_TRUE(prompts_.Calls().empty());

    // A PC input leaves the C.M.S. values out (the new input also resets the record to its defaults).
    ChooseInput(1);
    ASSERT_EQ(dialog->InputMode(), 1);
    dialog->Settings().cmsSaturation.cyan = -3;
    hub.clearLog();
    Click(Dlg::kSendAllId);
    const Strings lines = Received(0);
    EXPECT_FALSE(
        std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("CM"); }));
    EXPECT_TRUE(Has(lines, "BCLM0000"));
}

TEST_F(OperationDlgTest, ReceiveAllReadsTheChosenMonitorAndMarksEveryPageRead) {
    AddWallModelMonitors(2);
    const int video = FirstVideoInput(kWallModel);
    int variant = 0;
    const int inps = CModelCode(kWallModel, 0).InputIndexToInpsValue(video, &variant);
    for (SimMonitor& monitor : monitors) {
        monitor.sim->set("POWR", 1);
        monitor.sim->set("INPS", inps);
        monitor.sim->set("SLDS", variant);
    }
    monitors[1].sim->set("AUTR", -3);
    monitors[1].sim->set("BCLB", 17);
    OpenDialog();
    Click(Dlg::kMultiModeId);
    Choose(1);
    Choose(2);
    hub.clearLog();

    ChooserScript chooser(1);
    Click(Dlg::kReceiveAllId);
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    const Strings lines = Received(1);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(Strings(lines.begin(), lines.begin() + 3), (Strings{"POWR????", "INPS????", "SLDS????"}));
    EXPECT_TRUE(Has(lines, "AUTR????"));
    EXPECT_TRUE(Has(lines, "CMHR????"));
    EXPECT_EQ(lines.back(), "BCLB????");
    EXPECT_EQ(dialog->InputMode(), video);
    EXPECT_EQ(ShownInput(), video);
    EXPECT_EQ(dialog->Settings().audio.AUTR, -3);
    EXPECT_EQ(dialog->Settings().BCLB, 17);
    EXPECT_EQ(dialog->Settings().screen.received, 1) << "marked read although no SCREEN record is read";
    EXPECT_EQ(dialog->Settings().audio.received, 1);
}

// A position of the model whose terminal or D-SUB select differs from a monitor with every select at 0
// (positions 7 and 9 follow the monitor's current D-SUB select), with that select command; 0 when none.
int PositionWithSelect(const char* modelName, std::string* select) {
    const CModelCode model(modelName, 0);
    std::vector<int> positions(static_cast<size_t>(model.GetInputList(nullptr)));
    model.GetInputList(positions.data());
    for (int position : positions) {
        std::string terminal;
        std::string slot;
        if (position == 7 || position == 9 || !model.GetInputSelectCommands(position, &terminal, &slot))
            continue;
        if (!slot.empty() && slot != "SLDS0000" && model.IsCommandSupported(slot.c_str(), nullptr)) {
            *select = slot;
            return position;
        }
        if (!terminal.empty() && terminal.substr(4) != "0000") {
            *select = terminal;
            return position;
        }
    }
    return 0;
}

TEST_F(OperationDlgTest, AnInputChangeUnderAPipWindowAsksFirst) {
    AddWallModelMonitors(1);
    std::string select;
    const int position = PositionWithSelect(kWallModel, &select);
    ASSERT_NE(position, 0);
    monitors[0].sim->set("POWR", 1);
    monitors[0].sim->set("INPS", CModelCode(kWallModel, 0).InputIndexToInpsValue(1, nullptr));
    for (const char* code : {"SLDS", "HDSL", "DVSL", "BNSL"})
        monitors[0].sim->set(code, 0);
    monitors[0].sim->set("MWIN", 1);
    OpenDialog();
    Choose(1);
    ASSERT_EQ(dialog->InputMode(), 1);
    const int before = monitors[0].sim->get("INPS");

    // No: only the state is read, the input stays and the list shows it again.
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDNO);
    ChooseInput(position);
    EXPECT_EQ(MessageIds(), (std::vector<int>{471}));
    for (const std::string& line : Received(0))
        EXPECT_EQ(line.substr(4), "????") << line;
    EXPECT_EQ(monitors[0].sim->get("INPS"), before);
    EXPECT_EQ(dialog->InputMode(), 1);
    EXPECT_EQ(ShownInput(), 1);

    // Yes: the window goes, then the select and the input.
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDYES);
    ChooseInput(position);
    const Strings sets = SetsReceived(0);
    ASSERT_GE(sets.size(), 3u);
    EXPECT_EQ(sets[0], "MWIN0000");
    EXPECT_EQ(sets[1], select);
    EXPECT_EQ(sets.back().substr(0, 4), "INPS");
    EXPECT_EQ(monitors[0].sim->get("MWIN"), 0);
    EXPECT_EQ(dialog->InputMode(), position);
}

// A model of its own data whose AV HDMI input names an HDMI terminal of a later family, one its own family has no
// command for: choosing that input sends the input alone, so the monitor (which refuses the terminal command) raises
// no error box, and a PIP window on the monitor is no reason to ask first, since no terminal is switched.
TEST_F(OperationDlgTest, AnInputWhoseTerminalTheModelCannotSwitchGoesOutAlone) {
    const std::string data = folder_.File("models.dat");
    std::ofstream(data, std::ios::binary) << "[InputCodes]\n0=DVI,digital\n4=HDMI,digital\n262=-,digital\n"
                                             "[Model TST-4402]\nFamily=4\nNumber=2\nInputs=0:1 4:10 262:9\n"
                                             "SubInputs=0:262 4:262 262:0,4\nTerminals=4:HDMI/0 262:HDMI/1\n";
    ASSERT_EQ(QDR_SetDataFile(data.c_str()), 1);
    struct ShippedDataAfter {
        ~ShippedDataAfter() { QDR_SetDataFile(nullptr); }
    } shippedDataAfter;
    constexpr int kAvHdmi = 6;
    std::string terminal;
    ASSERT_TRUE(CModelCode("TST-4402", 0).GetInputSelectCommands(kAvHdmi, &terminal, nullptr));
    ASSERT_EQ(terminal, "HDSL0001") << "the data names the terminal";
    ASSERT_FALSE(CModelCode("TST-4402", 0).IsCommandSupported(terminal.c_str(), nullptr));

    AddLanMonitors(1, "TST-4402", {});
    sim::Monitor& monitor = *monitors[0].sim;
    monitor.set("POWR", 1);
    monitor.set("INPS", 1);
    sim::FaultRule noTerminal;
    noTerminal.code = "HDSL";
    noTerminal.fault = "err";
    noTerminal.count = -1;
    monitor.addFault(noTerminal);
    OpenDialog();
    Choose(1);
    ASSERT_EQ(dialog->InputMode(), 1);

    for (const int window : {0, 1}) {
        SCOPED_TRACE(window ? "PIP window on" : "no PIP window");
        monitor.set("MWIN", window);
        hub.clearLog();
        ChooseInput(kAvHdmi);
        EXPECT_EQ(SetsReceived(0), Strings{"INPS0009"});
        EXPECT_EQ(monitor.get("INPS"), 9);
        EXPECT_EQ(monitor.get("MWIN"), window);
        EXPECT_EQ(dialog->InputMode(), kAvHdmi);
        EXPECT_EQ(ShownInput(), kAvHdmi);
        EXPECT_TRUE(prompts_.Calls().empty()) << "nothing asked";
        EXPECT_TRUE(boxes.Seen().empty()) << "no error box";
        // Back to the DVI input, which has no terminal to switch.
        monitor.set("MWIN", 0);
        ChooseInput(1);
        ASSERT_EQ(monitor.get("INPS"), 1);
    }
}

// A tab whose read was aborted is not offered as the monitor's: its controls stay disabled but for its Receive,
// so a click on TREBLE's arrow sends nothing; once read, the same click steps from the monitor's value.
TEST_F(OperationDlgTest, ATabWhoseReadFailedOffersNoValueUntilItIsRead) {
    AddLanMonitors(1, "QVR-5501", {});
    sim::Monitor& monitor = *monitors[0].sim;
    monitor.set("POWR", 1);
    monitor.set("INPS", CModelCode("QVR-5501", 0).InputIndexToInpsValue(kDigitalPc, nullptr));
    monitor.set("AUTR", 2);
    monitor.set("AUBS", -1);
    monitor.set("AUBL", 3);
    OpenDialog();
    Choose(1);
    COperationTabCtrl& tabs = dialog->Tabs();
    CAudioOperation& audio = tabs.AudioPage();
    int audioTab = -1;
    for (int i = 0; i < tabs.GetItemCount(); ++i)
        if (tabs.GetItemText(i) == "AUDIO")
            audioTab = i;
    ASSERT_GE(audioTab, 0);
    QTabBar* bar = tabs.TabBar();
    const QList<QToolButton*> arrows =
        ui::FindControlWidget(&audio, CAudioOperation::kTrebleSpinId)->findChildren<QToolButton*>();
    ASSERT_EQ(arrows.size(), 2);
    QWidget* up = arrows[0];
    QWidget* receive = ui::FindControlWidget(&audio, CAudioOperation::kReceiveId);
    const auto treble = [&] { return ui::FindControl<QLineEdit>(&audio, CAudioOperation::kTrebleEditId)->text(); };

    // The AUDIO tab's read is aborted at its treble.
    sim::FaultRule refused = RefuseSets("AUTR");
    refused.dir = "query";
    monitor.addFault(refused);
    boxes.Answer(dispatchtest::Choice::Abort);
    pointer::Press(bar, bar->tabRect(audioTab).center());
    pointer::Release(bar, bar->tabRect(audioTab).center());
    ASSERT_TRUE(pointer::PointerFree());
    ASSERT_EQ(tabs.CurrentPage(), &audio);
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_TRUE(audio.NeedsReceive());
    EXPECT_FALSE(up->isEnabled());
    EXPECT_FALSE(ui::FindControlWidget(&audio, CAudioOperation::kTrebleSliderId)->isEnabled());
    EXPECT_TRUE(receive->isEnabled()) << "the page can be read again";

    // The arrow is clicked: nothing reaches the monitor.
    hub.clearLog();
    pointer::Click(up);
    EXPECT_TRUE(pointer::PointerFree());
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(monitor.get("AUTR"), 2);

    // Receive reads the page; the arrow now steps from the monitor's 2.
    hub.clearFaults();
    pointer::Click(receive);
    EXPECT_TRUE(pointer::PointerFree());
    EXPECT_FALSE(audio.NeedsReceive());
    EXPECT_TRUE(up->isEnabled());
    EXPECT_EQ(treble(), "2");
    hub.clearLog();
    pointer::Click(up);
    EXPECT_TRUE(pointer::PointerFree());
    EXPECT_EQ(SetsReceived(0), Strings{"AUTR0003"});
    EXPECT_EQ(monitor.get("AUTR"), 3);
    EXPECT_EQ(dialog->Settings().audio.AUTR, 3);
    EXPECT_EQ(treble(), "3");
    // What the page shows is what the monitor holds.
    EXPECT_EQ(dialog->Settings().audio.AUBS, monitor.get("AUBS"));
    EXPECT_EQ(dialog->Settings().audio.AUBL, monitor.get("AUBL"));
}

// ---- The preview ----

TEST_F(OperationDlgTest, ThePreviewShowsTheCaretsWallAndPicksAMonitorByItsCell) {
    // Hall (group 1, a 3 x 2 wall) holds the wall group 2 with monitors [001] in cell 0 and [002] in cell 4;
    // [003] is on no wall.
    WriteGroups(2, {GroupRow(1, "Hall", 0, 0, 2, 3), GroupRow(2, "Multi Group-001", 1)});
    AddLanMonitors(3, "QVR-5501", {}, [](int i, TOLVEX_PANEL_DATA& record) {
        if (i == 3)
            return;
        record.parentGroup = 2;
        record.wallAssigned = 1;
        record.wallNo = 1;
        record.wallCell = i == 1 ? 0 : 4;
    });
    OpenDialog();
    EXPECT_FALSE(dialog->Preview().isVisible()) << "no wall shown yet";

    Choose(2);
    ASSERT_TRUE(dialog->Preview().isVisible());
    int rows = 0;
    int columns = 0;
    dialog->Preview().GetGridSize(&rows, &columns);
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    int number = 0;
    EXPECT_TRUE(dialog->Preview().GetCellMonitor(0, &number));
    EXPECT_EQ(number, 1);
    EXPECT_TRUE(dialog->Preview().GetCellMonitor(4, &number));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(dialog->Preview().GetCurrentCell(), 4) << "the caret monitor's cell";
    EXPECT_EQ(Tree().height(), 150);

    // A click on cell 0 makes its monitor the caret, which reads it.
    hub.clearLog();
    QWidget* cell = dialog->Preview().Cell(0);
    QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
    EXPECT_EQ(Tree().GetItemData(Tree().GetCaretItem())->number, 1);
    EXPECT_EQ(dialog->Preview().GetCurrentCell(), 0);
    EXPECT_EQ(Received(0), ThenControlReads({"POWR????", "INPS????"}));

    // A monitor on no wall: no cell is current.
    Choose(3);
    EXPECT_EQ(dialog->Preview().GetCurrentCell(), -1);
}

// The main window of the fixture's data folder, logged on as an Administrator.
class LoggedOnWindow : public CStellwardenDlg {
public:
    using CStellwardenDlg::CStellwardenDlg;
    using CStellwardenDlg::OnInitDialog;

protected:
    int RunLogOn() override { return 1; }
};

// A page of the main window with a wall preview: its page button, its preview and its monitor tree.
struct PreviewPage {
    const char* name;
    int button;
    CEnlargeFrame& (*preview)(const CStellwardenDlg&);
    CPanelTreeCtrl& (*tree)(const CStellwardenDlg&);
    // The preview follows the caret to the root when the page reads its tree again, and so shows the root's wall
    // (none here) until a monitor of a wall is chosen; the other pages keep showing the wall they showed.
    bool rootCaretAfterRefresh = false;
};

const PreviewPage kPreviewPages[] = {
    {"Operation", CStellwardenDlg::IDC_OPERATION,
     [](const CStellwardenDlg& w) -> CEnlargeFrame& { return w.OperationPage().Preview(); },
     [](const CStellwardenDlg& w) -> CPanelTreeCtrl& { return w.OperationPage().Tree(); }},
    {"Calibration", CStellwardenDlg::IDC_CALIBRATION,
     [](const CStellwardenDlg& w) -> CEnlargeFrame& { return w.CalibrationPage().Preview(); },
     [](const CStellwardenDlg& w) -> CPanelTreeCtrl& { return w.CalibrationPage().Tree(); }, true},
    {"AdjustColor", CStellwardenDlg::IDC_ADJUST_COLOR,
     [](const CStellwardenDlg& w) -> CEnlargeFrame& { return w.AdjustColorPage().Preview(); },
     [](const CStellwardenDlg& w) -> CPanelTreeCtrl& { return w.AdjustColorPage().Tree(); }},
};

void PrintTo(const PreviewPage& page, std::ostream* out) {
    *out << page.name;
}

// A page with a preview inside the main window, switched to other pages and back as the operator does, with the
// preview's cells checked against the wall: each cell shows the monitor that stands at its place in the wall, and
// a click on it selects that monitor.
class PreviewWindowTest : public OperationDlgTest, public testing::WithParamInterface<PreviewPage> {
protected:
    void TearDown() override {
        window.reset();
        OperationDlgTest::TearDown();
    }
    void OpenWindow() {
        window = std::make_unique<LoggedOnWindow>(*app_);
        ASSERT_TRUE(window->OnInitDialog());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ASSERT_EQ(window->CurrentPage(), &window->OperationPage());
        dialog = &window->OperationPage();
    }
    void ClickPageButton(int id) {
        pointer::Click(ui::FindControlWidget(window.get(), id));
        ASSERT_TRUE(pointer::PointerFree());
    }
    // A click on a page button that shows another page.
    void SwitchPage(int id) {
        const QWidget* before = window->CurrentPage();
        ClickPageButton(id);
        ASSERT_NE(window->CurrentPage(), before) << "page button " << id;
    }
    // The wall Hall holds: columns x rows, each cell i holding monitor [i + 1].
    void WriteWall(bool portrait) {
        WriteGroups(2, {GroupRow(1, "Hall", 0, portrait ? 1 : 0, kRows, kColumns), GroupRow(2, "Multi Group-001", 1)});
    }
    // The stored wall cell of each monitor number.
    std::map<int, int> StoredCells() {
        std::map<int, int> cells;
        for (const TOLVEX_PANEL_DATA& panel : StoredPanels())
            cells[panel.number] = panel.wallCell;
        return cells;
    }
    // The wall cell that stands at column x and row y of the picture: row by row from the top left, or in portrait
    // column by column from the right-most column, top to bottom.
    static int WallCellAt(int x, int y, bool portrait) {
        return portrait ? (kColumns - 1 - x) * kRows + y : y * kColumns + x;
    }
    // The operator chooses monitor [005] in the page's tree.
    void ChooseInPageTree() {
        CPanelTreeCtrl& tree = GetParam().tree(*window);
        HTREEITEM item = tree.FindItemByNumber(5, false);
        ASSERT_NE(item, nullptr);
        tree.SelectItemByData(tree.GetItemData(item));
    }
    // Shows the page under test again; a page whose caret went to the root shows no wall until [005] is chosen.
    void ComeBack(const std::string& from) {
        SwitchPage(GetParam().button);
        if (GetParam().rootCaretAfterRefresh) {
            EXPECT_FALSE(GetParam().preview(*window).isVisible()) << "back from " << from;
            ChooseInPageTree();
        }
    }
    // Checks the page's preview against the wall, then clicks the cell at the top right of the picture through the
    // window; that monitor must become the caret of the page's tree.
    void ExpectPreviewIsTheWall(bool portrait, const std::string& when) {
        SCOPED_TRACE(std::string(GetParam().name) + " page, " + when);
        CEnlargeFrame& preview = GetParam().preview(*window);
        ASSERT_TRUE(preview.isVisible());
        int rows = 0;
        int columns = 0;
        preview.GetGridSize(&rows, &columns);
        ASSERT_EQ(columns, kColumns);
        ASSERT_EQ(rows, kRows);
        EXPECT_EQ(preview.IsPortrait(), portrait);
        // The cells' places in the picture, as columns and rows of their positions.
        std::set<int> xs;
        std::set<int> ys;
        for (int i = 0; i < kColumns * kRows; ++i) {
            xs.insert(preview.Cell(i)->pos().x());
            ys.insert(preview.Cell(i)->pos().y());
        }
        ASSERT_EQ(xs.size(), static_cast<size_t>(kColumns));
        ASSERT_EQ(ys.size(), static_cast<size_t>(kRows));
        std::map<int, int> numberAtCell;
        for (const auto& [number, cell] : StoredCells())
            numberAtCell[cell] = number;
        QWidget* topRight = nullptr;
        int topRightNumber = 0;
        for (int i = 0; i < kColumns * kRows; ++i) {
            QWidget* cell = preview.Cell(i);
            const int x = static_cast<int>(std::distance(xs.begin(), xs.find(cell->pos().x())));
            const int y = static_cast<int>(std::distance(ys.begin(), ys.find(cell->pos().y())));
            int shown = 0;
            EXPECT_TRUE(preview.GetCellMonitor(i, &shown)) << "cell " << i;
            EXPECT_EQ(shown, numberAtCell[WallCellAt(x, y, portrait)]) << "at column " << x << ", row " << y;
            if (x == kColumns - 1 && y == 0) {
                topRight = cell;
                topRightNumber = numberAtCell[WallCellAt(x, y, portrait)];
            }
        }
        ASSERT_NE(topRight, nullptr);
        pointer::Click(topRight);
        EXPECT_TRUE(pointer::PointerFree());
        const PANEL_DATA* caret = GetParam().tree(*window).GetCaretItemData();
        ASSERT_NE(caret, nullptr);
        EXPECT_EQ(caret->number, topRightNumber);
    }

    static constexpr int kColumns = 3;
    static constexpr int kRows = 2;
    std::unique_ptr<LoggedOnWindow> window;
};

TEST_P(PreviewWindowTest, ThePreviewIsTheWallItShowsAfterPageSwitchesRegistrationAndPortraitChanges) {
    const PreviewPage& page = GetParam();
    // Hall, a 3 x 2 wall beside the root's default 2 x 2, holds [001] to [006] in cells 0 to 5.
    WriteWall(false);
    AddLanMonitors(kColumns * kRows, "QVR-5501", {}, [](int i, TOLVEX_PANEL_DATA& record) {
        record.parentGroup = 2;
        record.wallAssigned = 1;
        record.wallNo = 1;
        record.wallCell = i - 1;
        std::snprintf(record.serialNo, sizeof record.serialNo, "SN%03d", i);
    });
    // The calibration page knows the model; the colour adjustment page finds the white balance at USER already.
    std::ofstream(programFolder_ + "/display.ini", std::ios::binary)
        << "[ModelSection]\r\nMODELNUM=1\r\n[Model1]\r\nMODELNAME=QVR-5501\r\nCALIBTYPE=0\r\n";
    for (SimMonitor& monitor : monitors)
        monitor.sim->set("CTMP", 99);
    settings_.Calibration = 1; // the installation shows the calibration page
    OpenWindow();
    if (page.button != CStellwardenDlg::IDC_OPERATION)
        SwitchPage(page.button);
    ChooseInPageTree();
    ExpectPreviewIsTheWall(false, "first selection");

    for (const int other : {CStellwardenDlg::IDC_VIDEO_WALL, CStellwardenDlg::IDC_PIP, CStellwardenDlg::IDC_OPERATION,
                            CStellwardenDlg::IDC_CALIBRATION, CStellwardenDlg::IDC_ADJUST_COLOR}) {
        if (other == page.button)
            continue;
        SwitchPage(other);
        ComeBack("page " + std::to_string(other));
        ExpectPreviewIsTheWall(false, "back from page " + std::to_string(other));
    }

    // The registration changes meanwhile (the monitors stand in other cells); the window refreshes its pages when
    // the registration dialog closes.
    std::vector<TOLVEX_PANEL_DATA> moved = StoredPanels();
    for (TOLVEX_PANEL_DATA& panel : moved)
        panel.wallCell = (panel.wallCell + 2) % (kColumns * kRows);
    WritePanels(moved);
    dispatchtest::WhenReady cancel([] { return QApplication::activeModalWidget() != nullptr; },
                                   [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
    ClickPageButton(CStellwardenDlg::IDC_MONITOR_CONTROL);
    ASSERT_TRUE(cancel.Ran());
    if (page.rootCaretAfterRefresh)
        ChooseInPageTree();
    ExpectPreviewIsTheWall(false, "after the registration changed");

    // The wall is turned to portrait.
    WriteWall(true);
    SwitchPage(CStellwardenDlg::IDC_VIDEO_WALL);
    ComeBack("the video wall page");
    ExpectPreviewIsTheWall(true, "after the wall turned to portrait");
}

INSTANTIATE_TEST_SUITE_P(EveryPageWithAPreview, PreviewWindowTest, testing::ValuesIn(kPreviewPages),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperationDlgTest, ReceiveAllChooserCancelledReadsNothing) {
    AddMonitors(2);
    OpenDialog();
    Click(Dlg::kMultiModeId);
    Choose(1);
    Choose(2);
    hub.clearLog();
    ChooserScript chooser(-1);
    Click(Dlg::kReceiveAllId);
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(1).empty());
}

// ---- A serial chain ----

class OperationDlgChainTest : public OperationDlgTest {
protected:
    // The chain's lines ("+2,1,0,POWR,0001,XX") as command and value ("POWR0001").
    Strings Lines(int monitorIndex) const {
        Strings lines;
        for (const std::string& line : Received(monitorIndex)) {
            std::vector<std::string> fields;
            std::stringstream split(line);
            for (std::string field; std::getline(split, field, ',');)
                fields.push_back(field);
            lines.push_back(fields.size() >= 5 ? fields[3] + fields[4] : line);
        }
        return lines;
    }
    static constexpr int kComPort = 5;
    // Monitors [001], [002], ... with IDs 1, 2, ... on one simulated COM port.
    void AddChain(int count) {
        sim::Endpoint& chain = hub.addSerial("COM" + std::to_string(kComPort), env.ComFolder());
        std::vector<TOLVEX_PANEL_DATA> records;
        for (int i = 1; i <= count; ++i) {
            monitors.push_back({i, &hub.addMonitor(chain, {}, i)});
            TOLVEX_PANEL_DATA record = Monitor(i, ("[00" + std::to_string(i) + "] Chain").c_str(), 0, "QVR-5501");
            record.interfaceType = 0;
            record.comPort = kComPort;
            record.monitorId = i;
            record.baudRate = 9600;
            records.push_back(record);
        }
        WritePanels(records);
    }
};

TEST_F(OperationDlgChainTest, PowerAndInputGoToEachMonitorOfTheChainByItsId) {
    AddChain(3);
    OpenDialog();
    Click(Dlg::kMultiModeId);
    Choose(2);
    Choose(3);
    Click(Dlg::kOnId);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(Lines(1), (Strings{"POWR0001"}));
    EXPECT_EQ(Lines(2), (Strings{"POWR0001"}));

    hub.clearLog();
    ChooseInput(kDigitalPc);
    EXPECT_EQ(monitors[1].sim->get("INPS"), 1);
    EXPECT_EQ(monitors[2].sim->get("INPS"), 1);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(prompts_.Calls().empty());

    // Single mode on one of the chain: its power state and input are read.
    Click(Dlg::kSingleModeId);
    hub.clearLog();
    Choose(3);
    EXPECT_EQ(Lines(2), ThenControlReads({"POWR????", "INPS????"}));
    EXPECT_EQ(dialog->InputMode(), kDigitalPc);
}

} // namespace
