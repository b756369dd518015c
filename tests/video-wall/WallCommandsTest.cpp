// The video wall page's commands offscreen against simulated monitors on loopback, through the real batch
// sender, dispatcher and link libraries: Send of a plain wall and of an executed block with the lines each
// monitor received, the checks that stop a Send (which then leaves the layout unsent and the snapshots in
// place), clearing a monitor that left the wall, the position shift of a block cell, the ID indication and the
// input mode combo.
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/layout/CEnlargeChildWnd.h"
#include "Stellwarden/layout/CEnlargeDlg.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/WallInputMode.h"
#include "Stellwarden/layout/WallSend.h"
#include "outside/Quadrelle/Quadrelle.h"
#include "platform/clock.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tests/support/WindowPointer.h"
#include "tests/tree/TreeTestSupport.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

constexpr int kLan = 1;

// The wall records of a 3917-type monitor in a 2 x 2 landscape wall with bezels of 50, by cell; the edge
// switches follow the cell's row and column.
Strings PlainRecords(int cell) {
    const int row = cell / 2;
    const int column = cell % 2;
    return {"STDR0000",
            "ENLG0000",
            "BZCO0001",
            "BZWT0050",
            "BZWB0050",
            "BZWL0050",
            "BZWR0050",
            row != 0 ? "BZCT0001" : "BZCT0000",
            row != 1 ? "BZCB0001" : "BZCB0000",
            column != 1 ? "BZCR0001" : "BZCR0000",
            column != 0 ? "BZCL0001" : "BZCL0000"};
}

// The same for the cells of an executed 2 x 2 block over the whole wall.
Strings BlockRecords(int cell) {
    return {"STDR0000", "ENLG0001", "EMHV0022", "EPOS000" + std::to_string(cell),
            "EPSH0000", "EPSV0000", "BZCO0001", "BZWT0050",
            "BZWB0050", "BZWL0050", "BZWR0050", "BZCT0000",
            "BZCB0000", "BZCR0000", "BZCL0000"};
}

Strings Join(Strings a, const Strings& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class WallCommandsTest : public TreeTest {
protected:
    void SetUp() override {
        TreeTest::SetUp();
        env_.WriteIni();
        theAppSettings = ST_APP_SETTINGS{};
        WriteGroups(1, {GroupRow(kLan, "LAN", 0)});
    }

    void TearDown() override {
        page_.reset();
        host_.reset();
        theAppSettings = ST_APP_SETTINGS{};
        TreeTest::TearDown();
    }

    // LAN monitors [001] .. on their own loopback addresses in group LAN, one per model name.
    void AddMonitors(const std::vector<std::string>& models, const std::vector<std::string>& names = {}) {
        std::vector<TOLVEX_PANEL_DATA> records;
        for (size_t i = 0; i < models.size(); ++i) {
            const std::string address = "127.0.43." + std::to_string(i + 1);
            sim::Endpoint& endpoint = hub_.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            sim::Profile profile;
            profile.model = models[i];
            sims_.push_back(&hub_.addMonitor(endpoint, profile));
            const std::string name = i < names.size() ? names[i] : "[00" + std::to_string(i + 1) + "] Monitor";
            TOLVEX_PANEL_DATA record = Monitor(static_cast<int>(i + 1), name.c_str(), kLan, models[i].c_str());
            record.interfaceType = 1;
            record.ipAddress = dispatchtest::Ipv4(address);
            record.dataPort = endpoint.port();
            records.push_back(record);
        }
        WritePanels(records);
    }

    void OpenPage() {
        host_ = std::make_unique<QWidget>();
        host_->resize(900, 700);
        page_ = std::make_unique<CEnlargeDlg>();
        ASSERT_TRUE(page_->Create(host_.get()));
        page_->show();
        host_->show();
        host_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host_.get()));
    }

    QPushButton* Button(int id) const { return ui::FindControl<QPushButton>(page_.get(), id); }
    QLineEdit* Edit(int id) const { return ui::FindControl<QLineEdit>(page_.get(), id); }

    void Select(int number, bool group) {
        CPanelTreeCtrl& tree = *page_->Tree();
        tree.SelectItemByData(tree.GetItemData(tree.FindItemByNumber(number, group)));
    }

    // A tick toggled in the tree, as a click on the check box tells the page.
    void Tick(int number, bool on) {
        CPanelTreeCtrl& tree = *page_->Tree();
        HTREEITEM item = tree.FindItemByNumber(number, false);
        tree.SetCheck(item, on);
        page_->OnItemClick(item, true);
    }

    // Monitors 1-4 in cells 0-3 of a 2 x 2 wall in LAN.
    void BuildWall() {
        Select(kLan, true);
        for (int number = 1; number <= 4; ++number) {
            Select(number, false);
            ASSERT_TRUE(Button(CEnlargeDlg::kIdAssign)->isEnabled()) << number;
            Button(CEnlargeDlg::kIdAssign)->click();
        }
    }

    // Cells 0-3 marked and executed as one block.
    void ExecuteWholeBlock() {
        pointer::Drag(page_->Frame()->Cell(0), page_->Frame()->Cell(3));
        ASSERT_TRUE(page_->IsBlockMarked());
        Button(CEnlargeDlg::kIdExecuteEnlarge)->click();
    }

    Strings Received(size_t index) const { return hub_.received(*sims_[index]); }
    bool SnapshotsKept() const { return std::filesystem::exists(dataFolder_ + "/Panels.tmp"); }
    std::vector<int> AskedTexts() const {
        std::vector<int> ids;
        for (const ui::PromptCall& call : prompts_.Calls()) {
            ids.push_back(call.message.textId);
        }
        return ids;
    }

    zlvtest::Environment& env_ = zlvtest::Environment::Get();
    sim::Hub hub_;
    std::vector<sim::Monitor*> sims_;
    dispatchtest::ErrorBoxScript boxes_; // an unscripted communication error box fails the test
    std::unique_ptr<QWidget> host_;
    std::unique_ptr<CEnlargeDlg> page_;
};

TEST_F(WallCommandsTest, SendingAPlainWallGivesEachMonitorItsRecordsAndLetsTheEditsStand) {
    AddMonitors({"QVR-3917", "QVR-3917", "QVR-3917", "QVR-3917"});
    OpenPage();
    BuildWall();
    ASSERT_TRUE(SnapshotsKept());
    ASSERT_TRUE(Button(CEnlargeDlg::kIdSend)->isEnabled());
    hub_.clearLog();

    Button(CEnlargeDlg::kIdSend)->click();
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_EQ(PlainRecords(cell), Received(static_cast<size_t>(cell))) << "cell " << cell;
    }
    EXPECT_EQ(1, sims_[0]->get("BZCB"));
    EXPECT_EQ(1, sims_[3]->get("BZCL"));
    EXPECT_TRUE(page_->IsSent());
    EXPECT_FALSE(SnapshotsKept());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(WallCommandsTest, AnExecutedBlockIsCheckedBeforeItsRecordsGo) {
    AddMonitors({"QVR-3917", "QVR-3917", "QVR-3917", "QVR-3917"});
    // The second monitor shows a PIP window, which the operator cancels to go on.
    sims_[1]->set("MWIN", 2);
    OpenPage();
    BuildWall();
    ExecuteWholeBlock();
    hub_.clearLog();
    prompts_.AnswerMessage(ui::IDYES);

    Button(CEnlargeDlg::kIdSend)->click();
    const Strings inputs{"INPS????", "SLDS????"};
    const Strings checks{"POWR????", "MWIN????"};
    EXPECT_EQ(Join(Join(inputs, checks), BlockRecords(0)), Received(0));
    EXPECT_EQ(Join(Join(Join(inputs, checks), {"MWIN0000"}), BlockRecords(1)), Received(1));
    EXPECT_EQ(Join(Join(inputs, checks), BlockRecords(3)), Received(3));
    EXPECT_EQ(0, sims_[1]->get("MWIN"));
    EXPECT_EQ(22, sims_[2]->get("EMHV"));
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    ASSERT_EQ(1u, calls.size());
    const ui::PromptCall& asked = calls[0];
    EXPECT_EQ(7657, asked.message.textId);
    EXPECT_EQ(ui::MB_YESNOCANCEL, asked.Buttons());
    EXPECT_EQ(ui::MB_DEFBUTTON2, asked.DefaultButton());
    // The names fill the text in order: the monitor twice, then the next one.
    EXPECT_NE(std::string::npos, asked.message.text.find("setting of the monitor[002]?"));
    EXPECT_NE(std::string::npos, asked.message.text.find("next monitor[003]."));
    EXPECT_TRUE(page_->IsSent());
    EXPECT_FALSE(SnapshotsKept());
}

TEST_F(WallCommandsTest, AStoppedSendLeavesTheLayoutUnsentAndTheSnapshotsInPlace) {
    AddMonitors({"QVR-3917", "QVR-3917", "QVR-3917", "QVR-3917"});
    OpenPage();
    BuildWall();
    ExecuteWholeBlock();

    // A monitor on an AV input fails the input check: nothing but the input queries goes out.
    sims_[2]->set("INPS", 9);
    hub_.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    Button(CEnlargeDlg::kIdSend)->click();
    EXPECT_EQ((std::vector<int>{7660}), AskedTexts());
    EXPECT_NE(std::string::npos, prompts_.Calls()[0].message.text.find("input mode of monitor[003]."));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ((Strings{"INPS????", "SLDS????"}), Received(i)) << i;
    }
    EXPECT_FALSE(page_->IsSent());
    EXPECT_TRUE(SnapshotsKept());

    // The second monitor is in standby and the operator stops there: the first keeps what it received, the
    // rest get nothing.
    sims_[2]->set("INPS", 1);
    sims_[1]->setPower(false);
    hub_.clearLog();
    prompts_.AnswerMessage(ui::IDNO);
    Button(CEnlargeDlg::kIdSend)->click();
    EXPECT_EQ((std::vector<int>{7660, 7658}), AskedTexts());
    EXPECT_EQ(Join({"INPS????", "SLDS????", "POWR????", "MWIN????"}, BlockRecords(0)), Received(0));
    EXPECT_EQ((Strings{"INPS????", "SLDS????", "POWR????"}), Received(1));
    EXPECT_EQ((Strings{"INPS????", "SLDS????"}), Received(2));
    EXPECT_FALSE(page_->IsSent());
    EXPECT_TRUE(SnapshotsKept());
    EXPECT_FALSE(Button(CEnlargeDlg::kIdUp)->isEnabled());
}

TEST_F(WallCommandsTest, AMonitorThatLeftTheWallIsClearedAfterTheOthersWereSent) {
    AddMonitors({"QVR-3917", "QVR-3917", "QVR-3917", "QVR-3917"});
    OpenPage();
    BuildWall();
    Select(2, false);
    Button(CEnlargeDlg::kIdRemove)->click();
    hub_.clearLog();

    Button(CEnlargeDlg::kIdSend)->click();
    EXPECT_EQ(PlainRecords(0), Received(0));
    EXPECT_EQ((Strings{"BZCO0000", "EMAG0000", "STDR0000"}), Received(1));
    EXPECT_EQ(PlainRecords(3), Received(3));

    // Unticked, it is left alone.
    Tick(2, false);
    hub_.clearLog();
    Button(CEnlargeDlg::kIdSend)->click();
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(PlainRecords(2), Received(2));
}

TEST_F(WallCommandsTest, ABlockCellsShiftGoesOutAtOnceAndIsStored) {
    AddMonitors({"QVR-3917", "QVR-3917", "QVR-3917", "QVR-3917"});
    OpenPage();
    BuildWall();
    ExecuteWholeBlock();
    EXPECT_FALSE(Button(CEnlargeDlg::kIdDown)->isEnabled()) << "only after a Send";
    Button(CEnlargeDlg::kIdSend)->click();
    page_->SelectLayoutCell(3, true, true);
    // The block's last monitor: Up and Left would move it out of the block.
    EXPECT_FALSE(Button(CEnlargeDlg::kIdUp)->isEnabled());
    EXPECT_FALSE(Button(CEnlargeDlg::kIdLeft)->isEnabled());
    ASSERT_TRUE(Button(CEnlargeDlg::kIdDown)->isEnabled());
    hub_.clearLog();

    Button(CEnlargeDlg::kIdDown)->click();
    Button(CEnlargeDlg::kIdRight)->click();
    EXPECT_EQ((Strings{"EPSV-001", "EPSH0001"}), Received(3));
    EXPECT_EQ(std::make_pair(1, -1), page_->CellShift(3));
    EXPECT_EQ(-1, StoredPanel(4).adjustV);
    EXPECT_EQ(1, StoredPanel(4).adjustH);
    EXPECT_TRUE(Button(CEnlargeDlg::kIdUp)->isEnabled());
    EXPECT_TRUE(Button(CEnlargeDlg::kIdLeft)->isEnabled());

    // Typed values: one that fits goes out with Enter; one the parameter cannot carry and text are refused.
    struct Typed {
        int editId;
        const char* text;
        Strings sent;
        std::pair<int, int> shift;
    };
    const Typed typed[] = {
        {CEnlargeDlg::kIdPositionV, "-12", {"EPSV-012"}, {1, -12}},
        {CEnlargeDlg::kIdPositionH, "-1000", {}, {1, -12}},
        {CEnlargeDlg::kIdPositionV, "10000", {}, {1, -12}},
        {CEnlargeDlg::kIdPositionH, "3x", {}, {1, -12}},
        {CEnlargeDlg::kIdPositionH, "9999", {"EPSH9999"}, {9999, -12}},
    };
    for (const Typed& t : typed) {
        hub_.clearLog();
        QLineEdit* edit = Edit(t.editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, t.text);
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(t.sent, Received(3)) << t.text;
        EXPECT_EQ(t.shift, page_->CellShift(3)) << t.text;
        const int shown = t.editId == CEnlargeDlg::kIdPositionH ? t.shift.first : t.shift.second;
        EXPECT_EQ(std::to_string(shown), ui::ToStdString(edit->text())) << t.text;
    }
    EXPECT_EQ(-12, StoredPanel(4).adjustV);
    EXPECT_EQ(9999, StoredPanel(4).adjustH);

    // A button whose step would leave the parameter sends nothing.
    hub_.clearLog();
    Button(CEnlargeDlg::kIdRight)->click();
    EXPECT_TRUE(Received(3).empty());
    EXPECT_EQ(std::make_pair(9999, -12), page_->CellShift(3));
}

// The Adjustment controls work only on a sent layout: after Cancel Enlarge and Execute Enlarge they show that
// state at once, without a cell change first.
TEST_F(WallCommandsTest, CancelAndExecuteEnlargeShowTheAdjustmentStateAtOnce) {
    AddMonitors({"QVR-3917", "QVR-3917", "QVR-3917", "QVR-3917"});
    OpenPage();
    BuildWall();
    const int adjustment[] = {CEnlargeDlg::kIdUp,    CEnlargeDlg::kIdDown,      CEnlargeDlg::kIdLeft,
                              CEnlargeDlg::kIdRight, CEnlargeDlg::kIdPositionH, CEnlargeDlg::kIdPositionV};
    const auto anyAdjustment = [&] {
        return std::any_of(std::begin(adjustment), std::end(adjustment),
                           [&](int id) { return ui::FindControlWidget(page_.get(), id)->isEnabled(); });
    };
    const auto executeCells = [&](int from, int to) {
        pointer::Drag(page_->Frame()->Cell(from), page_->Frame()->Cell(to));
        ASSERT_TRUE(page_->IsBlockMarked());
        Button(CEnlargeDlg::kIdExecuteEnlarge)->click();
    };
    // Two executed blocks, one per row, sent: a block cell's controls are on.
    executeCells(0, 1);
    executeCells(2, 3);
    Button(CEnlargeDlg::kIdSend)->click();
    Select(3, false);
    ASSERT_TRUE(anyAdjustment());

    // Cancel: the layout is no longer the one sent, for this block's cells and the other block's alike.
    Button(CEnlargeDlg::kIdCancelEnlarge)->click();
    EXPECT_FALSE(page_->IsSent());
    EXPECT_FALSE(anyAdjustment());
    Select(1, false);
    EXPECT_FALSE(anyAdjustment());

    // Sent again, then the bottom row executed anew: not sent yet.
    Button(CEnlargeDlg::kIdSend)->click();
    Select(1, false);
    ASSERT_TRUE(anyAdjustment());
    executeCells(2, 3);
    EXPECT_FALSE(page_->IsSent());
    EXPECT_FALSE(anyAdjustment());
    EXPECT_FALSE(Button(CEnlargeDlg::kIdExecuteEnlarge)->isEnabled());
}

TEST_F(WallCommandsTest, IdIndicationShowsEachMonitorsNumberWithoutBreakingTheQuotes) {
    AddMonitors({"QVR-3917", "QVR-3917", "QVR-5501"}, {"[001] Lobby", "[0\"2] \"Hall\"", "[003] Desk"});
    OpenPage();
    for (int number = 1; number <= 3; ++number) {
        Tick(number, true);
    }
    ASSERT_TRUE(Button(CEnlargeDlg::kIdIdOn)->isEnabled());
    hub_.clearLog();

    Button(CEnlargeDlg::kIdIdOn)->click();
    EXPECT_EQ((Strings{"TXDP1:\"[001]\",2:\"\""}), Received(0));
    EXPECT_EQ((Strings{"TXDP1:\"[02]\",2:\"\""}), Received(1));
    EXPECT_EQ("1:\"[02]\",2:\"\"", sims_[1]->text("TXDP"));
    EXPECT_EQ((Strings{"IDCK0000"}), Received(2));

    hub_.clearLog();
    Button(CEnlargeDlg::kIdIdOff)->click();
    EXPECT_EQ((Strings{"TXDP1:\"\",2:\"\""}), Received(0));
    EXPECT_EQ((Strings{"TXDP1:\"\",2:\"\""}), Received(1));
    EXPECT_TRUE(Received(2).empty()) << "the older model has nothing to switch off";

    // A failed batch ends the round: the monitors after it get nothing. Hall's name sorts first in the tree.
    sim::FaultRule refuse;
    refuse.code = "TXDP";
    refuse.fault = "unselected";
    hub_.addFault(refuse);
    boxes_.Answer(dispatchtest::Choice::Abort);
    hub_.clearLog();
    Button(CEnlargeDlg::kIdIdOn)->click();
    ASSERT_EQ(1u, boxes_.Seen().size());
    EXPECT_NE(std::string::npos, boxes_.Seen()[0].message.find("Hall")) << boxes_.Seen()[0].message;
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(2).empty());
}

// A model of its own data whose PC HDMI input names an HDMI terminal its family cannot switch: the input is
// chosen without the terminal command, so its monitor raises no error box; the DVI terminal it has is switched.
TEST_F(WallCommandsTest, TheInputModeLeavesATerminalTheModelCannotSwitch) {
    const std::string data = folder_.File("models.dat");
    WriteBytes(data, "[InputCodes]\n0=DVI,digital\n4=HDMI,digital\n2=D-SUB,analog\n"
                     "[Model TST-4402]\nFamily=4\nNumber=2\nInputs=0:1 4:10 2:2\n"
                     "SubInputs=0:2 4:2 2:0\nTerminals=0:DVI/0 4:HDMI/0\n");
    ASSERT_EQ(1, QDR_SetDataFile(data.c_str()));
    struct ShippedDataAfter {
        ~ShippedDataAfter() { QDR_SetDataFile(nullptr); }
    } shippedDataAfter;
    AddMonitors({"TST-4402"});
    sim::FaultRule noHdmi;
    noHdmi.code = "HDSL";
    noHdmi.fault = "err";
    noHdmi.count = -1;
    sims_[0]->addFault(noHdmi);
    OpenPage();
    Tick(1, true);
    QComboBox* combo = ui::FindControl<QComboBox>(page_.get(), CEnlargeDlg::kIdInputMode);
    struct Choice {
        int position;
        Strings sent;
    };
    for (const Choice& choice :
         {Choice{2, {"MWIN????", "INPS0010"}}, Choice{1, {"MWIN????", "DVSL0000", "INPS0001"}}}) {
        SCOPED_TRACE(choice.position);
        hub_.clearLog();
        const int index = combo->findData(choice.position);
        ASSERT_GE(index, 0);
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        EXPECT_EQ(choice.sent, Received(0));
    }
    EXPECT_TRUE(boxes_.Seen().empty());
}

TEST_F(WallCommandsTest, TheInputModeComboOffersTheTickedModelsInputsAndSendsTheChoice) {
    AddMonitors({"QVR-3917", "QVR-3917"});
    OpenPage();
    QComboBox* combo = ui::FindControl<QComboBox>(page_.get(), CEnlargeDlg::kIdInputMode);
    EXPECT_FALSE(combo->isEnabled()) << "nothing ticked";
    Tick(1, true);
    Tick(2, true);
    ASSERT_TRUE(combo->isEnabled());
    ASSERT_GT(combo->count(), 2);
    EXPECT_EQ(QString("---"), combo->currentText());
    EXPECT_EQ(0, combo->currentData().toInt());

    // "---" sends nothing.
    hub_.clearLog();
    emit combo->activated(0);
    EXPECT_TRUE(Received(0).empty());

    // The HDMI entry (position 2): PIP ends first where it is on, then the terminal and the input.
    sims_[1]->set("MWIN", 1);
    const int hdmi = combo->findData(2);
    ASSERT_GT(hdmi, 0);
    combo->setCurrentIndex(hdmi);
    emit combo->activated(hdmi);
    const Strings received0 = Received(0);
    ASSERT_FALSE(received0.empty());
    EXPECT_EQ("MWIN????", received0.front());
    EXPECT_EQ("INPS0010", received0.back());
    const Strings received1 = Received(1);
    ASSERT_GE(received1.size(), 2u);
    EXPECT_EQ((Strings{"MWIN????", "MWIN0000"}), Strings(received1.begin(), received1.begin() + 2));
    EXPECT_EQ(10, sims_[1]->get("INPS"));
    EXPECT_EQ(2, page_->InputMode());
    EXPECT_EQ(-1, combo->findData(0)) << "the placeholder goes once an input is chosen";
    EXPECT_EQ(2, combo->currentData().toInt());

    // A tick change puts the placeholder back; with nothing ticked the controls are disabled.
    Tick(2, false);
    EXPECT_EQ(QString("---"), combo->currentText());
    EXPECT_EQ(0, page_->InputMode());
    EXPECT_TRUE(combo->isEnabled());
    Tick(1, false);
    EXPECT_FALSE(combo->isEnabled());
    EXPECT_FALSE(Button(CEnlargeDlg::kIdIdOn)->isEnabled());
}

} // namespace

namespace {

// The system clock, except that waits of a second or more return at once and are counted, so that the links'
// own short waits stay real.
class SkippingClock : public platform::Clock {
public:
    platform::LocalTime Now() override { return system_.Now(); }
    std::uint64_t TickCount() override { return system_.TickCount(); }
    void Sleep(std::uint32_t milliseconds) override {
        if (milliseconds >= 1000) {
            ++longSleeps;
        } else {
            system_.Sleep(milliseconds);
        }
    }
    std::atomic<int> longSleeps{0};

private:
    platform::Clock& system_ = platform::GetClock();
};

// The input-mode callback on a television-type monitor: its input is read again a second later while it answers
// ERR, five reads in all, and switched only when it differs.
TEST_F(WallCommandsTest, ATelevisionTypeMonitorIsReadAgainWhileItAnswersErr) {
    SkippingClock clock;
    platform::ScopedClock useClock{clock};
    sim::Endpoint& endpoint = hub_.addLan("127.0.43.9", 0, sim::Login::With(sim::Login::Mode0));
    sim::Profile profile;
    profile.model = "PELMAR";
    sim::Monitor& tv = hub_.addMonitor(endpoint, profile);
    dispatchtest::MonitorList list;
    list.AddLan("127.0.43.9", endpoint.port(), "PELMAR");
    const int position = kPelmarFirstInput + 2;
    const int wanted = CModelCode("PELMAR", 0).InputIndexToInpsValue(position, nullptr);
    ASSERT_NE(wanted, tv.get("IAVD"));

    const auto run = [&] {
        int value = position;
        ST_MONITOR_COMMAND record{};
        record.type = CMD_CALLBACK;
        std::strcpy(record.command, "INPS0103");
        record.value = &value;
        record.callback = SetWallInputModeCallback;
        return RunCommandBatch(1, &record, list.Array(), 230, 0, nullptr, false);
    };

    // Two reads answered ERR, then the third one: the input is switched.
    sim::FaultRule err;
    err.code = "IAVD";
    err.dir = "query";
    err.fault = "err";
    err.count = 2;
    hub_.addFault(err);
    EXPECT_TRUE(run());
    EXPECT_EQ(wanted, tv.get("IAVD"));
    EXPECT_GE(clock.longSleeps.load(), 1);

    // Already on the input: read once, nothing set.
    hub_.clearFaults();
    hub_.clearLog();
    EXPECT_TRUE(run());
    EXPECT_EQ((Strings{"IAVD????"}), hub_.received(tv));

    // ERR for ever: five reads a second apart, then the failure reaches the operator.
    err.count = -1;
    hub_.addFault(err);
    hub_.clearLog();
    const int sleepsBefore = clock.longSleeps.load();
    boxes_.Answer(dispatchtest::Choice::Abort);
    EXPECT_FALSE(run());
    EXPECT_EQ(1u, boxes_.Seen().size());
    int reads = 0;
    for (const sim::LogLine& line : hub_.log()) {
        reads += line.direction == sim::Direction::Received && line.text == "IAVD????" ? 1 : 0;
    }
    EXPECT_GE(reads, 5);
    EXPECT_GE(clock.longSleeps.load() - sleepsBefore, 4);
}

} // namespace

namespace {

// One block monitor's checks before its records: the power state and the PIP/PbyP state read from a simulated
// monitor, each way the operator can answer, alone and with a monitor after it.
TEST_F(WallCommandsTest, EachBlockMonitorIsCheckedForPowerSignalAndPip) {
    enum class State { On, Standby, NoSignal, Pip, PowerUnreadable };
    struct Case {
        const char* name;
        State state;
        bool withNext;
        int answer; // 0: no question expected an answer
        int expected;
        int textId;
        Strings lines;
    };
    const Case cases[] = {
        {"on", State::On, false, 0, kPrecheckSend, 0, {"POWR????", "MWIN????"}},
        {"standby alone", State::Standby, false, ui::IDOK, kPrecheckStop, 7669, {"POWR????"}},
        {"standby, next, yes", State::Standby, true, ui::IDYES, kPrecheckSkip, 7658, {"POWR????"}},
        {"no signal alone", State::NoSignal, false, ui::IDOK, kPrecheckSkip, 7670, {"POWR????"}},
        {"no signal, next, no", State::NoSignal, true, ui::IDNO, kPrecheckStop, 7659, {"POWR????"}},
        {"pip alone, yes", State::Pip, false, ui::IDYES, kPrecheckSend, 7668, {"POWR????", "MWIN????", "MWIN0000"}},
        {"pip alone, no", State::Pip, false, ui::IDNO, kPrecheckSkip, 7668, {"POWR????", "MWIN????"}},
        {"pip, next, no", State::Pip, true, ui::IDNO, kPrecheckSkip, 7657, {"POWR????", "MWIN????"}},
        {"pip, next, cancel", State::Pip, true, ui::IDCANCEL, kPrecheckStop, 7657, {"POWR????", "MWIN????"}},
        {"power unreadable alone", State::PowerUnreadable, false, ui::IDOK, kPrecheckSkip, 7673, {"POWR????"}},
        {"power unreadable, next, yes", State::PowerUnreadable, true, ui::IDYES, kPrecheckSkip, 7666, {"POWR????"}},
    };
    AddMonitors({"QVR-3917", "QVR-3917"}, {"[001] Lobby", "[002] Hall"});
    dispatchtest::MonitorList list;
    list.AddLan("127.0.43.1", hub_.endpoints()[0]->port());
    list.AddLan("127.0.43.2", hub_.endpoints()[1]->port());
    list[0].name = "[001] Lobby";
    list[1].name = "[002] Hall";
    sim::Monitor& first = *sims_[0];
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hub_.clearFaults();
        first.setPower(true);
        first.setSignal(first.get("INPS"), c.state != State::NoSignal);
        first.set("MWIN", c.state == State::Pip ? 1 : 0);
        if (c.state == State::Standby) {
            first.setPower(false);
        }
        if (c.state == State::PowerUnreadable) {
            sim::FaultRule refuse;
            refuse.code = "POWR";
            refuse.fault = "unselected";
            hub_.addFault(refuse);
            boxes_.Answer(dispatchtest::Choice::Abort); // the batch's own communication error box
        }
        const size_t asked = prompts_.Calls().size();
        if (c.answer != 0) {
            prompts_.AnswerMessage(c.answer);
        }
        hub_.clearLog();
        EXPECT_EQ(c.expected, PrecheckEnlargeMonitor(&list[0], c.withNext ? &list[1] : nullptr, host_.get()));
        EXPECT_EQ(c.lines, Received(0));
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        ASSERT_EQ(asked + (c.textId != 0 ? 1 : 0), calls.size());
        if (c.textId != 0) {
            const ui::PromptCall& call = calls.back();
            EXPECT_EQ(c.textId, call.message.textId);
            EXPECT_NE(std::string::npos, call.message.text.find("monitor[001]")) << call.message.text;
            EXPECT_EQ(c.withNext, call.message.text.find("next monitor[002]") != std::string::npos)
                << call.message.text;
            EXPECT_EQ(std::string::npos, call.message.text.find("%s")) << call.message.text;
        }
    }
}

} // namespace

namespace {

// The input check before the monitors of executed blocks: models that report their input position compare it,
// others must not be on an AV input; mixed models ask first.
TEST_F(WallCommandsTest, TheBlockMonitorsInputsAreCheckedByModel) {
    struct Case {
        const char* name;
        std::vector<std::string> models;
        int secondInps;
        bool refuseInput;
        std::vector<int> answers;
        bool expected;
        std::vector<int> textIds;
        Strings linesOfFirst;
    };
    const Strings queries{"INPS????", "SLDS????"};
    const Case cases[] = {
        {"same input", {"QVR-7709", "QVR-7709"}, 1, false, {}, true, {}, queries},
        {"inputs differ, no", {"QVR-7709", "QVR-7709"}, 10, false, {ui::IDNO}, false, {7656}, queries},
        {"inputs differ, yes", {"QVR-7709", "QVR-7709"}, 10, false, {ui::IDYES}, true, {7656}, queries},
        {"input unreadable", {"QVR-7709", "QVR-7709"}, 1, true, {ui::IDOK}, false, {7663}, {"INPS????"}},
        {"mixed models, no", {"QVR-7709", "QVR-3917"}, 1, false, {ui::IDNO}, false, {7661}, {}},
        {"mixed models, yes", {"QVR-7709", "QVR-3917"}, 1, false, {ui::IDYES}, true, {7661}, queries},
        {"other models, av input", {"QVR-3917", "QVR-3917"}, 9, false, {ui::IDOK}, false, {7660}, queries},
        {"other models, unreadable", {"QVR-3917", "QVR-3917"}, 1, true, {ui::IDOK}, false, {7667}, {"INPS????"}},
    };
    AddMonitors({"QVR-3917", "QVR-3917"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dispatchtest::MonitorList list;
        PanelDataArray monitors;
        for (size_t i = 0; i < 2; ++i) {
            monitors.push_back(
                &list.AddLan("127.0.43." + std::to_string(i + 1), hub_.endpoints()[i]->port(), c.models[i].c_str()));
        }
        sims_[0]->set("INPS", 1);
        sims_[1]->set("INPS", c.secondInps);
        hub_.clearFaults();
        if (c.refuseInput) {
            sim::FaultRule refuse;
            refuse.code = "INPS";
            refuse.fault = "unselected";
            hub_.addFault(refuse);
            boxes_.Answer(dispatchtest::Choice::Abort);
        }
        for (int answer : c.answers) {
            prompts_.AnswerMessage(answer);
        }
        const size_t asked = prompts_.Calls().size();
        hub_.clearLog();
        EXPECT_EQ(c.expected, CheckEnlargeInputs(&monitors, nullptr));
        EXPECT_EQ(c.linesOfFirst, Received(0));
        std::vector<int> textIds;
        const std::vector<ui::PromptCall> calls = prompts_.Calls();
        for (size_t i = asked; i < calls.size(); ++i) {
            textIds.push_back(calls[i].message.textId);
        }
        EXPECT_EQ(c.textIds, textIds);
    }
    PanelDataArray none;
    EXPECT_FALSE(CheckEnlargeInputs(&none, nullptr));
}

} // namespace
