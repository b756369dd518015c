// The manual gamma editor against simulated monitors through the real batch sender, dispatcher and LAN link: how it
// opens, the percentages, drags and their history, receiving (with replies that stay bad), transmitting and
// resetting with the tables checked on the monitor, saving, closing with unsaved changes, and a damaged file.
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CGammaCorrectionDlg.h"
#include "Stellwarden/kit/CSpinFloatButtonCtrl.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/calibration-data/GammaFaults.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tests/platform/test_support.h"
#include "tests/support/PickedLink.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/control_id.h"
#include "ui/testing/ScriptedPrompts.h"
#include "ui/testing/widget_png.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

using dispatchtest::Choice;
using Dlg = CGammaCorrectionDlg;
using Strings = std::vector<std::string>;

// The expected file names in the tests below spell out this model and serial, as in
// QVR-3917_SX0000001_W1.ini, so changing either constant means changing those literals too.
constexpr char kModel[] = "QVR-3917";
constexpr char kSerial[] = "SX0000001";

// Three curves that differ from each other and from the identity, so a swapped colour or a read
// that never happened shows. Red wraps past 1023: cell 341 holds 1023, cell 342 holds 2 and the
// last cell 509. Green ends at 1023 and blue falls to 1.
sim::GammaTable SampleGamma() {
    sim::GammaTable table{};
    for (int i = 0; i < 512; ++i) {
        table[0][i] = (3 * i) % 1024;
        table[1][i] = std::min(1023, 2 * i + 1);
        table[2][i] = 1023 - 2 * i;
    }
    return table;
}

// Narrows one colour of the simulator's table to the editor's cell type, so that whole curves can
// be compared with one EXPECT_EQ.
GammaCurve FromSim(const sim::GammaTable& table, int colour) {
    GammaCurve curve{};
    for (int i = 0; i < 512; ++i)
        curve[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(table[static_cast<std::size_t>(colour)][i]);
    return curve;
}

// The untouched state of the editor: the three colours and the white curve, which is index 3, each
// on the identity.
GammaCurveBlock IdentityBlock() {
    GammaCurveBlock block{};
    block.fill(IdentityGammaCurve());
    return block;
}

// Each test adds its monitor first and opens the dialog after it, because Open hands over the
// monitor list as it stands. Answers for boxes are queued before the click that raises them, since
// the click runs the whole action before it returns.
class GammaEditor : public ::testing::Test {
protected:
    void SetUp() override {
        env.WriteIni();
        // A global shared with other tests, so it is put back to its defaults here and again in
        // TearDown.
        theAppSettings = ST_APP_SETTINGS{};
        settings.Folder = folder.File("data");
        settings.FolderRelative = 0;
        fs::create_directories(folder.File("program"));
        app = std::make_unique<CStellwardenApp>(settings, folder.File("program"));
        // Registers a plain pointer; the fixture keeps ownership. UserDataFile goes through this
        // registration and so works only after it.
        SetPanelTreeApp(app.get());
        record.SetMonitor(kModel, kSerial, 4);
        // The record keeps the address, not the value, which is why noCancel is a member declared
        // before record and so outlives it.
        record.pAllowCancel = &noCancel;
    }
    void TearDown() override {
        // The dialog goes first because it was built on the record, the monitor list and the
        // registered application. The registration is then cleared while the application still
        // exists; the fixture's members are destroyed only after TearDown.
        dialog.reset();
        SetPanelTreeApp(nullptr);
        theAppSettings = ST_APP_SETTINGS{};
    }

    // Creates the simulated monitor and the matching entry in the panel list. The endpoint has to
    // exist before the entry, which takes its port from it. The serial equals the one in the
    // record, and the sample tables are loaded so that a receive has something other than the
    // identity to bring back.
    sim::Monitor& AddMonitor(const std::string& address) {
        sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        PANEL_DATA& panel = monitors.AddLan(address, endpoint.port(), kModel);
        panel.serialNo = kSerial;
        sim::Monitor& monitor = hub.addMonitor(endpoint, {});
        monitor.setUserGamma(SampleGamma());
        return monitor;
    }
    // With dataValid false the editor starts on identity curves and Transmit stays disabled until
    // there is an edit or a receive. With true, Transmit is enabled at once and curves loaded into
    // the record beforehand appear in the work tables.
    Dlg& Open(bool dataValid = false) {
        dialog = std::make_unique<Dlg>(dataValid, &record, monitors.Array());
        dialog->show();
        return *dialog;
    }
    // The enabled check matters because Qt's click() silently does nothing on a disabled button,
    // and the test would then fail later for no visible reason. An ASSERT here leaves only this
    // helper, so the calling test still runs on.
    void Click(int id) {
        auto* button = ui::FindControl<QAbstractButton>(dialog.get(), id);
        ASSERT_NE(nullptr, button) << id;
        ASSERT_TRUE(button->isEnabled()) << id;
        button->click();
    }
    bool Enabled(int id) const { return ui::FindControlWidget(dialog.get(), id)->isEnabled(); }
    // Edit ids are two apart because each edit is followed by its spin button: blue, channel 2,
    // has its edit at kRedEditId + 4 and its spin button at kRedEditId + 5.
    QLineEdit* PercentEdit(int channel) const {
        return ui::FindControl<QLineEdit>(dialog.get(), Dlg::kRedEditId + 2 * channel);
    }
    // setText does not emit editingFinished, which Qt sends when a user presses Enter or leaves
    // the field, so it is emitted by hand to have the percentage applied.
    void SetPercent(int channel, const char* text) {
        PercentEdit(channel)->setText(text);
        emit PercentEdit(channel)->editingFinished();
    }
    // sendEvent delivers straight to the curve view and returns once it is handled, so neither
    // keyboard focus nor an event loop is needed before the next check.
    void Key(QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QApplication::sendEvent(dialog->View(), &event);
    }
    void Tap(int key) {
        Key(QEvent::KeyPress, key);
        Key(QEvent::KeyRelease, key);
    }
    // In "Part" mode: the caret to index (mouse), then Shift+Up steps times (a one-cell drag) and Shift released.
    void RaiseCell(int index, int steps) {
        // The view's x is one less than the cell index: x = 99 puts the caret on cell 100.
        QMouseEvent move(QEvent::MouseMove, QPointF(index - 1, 300),
                         dialog->View()->mapToGlobal(QPointF(index - 1, 300)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(dialog->View(), &move);
        Key(QEvent::KeyPress, Qt::Key_Shift);
        // One tap more than steps, because the first does not add to the value: RaiseCell(200, 1)
        // taps twice and takes cell 200 from 400 to 401. A neighbouring cell can stop the rise
        // sooner.
        for (int i = 0; i <= steps; ++i)
            Tap(Qt::Key_Up);
        // Letting go of Shift ends the drag and makes it one history entry, however many taps it
        // had.
        Key(QEvent::KeyRelease, Qt::Key_Shift);
    }
    std::string UserDataFile(const std::string& name) const {
        return fs::path(PanelTreeApp().GetCalibrationUserDataFolder()) / name;
    }
    std::string HistoryFile(const std::string& name) const { return folder.File("data/CalibrationData/" + name); }
    // Compares the three colours only. The white curve at index 3 exists in the editor but has no
    // table of its own on the monitor, so callers may leave it unset.
    void ExpectMonitorHolds(const sim::Monitor& monitor, const GammaCurveBlock& tables) {
        const sim::GammaTable stored = monitor.userGamma();
        for (int colour = 0; colour < 3; ++colour)
            EXPECT_EQ(tables[static_cast<std::size_t>(colour)], FromSim(stored, colour)) << "colour " << colour;
    }

    zlvtest::Environment& env = zlvtest::Environment::Get();
    platform::test::TempDir folder;
    ST_APP_SETTINGS settings;
    std::unique_ptr<CStellwardenApp> app;
    ui::ScriptedPrompts prompts;
    sim::Hub hub;
    // Error boxes of the batch sender land here, while the editor's own questions and file choices
    // land in prompts. Checking both tells which side spoke to the operator.
    dispatchtest::ErrorBoxScript boxes;
    dispatchtest::MonitorList monitors;
    bool noCancel = false;
    CCalibrationData record;
    // Declared last, so it is destroyed before everything it refers to even where TearDown has not
    // reset it.
    std::unique_ptr<Dlg> dialog;
};

TEST_F(GammaEditor, OpensOnIdentityCurvesAtHundredPercentWithTransmitWaitingForAnEdit) {
    sim::Monitor& monitor = AddMonitor("127.0.33.1");
    Dlg& dlg = Open();
    EXPECT_EQ(IdentityBlock(), dlg.WorkTables());
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_DOUBLE_EQ(100.0, dlg.Percent(channel));
        EXPECT_EQ("100.0", PercentEdit(channel)->text().toStdString());
        // Only the selected channel's percentage can be edited, and red is selected when the
        // editor opens.
        EXPECT_EQ(channel == 0, PercentEdit(channel)->isEnabled()) << channel;
    }
    EXPECT_FALSE(Enabled(Dlg::kTransmitId));
    EXPECT_FALSE(Enabled(Dlg::kResetTransmitId));
    EXPECT_FALSE(Enabled(Dlg::kUndoId));
    EXPECT_FALSE(Enabled(Dlg::kRedoId));
    // kRedId + 3 is the white channel. Reset and transmit is offered only there, since it replaces
    // all three colours on the monitor.
    Click(Dlg::kRedId + 3);
    EXPECT_TRUE(Enabled(Dlg::kResetTransmitId));
    EXPECT_FALSE(ui::SaveWidgetPng(dialog.get(), STELL_GAMMA_PICTURES, "editor-open").empty());
    // Opening alone sends the monitor nothing; its tables are read only when Receive is clicked.
    EXPECT_TRUE(hub.received(monitor).empty());
}

TEST_F(GammaEditor, WhitePercentageScalesAllFourCurvesFromTheirBases) {
    AddMonitor("127.0.33.2");
    Dlg& dlg = Open();
    Click(Dlg::kRedId + 3);
    SetPercent(3, "80.0");
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_DOUBLE_EQ(80.0, dlg.Percent(channel)) << channel;
        // 0.8 x 1023 = 818.4, and adding 0.5 before truncating gives 818.
        EXPECT_EQ(818, dlg.WorkTables()[static_cast<std::size_t>(channel)][511]) << channel;
        EXPECT_EQ(408, dlg.WorkTables()[static_cast<std::size_t>(channel)][255]) << channel; // 0.8 x 510 + 0.5
    }
    EXPECT_EQ("80.0", PercentEdit(0)->text().toStdString());
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_TRUE(dlg.History().Count() == 0) << "percentages are not recorded";

    // A colour's own percentage scales that colour alone, again from its base.
    Click(Dlg::kRedId + 2);
    auto* spin = dynamic_cast<CSpinFloatButtonCtrl*>(ui::FindControlWidget(dialog.get(), Dlg::kRedEditId + 2 * 2 + 1));
    ASSERT_NE(nullptr, spin);
    // One spin step is 0.1 %, so blue goes from 80.0 to 79.9. Its last cell becomes 0.799 x 1023 +
    // 0.5 = 817.9, stored as 817, while green keeps its 818.
    spin->OnDeltaPos(-1);
    EXPECT_DOUBLE_EQ(79.9, dlg.Percent(2));
    EXPECT_EQ(817, dlg.WorkTables()[2][511]);
    EXPECT_EQ(818, dlg.WorkTables()[1][511]);
    EXPECT_FALSE(PercentEdit(3)->isEnabled());
}

TEST_F(GammaEditor, ReceivesTheChannelsColoursFromTheMonitor) {
    sim::Monitor& monitor = AddMonitor("127.0.33.3");
    Dlg& dlg = Open();

    // Red alone: only its blocks are read.
    Click(Dlg::kReceiveId);
    EXPECT_EQ(FromSim(SampleGamma(), 0), dlg.WorkTables()[0]);
    EXPECT_EQ(IdentityGammaCurve(), dlg.WorkTables()[1]);
    // A colour of 512 cells is read in 16 queries of 32 cells each.
    EXPECT_EQ(16u, hub.received(monitor).size());
    EXPECT_TRUE(Enabled(Dlg::kTransmitId));
    // The percentage shown after a receive comes from the curve's last cell: red ends at 509,
    // which is about 49.8 % of 1023.
    EXPECT_DOUBLE_EQ(FromSim(SampleGamma(), 0)[511] * 100.0 / 1023, dlg.Percent(0));

    // White reads all three colours and takes green as the white curve.
    hub.clearLog(monitor);
    Click(Dlg::kRedId + 3);
    Click(Dlg::kReceiveId);
    EXPECT_EQ(48u, hub.received(monitor).size());
    for (int colour = 0; colour < 3; ++colour)
        EXPECT_EQ(FromSim(SampleGamma(), colour), dlg.WorkTables()[static_cast<std::size_t>(colour)]);
    EXPECT_EQ(dlg.WorkTables()[1], dlg.WorkTables()[3]);
    EXPECT_TRUE(boxes.Seen().empty());
}

TEST_F(GammaEditor, TransmitsAWhiteDragAndKeepsTheMonitorsTablesInItsHistory) {
    sim::Monitor& monitor = AddMonitor("127.0.33.17");
    Dlg& dlg = Open();
    Click(Dlg::kRedId + 3);
    Click(Dlg::kPartId);
    RaiseCell(100, 5); // a lone cell rises no higher than the next one
    ASSERT_EQ(1, dlg.History().Count());
    // Cell 100 starts at 200 and cell 101 holds 202, so the five steps asked for stop after two,
    // at 202 instead of 205.
    EXPECT_EQ(202, dlg.WorkTables()[0][100]);
    EXPECT_EQ(dlg.WorkTables()[0], dlg.WorkTables()[2]);
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_TRUE(Enabled(Dlg::kTransmitId));

    // Set only on the monitor, so finding 37 as Bright in the history file proves that the value
    // was read back after the transmission.
    monitor.set("BCLB", 37);
    Click(Dlg::kTransmitId);
    ExpectMonitorHolds(monitor, dlg.WorkTables());
    EXPECT_EQ(4, monitor.get("GAMM"));
    const Strings received = hub.received(monitor);
    // 48 gamma blocks plus the four commands after them. The size is asserted before the fixed
    // indexes and the iterator range below are used, and a longer log is accepted.
    ASSERT_GE(received.size(), 52u);
    EXPECT_EQ("UGRW01", received[0].substr(0, 6));
    EXPECT_EQ("UGBW16", received[47].substr(0, 6));
    // The order carries meaning: all tables first, then the gamma selection and UGSV, and last the
    // two reads whose answers go into the history file.
    EXPECT_EQ((Strings{"GAMM0004", "UGSV0000", "UTIM????", "BCLB????"}),
              Strings(received.begin() + 48, received.begin() + 52));
    EXPECT_FALSE(dlg.IsModified());

    // The history file of the monitor holds what the monitor now has.
    CCalibrationData saved;
    ASSERT_EQ(1, saved.Load(HistoryFile("QVR-3917_SX0000001_W1.ini")));
    EXPECT_EQ(4, saved.Type);
    EXPECT_EQ(37, saved.Bright);
    ASSERT_EQ(512, saved.GetRange());
    EXPECT_EQ(202, saved.GetGammaTable()[100].R);
    EXPECT_EQ(202, saved.GetGammaTable()[100].B);
    EXPECT_EQ(600, saved.GetGammaTable()[300].G);
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_FALSE(ui::SaveWidgetPng(dialog.get(), STELL_GAMMA_PICTURES, "editor-white-part").empty());
}

TEST_F(GammaEditor, OneColourTransmitsOnlyItsOwnBlocks) {
    sim::Monitor& monitor = AddMonitor("127.0.33.4");
    Dlg& dlg = Open(true);
    // No edit has been made yet; the valid data given to Open is enough to allow a transmission.
    ASSERT_TRUE(Enabled(Dlg::kTransmitId));
    Click(Dlg::kRedId + 1);
    SetPercent(1, "50.0");
    Click(Dlg::kTransmitId);
    const Strings received = hub.received(monitor);
    ASSERT_GE(received.size(), 18u);
    for (int block = 0; block < 16; ++block)
        EXPECT_EQ("UGGW", received[static_cast<std::size_t>(block)].substr(0, 4)) << block;
    EXPECT_EQ("GAMM0004", received[16]);
    const sim::GammaTable stored = monitor.userGamma();
    // The monitor keeps its sample red although the editor shows an identity red, so a
    // transmission of one colour does not push the editor's other curves.
    EXPECT_EQ(FromSim(SampleGamma(), 0), FromSim(stored, 0)) << "red untouched";
    EXPECT_EQ(dlg.WorkTables()[1], FromSim(stored, 1));
    // Half of 1023 is 511.5, which rounds up to 512.
    EXPECT_EQ(512, dlg.WorkTables()[1][511]);
}

// The white percentage is lowered first so that the reset has something to undo. The reset changes
// the monitor and the work tables together, but unlike an ordinary transmission it leaves no
// history file and does not clear the modified state.
TEST_F(GammaEditor, ResetTransmitSendsIdentityCurvesAndWritesNoFile) {
    sim::Monitor& monitor = AddMonitor("127.0.33.5");
    Dlg& dlg = Open();
    Click(Dlg::kRedId + 3);
    SetPercent(3, "60.0");
    Click(Dlg::kResetTransmitId);
    ExpectMonitorHolds(monitor, IdentityBlock());
    EXPECT_EQ(IdentityBlock(), dlg.WorkTables());
    EXPECT_DOUBLE_EQ(100.0, dlg.Percent(0));
    EXPECT_TRUE(Enabled(Dlg::kTransmitId));
    EXPECT_FALSE(fs::exists(folder.File("data/CalibrationData")));
    EXPECT_TRUE(dlg.IsModified()) << "only a save or a transmission keeps the change";
}

TEST_F(GammaEditor, ReceiveRepeatsBadRepliesFiveTimesThenTellsTheOperator) {
    sim::Monitor& monitor = AddMonitor("127.0.33.6");
    // The count -1 keeps the fault active on every read, whereas a count of 1, as in the next
    // test, spoils a single reply.
    hub.addFault(GammaQueryFault("UGRR", "gammaOverRange", -1));
    prompts.AnswerMessage(ui::IDOK);
    Dlg& dlg = Open();
    Click(Dlg::kReceiveId);
    // Five rounds of 16 queries. A reply with a value out of range does not cut its round short;
    // the whole colour is read and then read again.
    EXPECT_EQ(80u, hub.received(monitor).size());
    const std::vector<ui::PromptCall> calls = prompts.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(Dlg::kIdsFailToGetUserGamma, calls[0].message.textId);
    EXPECT_EQ("Fail to get user gamma data.", calls[0].message.text);
    EXPECT_EQ(IdentityBlock(), dlg.WorkTables());
    EXPECT_FALSE(Enabled(Dlg::kTransmitId));
}

TEST_F(GammaEditor, ReceiveTakesTheTablesOnceARepeatedReadIsGood) {
    sim::Monitor& monitor = AddMonitor("127.0.33.7");
    hub.addFault(GammaQueryFault("UGGR", "gammaNonDigit", 1));
    Dlg& dlg = Open();
    Click(Dlg::kRedId + 1);
    Click(Dlg::kReceiveId);
    // The first round of 16 holds the one bad reply and the second is good, so reading stops at 32
    // and the operator is told nothing.
    EXPECT_EQ(32u, hub.received(monitor).size());
    EXPECT_EQ(FromSim(SampleGamma(), 1), dlg.WorkTables()[1]);
    EXPECT_TRUE(prompts.Calls().empty());
}

// An error reply, unlike a bad value, fails the batch itself. The sender's box has already told
// the operator, so the editor adds none, and the 90 % edit made before the receive must survive.
TEST_F(GammaEditor, AFailedBatchLeavesTheEditorAsItWas) {
    sim::Monitor& monitor = AddMonitor("127.0.33.8");
    hub.addFault(GammaQueryFault("UGRR", "err", -1));
    boxes.Answer(Choice::Abort);
    Dlg& dlg = Open();
    SetPercent(0, "90.0");
    const GammaCurveBlock before = dlg.WorkTables();
    Click(Dlg::kReceiveId);
    EXPECT_EQ(1u, boxes.Seen().size());
    EXPECT_TRUE(prompts.Calls().empty()) << "no second box";
    EXPECT_EQ(before, dlg.WorkTables());
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_FALSE(hub.received(monitor).empty());
}

TEST_F(GammaEditor, AFailedUsageReadAfterTransmitSavesNothing) {
    sim::Monitor& monitor = AddMonitor("127.0.33.9");
    hub.addFault(GammaQueryFault("UTIM", "err", -1));
    boxes.Answer(Choice::Abort);
    Dlg& dlg = Open(true);
    SetPercent(0, "70.0");
    Click(Dlg::kTransmitId);
    // The red tables were sent before the usage read failed, so the monitor has the new red while
    // green and blue are still the samples. The editor nevertheless counts the change as unsaved
    // and writes no history.
    ExpectMonitorHolds(monitor,
                       GammaCurveBlock{dlg.WorkTables()[0], FromSim(SampleGamma(), 1), FromSim(SampleGamma(), 2)});
    EXPECT_TRUE(dlg.IsModified());
    EXPECT_FALSE(fs::exists(folder.File("data/CalibrationData")));
}

TEST_F(GammaEditor, TenDragsAreKeptAndUndoAndRedoWalkThem) {
    AddMonitor("127.0.33.10");
    Dlg& dlg = Open();
    Click(Dlg::kPartId);
    std::vector<GammaCurveBlock> after;
    for (int drag = 1; drag <= 11; ++drag) {
        // Every drag goes to a cell of its own, 20 to 220, so each state in after differs from the
        // one before. The rise is capped at 2 by the next cell, whatever the number of steps.
        RaiseCell(20 * drag, drag);
        after.push_back(dlg.WorkTables());
    }
    // The eleventh drag pushes out the first, which can no longer be undone; that is why ten undos
    // end at after[0] and not at the identity curves.
    EXPECT_EQ(10, dlg.History().Count());
    EXPECT_TRUE(Enabled(Dlg::kUndoId));
    EXPECT_FALSE(Enabled(Dlg::kRedoId));
    for (int i = 0; i < 10; ++i)
        Click(Dlg::kUndoId);
    EXPECT_EQ(after[0], dlg.WorkTables()) << "back to the state after the first drag";
    EXPECT_FALSE(Enabled(Dlg::kUndoId));
    Click(Dlg::kRedoId);
    EXPECT_EQ(after[1], dlg.WorkTables());

    // A new drag drops the edits undone.
    RaiseCell(5, 3);
    // After ten undos and one redo a single edit is applied and nine could be redone. The new drag
    // replaces those nine, leaving 1 + 1 = 2.
    EXPECT_EQ(2, dlg.History().Count());
    EXPECT_FALSE(Enabled(Dlg::kRedoId));
}

TEST_F(GammaEditor, UndoOfAWhiteDragRestoresAllFourCurvesAndSelectsWhite) {
    AddMonitor("127.0.33.11");
    Dlg& dlg = Open();
    Click(Dlg::kRedId + 3);
    Click(Dlg::kPartId);
    RaiseCell(200, 1);
    ASSERT_EQ(401, dlg.WorkTables()[0][200]);
    // Switches to red before the undo, so white can only be selected afterwards if the undo brings
    // its channel back with the curves.
    Click(Dlg::kRedId);
    Click(Dlg::kUndoId);
    EXPECT_EQ(IdentityBlock(), dlg.WorkTables());
    EXPECT_EQ(Dlg::kWhite, dlg.CurrentChannel());
    EXPECT_TRUE(ui::FindControl<QAbstractButton>(dialog.get(), Dlg::kRedId + 3)->isChecked());
}

// Esc during a drag leaves the editor's curves and history as they were, and the next drag carries only its own
// change.
TEST_F(GammaEditor, AnAbandonedDragIsNotAppliedByTheNextOne) {
    AddMonitor("127.0.33.12");
    Dlg& dlg = Open();
    Click(Dlg::kPartId);
    QMouseEvent move(QEvent::MouseMove, QPointF(149, 300), dialog->View()->mapToGlobal(QPointF(149, 300)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(dialog->View(), &move);
    Key(QEvent::KeyPress, Qt::Key_Shift);
    for (int i = 0; i < 8; ++i)
        Tap(Qt::Key_Up);
    // Esc comes while Shift is still down, so the release that follows must not commit the drag
    // after all.
    Tap(Qt::Key_Escape);
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(0, dlg.History().Count());
    EXPECT_EQ(IdentityBlock(), dlg.WorkTables());

    RaiseCell(300, 2);
    ASSERT_EQ(1, dlg.History().Count());
    // Cell 150 still has its identity value 300: the eight taps abandoned earlier did not stay
    // behind in the view and slip into this drag.
    EXPECT_EQ(300, dlg.WorkTables()[0][150]);
    EXPECT_EQ(602, dlg.WorkTables()[0][300]);
}

TEST_F(GammaEditor, SavesTheCurvesToTheChosenFile) {
    sim::Monitor& monitor = AddMonitor("127.0.33.13");
    monitor.set("BCLB", 44);
    const std::string path = folder.File("chosen/manual.ini");
    fs::create_directories(folder.File("chosen"));
    prompts.AnswerSaveFile(path);
    Dlg& dlg = Open();
    SetPercent(0, "50.0");
    Click(Dlg::kSaveFilesId);
    const std::vector<ui::PromptCall> calls = prompts.Calls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(UserDataFile("QVR-3917_SX0000001_W.ini"), calls[0].file.fileName);
    EXPECT_EQ("Gamma Data File (*.ini)|*.ini||", calls[0].file.filter);
    EXPECT_EQ("ini", calls[0].file.defaultExtension);
    EXPECT_TRUE(calls[0].file.overwritePrompt);
    EXPECT_TRUE(fs::is_directory(PanelTreeApp().GetCalibrationUserDataFolder()));
    // Saving asks the monitor for just these two values to go with the curves and sends no gamma
    // blocks.
    EXPECT_EQ((Strings{"UTIM????", "BCLB????"}), hub.received(monitor));
    EXPECT_FALSE(dlg.IsModified());

    CCalibrationData saved;
    ASSERT_EQ(1, saved.Load(path));
    EXPECT_EQ(4, saved.Type);
    EXPECT_EQ(44, saved.Bright);
    EXPECT_EQ(512, saved.GetGammaTable()[511].R);
    EXPECT_EQ(1023, saved.GetGammaTable()[511].G);
    EXPECT_EQ(std::string::npos, platform::test::ReadFile(path).find("ResultsSection"));
}

// The curves saved onto a file the operator picked that is a symbolic link of his: saved where the link leads,
// the link kept, no box.
TEST_F(GammaEditor, APickedLinkIsSavedThrough) {
    AddMonitor("127.0.33.16");
    const stelltest::PickedLink pick(folder.Path(), "manual.ini");
    prompts.AnswerSaveFile(pick.Link());
    Dlg& dlg = Open();
    SetPercent(0, "50.0");
    Click(Dlg::kSaveFilesId);
    EXPECT_EQ(1u, prompts.Calls().size()) << "no box";
    EXPECT_TRUE(pick.SavedThrough());
    EXPECT_FALSE(dlg.IsModified());
    CCalibrationData saved;
    ASSERT_EQ(1, saved.Load(pick.Target()));
    EXPECT_EQ(4, saved.Type);
}

TEST_F(GammaEditor, ClosingWithUnsavedChangesAsks) {
    AddMonitor("127.0.33.14");
    Dlg& dlg = Open();
    Click(Dlg::kPartId);
    RaiseCell(100, 4);

    prompts.AnswerMessage(ui::IDCANCEL);
    Click(Dlg::kCloseId);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(1, dlg.History().Count());
    ASSERT_EQ(1u, prompts.Calls().size());
    EXPECT_EQ(Dlg::kIdsDiscardQuestion, prompts.Calls()[0].message.textId);
    EXPECT_EQ(ui::MB_YESNOCANCEL, prompts.Calls()[0].Buttons());

    // Esc and Enter close nothing.
    for (int key : {Qt::Key_Escape, Qt::Key_Return}) {
        // Sent to the dialog itself and not to its view, because a Qt dialog handles Esc and Enter
        // at that level.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(dialog.get(), &press);
    }
    EXPECT_TRUE(dlg.isVisible());

    // Yes with a cancelled save stays; No closes.
    prompts.AnswerMessage(ui::IDYES).AnswerSaveFile(std::nullopt);
    EXPECT_FALSE(dlg.close());
    EXPECT_TRUE(dlg.isVisible());
    prompts.AnswerMessage(ui::IDNO);
    EXPECT_TRUE(dlg.close());
    EXPECT_FALSE(dlg.isVisible());
}

TEST_F(GammaEditor, ClosesAtOnceWithoutChanges) {
    AddMonitor("127.0.33.15");
    Dlg& dlg = Open();
    Click(Dlg::kCloseId);
    // The fixture still owns the dialog after it closes, so reading its visibility here is valid.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(prompts.Calls().empty());
}

// Values a file holds outside 0-1023 enter the tables clamped; a short table keeps its entries.
TEST_F(GammaEditor, FileValuesAreClampedBeforeTheyEnterTheTables) {
    AddMonitor("127.0.33.16");
    CCalibrationData file;
    file.SetMonitor(kModel, kSerial, 4);
    file.SetGammaRange(512);
    for (int i = 0; i < 512; ++i)
        file.GetGammaTable()[i] = ST_GAMMA_POINT{i, 2 * i, 1023 - i};
    // The out-of-range values are chosen to tell clamping from cutting to 16 bits: 65536 + 5 would
    // become 5 and 70000 would become 4464, but both must end at 1023. Negative values must end at
    // 0.
    file.GetGammaTable()[0] = ST_GAMMA_POINT{-7, 70000, 1024};
    file.GetGammaTable()[511] = ST_GAMMA_POINT{65536 + 5, -1, 2000};
    const std::string path = folder.File("damaged.ini");
    ASSERT_TRUE(file.SaveAs(path, false));
    // The record has to be loaded before Open, since the dialog takes its curves from it.
    ASSERT_EQ(1, record.Load(path));

    Dlg& dlg = Open(true);
    const GammaCurveBlock& work = dlg.WorkTables();
    EXPECT_EQ(0, work[0][0]);
    EXPECT_EQ(1023, work[1][0]);
    EXPECT_EQ(1023, work[2][0]);
    EXPECT_EQ(1023, work[0][511]);
    EXPECT_EQ(0, work[1][511]);
    EXPECT_EQ(1023, work[2][511]);
    EXPECT_EQ(200, work[1][100]);
    // As with a receive, white is filled from green, and green's percentage follows its last cell:
    // -1 was clamped to 0, hence 0.0.
    EXPECT_EQ(work[1], work[3]);
    EXPECT_DOUBLE_EQ(0.0, dlg.Percent(1));
    EXPECT_TRUE(Enabled(Dlg::kTransmitId));
}

} // namespace
