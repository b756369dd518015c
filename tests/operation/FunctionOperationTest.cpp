// The FUNCTION page: its send and receive records by stored values and model; the page end to end, shown by the
// operation tab control in its host, offscreen, against simulated LAN monitors through the real batch sender,
// dispatcher and link libraries: rows read and sent, ALL RESET with the tree reloaded and the selection brought
// up to date, and the hidden console that sends typed commands to each selected monitor.
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <cstring>
#include <set>
#include <utility>

namespace {

using Strings = std::vector<std::string>;
using Id = CFunctionOperation;
using dispatchtest::Choice;

constexpr int kInput = 1;
// These are the option flags given to the added monitors. They matter to ALL RESET: a QVR-7709
// with this value is sent RSET0101, the same model with 0 is sent RSET0000.
constexpr int kWithBoard = 1;

class FunctionPageTest : public OperationTabTest {
protected:
    // The order counts: the monitors must exist before the tabs open, and the choice must be made
    // before ShowSelection builds the pages from it. The numbers in chosen start at 1, while
    // monitors[] and Received() count from 0, so monitor 3 is Received(2).
    void OpenFunction(const Strings& models, bool multi, const std::vector<int>& chosen) {
        AddMonitorModels(models, kWithBoard);
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(kInput, true);
        ShowFunctionTab();
    }
    // Finds the tab by its label, so the tests do not depend on its position. A failed ASSERT here
    // leaves only this helper, and the calling test runs on.
    void ShowFunctionTab() {
        const Strings labels = TabLabels();
        const auto at = std::find(labels.begin(), labels.end(), "FUNCTION");
        ASSERT_NE(at, labels.end());
        ClickTab(static_cast<int>(at - labels.begin()));
        ASSERT_EQ(tabs->CurrentPage(), &tabs->FunctionPage());
    }
    CFunctionOperation& Page() { return tabs->FunctionPage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    // Returns the whole set of pushed buttons, so comparing it with a set of one id proves both
    // that this button is pushed and that its neighbours are not. Each id must name a CPushButton
    // of the page, because the cast result is used unchecked.
    std::set<int> PushedAmong(std::initializer_list<int> ids) {
        std::set<int> pushed;
        for (int id : ids) {
            if (dynamic_cast<CPushButton*>(Control(id))->IsPushed())
                pushed.insert(id);
        }
        return pushed;
    }
    // The commands of the page's send-all, or of its restore of the whole block.
    Strings SendAll(bool restore = false) {
        // The builders write into the caller's array and return how many entries they filled. The
        // longest list expected here has 9 records, so 16 leaves room; a page that gains records
        // must stay within it.
        std::vector<ST_MONITOR_COMMAND> records(16);
        const int count =
            restore ? Page().BuildRestoreRecords(records.data()) : Page().BuildSendRecords(true, records.data());
        Strings commands;
        for (int i = 0; i < count; ++i)
            commands.emplace_back(records[static_cast<size_t>(i)].command);
        return commands;
    }
    // Double click on an empty place of the page.
    void DoubleClickPage(Qt::KeyboardModifiers modifiers) {
        QTest::mouseDClick(&Page(), Qt::LeftButton, modifiers, QPoint(Page().width() - 4, 4));
    }
    // Puts the text in as a whole without key events, which lets a test enter a carriage return.
    // The console must already be opened by DoubleClickPage, since the Send button is clicked with
    // the mouse.
    void TypeCommand(const QString& text) {
        ui::FindControl<QLineEdit>(&Page(), Id::kConsoleEditId)->setText(text);
        Click(Id::kConsoleSendId);
    }
    std::string Output() {
        return ui::ToStdString(ui::FindControl<QPlainTextEdit>(&Page(), Id::kConsoleOutputId)->toPlainText());
    }
};

// ---- Send-all by the stored values ----

struct SendAllCase {
    const char* name;
    // Filled by position, so the order of the struct's members matters: in LockOnControllerButton
    // the first value 2 becomes ALCK0002 and the eighth value 1 becomes ALTG0001.
    ST_FUNCTION_SETTING function;
    // Kept apart because the standby mode lives in the setup record, not in the function record,
    // yet decides whether STBM and OFLD are sent.
    int stbm;
    // Compared as a list, so the order of the records is checked as well as their presence.
    Strings expected;
    Strings restored; // a loaded file's records: the controller input and the lock target whatever the page shows
};

class FunctionSendAll : public FunctionPageTest, public testing::WithParamInterface<SendAllCase> {};

// The values are written straight into the settings and no monitor is contacted; only the built
// records are compared.
TEST_P(FunctionSendAll, CarriesOnlyTheRecordsTheStoredValuesAllow) {
    const SendAllCase& c = GetParam();
    OpenFunction({"QVR-7709"}, true, {1});
    settings.function = c.function;
    settings.setup.STBM = c.stbm;
    Page().Refresh();
    EXPECT_EQ(SendAll(), c.expected);
    EXPECT_EQ(SendAll(true), c.restored);
}

// PCIP joins the send-all only with PBTN 1, and ALTG only with ALCK other than 0. The first case
// has both at 0 and so sends 7 records, while its restore adds PCIP0001 and ALTG0002 for 9.
// Standby mode 1 drops STBM and OFLD from both lists, so the third case restores 7.
INSTANTIATE_TEST_SUITE_P(
    ByStoredValues, FunctionSendAll,
    testing::Values(SendAllCase{"LockOffDisplayButton",
                                {0, 1, 0, 2, 1, 0, 1, 2, 0},
                                0,
                                {"ALCK0000", "LOSD0001", "STBM0000", "OFLD0000", "TALT0002", "SALT0001", "PBTN0000"},
                                {"ALCK0000", "LOSD0001", "STBM0000", "OFLD0000", "TALT0002", "SALT0001", "PBTN0000",
                                 "PCIP0001", "ALTG0002"}},
                    SendAllCase{"LockOnControllerButton",
                                {2, 0, 1, 0, 0, 1, 2, 1, 0},
                                2,
                                {"ALCK0002", "LOSD0000", "STBM0002", "OFLD0001", "TALT0000", "SALT0000", "PBTN0001",
                                 "PCIP0002", "ALTG0001"},
                                {"ALCK0002", "LOSD0000", "STBM0002", "OFLD0001", "TALT0000", "SALT0000", "PBTN0001",
                                 "PCIP0002", "ALTG0001"}},
                    SendAllCase{"StandbyModeOneLeavesOutStbmAndLed",
                                {1, 0, 0, 0, 0, 0, 2, 0, 0},
                                1,
                                {"ALCK0001", "LOSD0000", "TALT0000", "SALT0000", "PBTN0000", "ALTG0000"},
                                {"ALCK0001", "LOSD0000", "TALT0000", "SALT0000", "PBTN0000", "PCIP0002", "ALTG0000"}}),
    [](const testing::TestParamInfo<SendAllCase>& info) { return std::string(info.param.name); });

// ---- End to end ----

TEST_F(FunctionPageTest, SingleModeReadsThePageAndSendsEachClickToTheCaretMonitorOnly) {
    // Set up by hand instead of with OpenFunction, because the simulated values must be in place
    // before the page is shown and reads them. The first monitor keeps its defaults and must stay
    // untouched.
    AddMonitorModels({"QVR-7709", "QVR-7709"}, kWithBoard);
    sim::Monitor& second = *monitors[1].sim;
    second.set("ALCK", 1);
    second.set("ALTG", 2);
    second.set("LOSD", 2);
    second.set("OFLD", 1);
    second.set("PBTN", 1);
    second.set("PCIP", 1);
    second.set("STBM", 0);
    OpenTabs(false);
    Select(2);
    ShowSelection(kInput, true);
    ShowFunctionTab();
    const Strings read = Received(1);
    EXPECT_TRUE(Received(0).empty());
    // STBM is the last query of the block. Its value is stored with the setup settings, but this
    // page needs it to decide whether the LED row is enabled.
    EXPECT_EQ(read.back(), "STBM????");
    // PCIP and ALTG are read whatever PBTN and ALCK hold (see the test below).
    for (const char* query : {"ALCK????", "LOSD????", "PBTN????", "PCIP????", "ALTG????"})
        EXPECT_NE(std::find(read.begin(), read.end(), query), read.end()) << query;
    EXPECT_EQ(settings.function.ALTG, 2);
    EXPECT_EQ(settings.function.PCIP, 1);
    EXPECT_EQ(settings.function.received, 1);

    // From here each row is checked against the value set above: ALCK 1 pushes the first ON
    // button, ALTG 2 the target for both, LOSD 2 the second OSD button.
    EXPECT_EQ(PushedAmong({Id::kLockOffId, Id::kLockOn1Id, Id::kLockOn2Id}), std::set<int>{Id::kLockOn1Id});
    EXPECT_EQ(PushedAmong({Id::kTargetRemoteId, Id::kTargetButtonsId, Id::kTargetBothId}),
              std::set<int>{Id::kTargetBothId});
    EXPECT_EQ(PushedAmong({Id::kOsdOffId, Id::kOsdOn1Id, Id::kOsdOn2Id}), std::set<int>{Id::kOsdOn2Id});
    EXPECT_TRUE(Control(Id::kOsdOn1Id)->isVisible()) << "late model";
    EXPECT_FALSE(Control(Id::kOsdOnId)->isVisible());
    // OFLD counts the other way round: 1 means the LED is off. That is why the click on LED ON
    // below sends OFLD0000.
    EXPECT_EQ(PushedAmong({Id::kLedOnId, Id::kLedOffId}), std::set<int>{Id::kLedOffId});
    EXPECT_EQ(PushedAmong({Id::kPowerDisplayId, Id::kPowerControllerId}), std::set<int>{Id::kPowerControllerId});
    EXPECT_TRUE(Control(Id::kControllerHdmiId)->isEnabled());
    // Single mode sends on each click, so it has no Send button; the console stays hidden until it
    // is asked for.
    EXPECT_FALSE(Control(Id::kSendId)->isVisible());
    EXPECT_FALSE(Control(Id::kConsoleEditId)->isVisible());

    // Clicks go at once; the lock OFF disables the target row, the DISPLAY power button the controller row.
    hub.clearLog();
    Click(Id::kOsdOn2Id); // already pushed: nothing sent
    Click(Id::kLockOffId);
    Click(Id::kPowerDisplayId);
    Click(Id::kLedOnId);
    // The commands arrive in the order of the clicks, and no LOSD is among them because that
    // button was already pushed.
    EXPECT_EQ(Received(1), (Strings{"ALCK0000", "PBTN0000", "OFLD0000"}));
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(second.get("ALCK"), 0);
    EXPECT_FALSE(Control(Id::kTargetRemoteId)->isEnabled());
    EXPECT_FALSE(Control(Id::kControllerDsubId)->isEnabled());
    EXPECT_EQ(PushedAmong({Id::kLockOffId, Id::kLockOn1Id, Id::kLockOn2Id}), std::set<int>{Id::kLockOffId});
    EXPECT_TRUE(prompts_.Calls().empty());
}

// With the power button on the display and the lock off the page offers neither the controller input nor the lock
// target, but the record still holds the monitor's values, so that a saved file carries them.
TEST_F(FunctionPageTest, TheBlockIsReadWholeWhateverThePageOffers) {
    AddMonitorModels({"QVR-7709"}, kWithBoard);
    // PCIP and ALTG get values other than 0, so a record that was left unread at 0 would fail the
    // checks below.
    for (const auto& [code, value] : {std::pair{"ALCK", 0}, {"ALTG", 1}, {"PBTN", 0}, {"PCIP", 2}})
        monitors[0].sim->set(code, value);
    OpenTabs(false);
    Select(1);
    ShowSelection(kInput, true);
    ShowFunctionTab();
    const Strings read = Received(0);
    for (const char* query : {"PCIP????", "ALTG????"})
        EXPECT_NE(std::find(read.begin(), read.end(), query), read.end()) << query;
    EXPECT_EQ(settings.function.PCIP, 2);
    EXPECT_EQ(settings.function.ALTG, 1);
    EXPECT_FALSE(Control(Id::kControllerHdmiId)->isEnabled());
    EXPECT_FALSE(Control(Id::kTargetButtonsId)->isEnabled());
    // A disabled row still shows the stored value: PCIP 2 keeps the DVI button pushed although it
    // cannot be clicked.
    EXPECT_EQ(PushedAmong({Id::kControllerDsubId, Id::kControllerHdmiId, Id::kControllerDviId}),
              std::set<int>{Id::kControllerDviId});
}

TEST_F(FunctionPageTest, StandbyModeOneDisablesTheLedRow) {
    OpenFunction({"QVR-7709"}, false, {1});
    // Changes only the stored value, not the simulated monitor. Refresh then has to bring the
    // row's state in line with it.
    settings.setup.STBM = 1;
    Page().Refresh();
    EXPECT_FALSE(Control(Id::kLedOnId)->isEnabled());
    EXPECT_FALSE(Control(Id::kLedLabelId)->isEnabled());
}

TEST_F(FunctionPageTest, AnOlderModelShowsOneOsdOnButtonAndNeverReadsTheLockTarget) {
    OpenFunction({"QVR-5501"}, false, {1});
    // A null buffer asks only for the number of records; this model has 7, without the lock
    // target.
    EXPECT_EQ(Page().BuildReceiveRecords(nullptr), 7);
    const Strings read = Received(0);
    EXPECT_EQ(std::find(read.begin(), read.end(), "ALTG????"), read.end());
    EXPECT_TRUE(Control(Id::kOsdOnId)->isVisible());
    EXPECT_FALSE(Control(Id::kOsdOn1Id)->isVisible());
    EXPECT_FALSE(Control(Id::kOsdOn2Id)->isVisible());
    EXPECT_FALSE(Control(Id::kPowerDisplayId)->isEnabled()) << "not a late model";
}

TEST_F(FunctionPageTest, MultiModeTicksAndSendsTheTickedRowsToTheTickedMonitors) {
    OpenFunction({"QVR-7709", "QVR-7709", "QVR-7709"}, true, {1, 3});
    // In multi mode, showing the page reads nothing, not even from the ticked monitors.
    EXPECT_TRUE(Received(0).empty());
    // A click on a row's button only ticks that row here; nothing leaves before Send.
    Click(Id::kStatusOsdLedId);
    Click(Id::kLockOn1Id);
    EXPECT_TRUE(Ticked(Id::kStatusCheckId));
    EXPECT_TRUE(Ticked(Id::kLockCheckId));
    EXPECT_FALSE(Ticked(Id::kTargetCheckId));
    EXPECT_TRUE(Control(Id::kTargetBothId)->isEnabled()) << "the lock is on";
    EXPECT_TRUE(Received(0).empty());
    Click(Id::kSendId);
    // The records follow the page's order, not that of the clicks: the status row was clicked
    // first, but ALCK goes out before SALT.
    EXPECT_EQ(Received(0), (Strings{"ALCK0001", "SALT0001"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), (Strings{"ALCK0001", "SALT0001"}));

    hub.clearLog();
    for (int id : {Id::kLockCheckId, Id::kStatusCheckId})
        ui::FindControl<QAbstractButton>(&Page(), id)->setChecked(false);
    // The answer has to be queued before the click, because the message comes up while the click
    // is still being handled.
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsCheckItemToSend);
    EXPECT_TRUE(Received(0).empty());
}

// ---- ALL RESET ----

// Each model's own reset, as the model rules rewrite it, to the caret monitor.
struct ResetCase {
    const char* model;
    int optionFlags;
    const char* sent;
};

class AllResetByModel : public FunctionPageTest, public testing::WithParamInterface<ResetCase> {};

// Both monitors are of the same model, so a reset that went to the wrong one would show in
// Received(0) and not pass by chance. The log is cleared after the page's own reading, which
// leaves the reset as the only command.
TEST_P(AllResetByModel, SendsTheModelsOwnReset) {
    const ResetCase& c = GetParam();
    AddMonitorModels({c.model, c.model}, c.optionFlags);
    OpenTabs(false);
    Select(2);
    ShowSelection(kInput, true);
    ShowFunctionTab();
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kAllResetId);
    EXPECT_EQ(Received(1), Strings{c.sent});
    EXPECT_TRUE(Received(0).empty());
}

INSTANTIATE_TEST_SUITE_P(Models, AllResetByModel,
                         testing::Values(ResetCase{"QVR-3101", kWithBoard, "RSET0000"},
                                         ResetCase{"QVR-5501", kWithBoard, "RSET0001"},
                                         ResetCase{"QVR-7701", kWithBoard, "RSET0001"},
                                         ResetCase{"QVR-7709", kWithBoard, "RSET0101"},
                                         ResetCase{"QVR-7709", 0, "RSET0000"}));

TEST_F(FunctionPageTest, AllResetGoesToTheTickedMonitorsThenReloadsTheTreeAndRebuildsTheSelection) {
    OpenFunction({"QVR-7709", "QVR-7709", "QVR-7709"}, true, {1, 3});
    // The host's own rebuild after a selection change stands in for the operation dialog's.
    std::vector<std::string> namesSeenByUpdate;
    // Notes the name in the tree at the moment of the call, before rebuilding the tabs, which is
    // how the test proves that the reload came first. The callback holds references to locals of
    // this test, so it must not run after the test's body ends.
    Page().SetSelectionUpdate([&] {
        namesSeenByUpdate.emplace_back(tree->GetItemData(tree->FindItemByNumber(1, false))->name.View());
        ShowSelection(kInput, true);
    });
    // The monitors' registration changes on disk meanwhile: the reload shows it.
    std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    std::strcpy(stored[0].name, "[001] Renamed");
    WritePanels(stored);
    settings.function.received = 1;

    // Cancelled at the question: nothing sent, nothing reloaded.
    prompts_.AnswerMessage(ui::IDCANCEL);
    Click(Id::kAllResetId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, Id::kAllResetQuestionId);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONQUESTION);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << i;
    EXPECT_TRUE(namesSeenByUpdate.empty());
    // The file already holds the new name, so the old one in the tree shows that cancelling
    // skipped the reload.
    EXPECT_EQ(std::string(tree->GetItemData(tree->FindItemByNumber(1, false))->name.View()), "[001] Monitor");

    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kAllResetId);
    // The ticks are used before the reload drops them: monitors 1 and 3 get the reset, and monitor
    // 2 gets nothing.
    EXPECT_EQ(Received(0), Strings{"RSET0101"});
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), Strings{"RSET0101"});
    EXPECT_EQ(namesSeenByUpdate, Strings{"[001] Renamed"}) << "the tree is reloaded before the selection is rebuilt";
    // The reloaded tree has no ticked monitor left: the rebuilt tabs say so.
    EXPECT_EQ(tabs->CurrentPage(), &tabs->MessagePage());
    EXPECT_EQ(MessageText(), "Please select monitor.");
    // The count covers both clicks, one question each, so the confirmed reset raised no further
    // message.
    EXPECT_EQ(prompts_.Calls().size(), 2u);
}

TEST_F(FunctionPageTest, AllResetWithoutAMonitorSaysSo) {
    OpenFunction({"QVR-5501"}, true, {1});
    // The tick is removed after the page is up and without rebuilding the tabs, so the page stays
    // clickable with no monitor to send to.
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    int updates = 0;
    Page().SetSelectionUpdate([&] { ++updates; });
    // Two answers are needed: the question is asked first, and the missing monitor is noticed only
    // after it is confirmed.
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    Click(Id::kAllResetId);
    ASSERT_EQ(prompts_.Calls().size(), 2u);
    EXPECT_EQ(prompts_.Calls()[1].message.textId, kIdsSelectMonitor);
    EXPECT_EQ(prompts_.Calls()[1].Icon(), ui::MB_ICONERROR);
    EXPECT_TRUE(Received(0).empty());
    // With nothing sent, the selection update is not called either.
    EXPECT_EQ(updates, 0);
}

// ---- The console ----

TEST_F(FunctionPageTest, TheConsoleShowsOnlyForADoubleClickWithShiftOrCtrl) {
    OpenFunction({"QVR-5501"}, false, {1});
    DoubleClickPage(Qt::NoModifier);
    EXPECT_FALSE(Control(Id::kConsoleEditId)->isVisible());
    DoubleClickPage(Qt::ShiftModifier);
    EXPECT_TRUE(Control(Id::kConsoleEditId)->isVisible());
    EXPECT_TRUE(Control(Id::kConsoleSendId)->isVisible());
    EXPECT_TRUE(Control(Id::kConsoleOutputId)->isVisible());
    // Puts something into the output first; otherwise the check that Refresh empties it would
    // prove nothing.
    TypeCommand("VOLM????");
    EXPECT_FALSE(Output().empty());
    // A refresh hides it again and empties it.
    Page().Refresh();
    EXPECT_FALSE(Control(Id::kConsoleEditId)->isVisible());
    EXPECT_TRUE(Output().empty());
    DoubleClickPage(Qt::ControlModifier);
    EXPECT_TRUE(Control(Id::kConsoleOutputId)->isVisible());
}

TEST_F(FunctionPageTest, TheConsoleSendsTheTypedTextToEachSelectedMonitorAndPrintsTheReplies) {
    OpenFunction({"QVR-5501", "QVR-5501", "QVR-5501"}, true, {1, 2, 3});
    monitors[0].sim->set("VOLM", 12);
    monitors[2].sim->set("VOLM", 30);
    // The helper makes a rule for set commands, so it is turned to queries here. It is added to
    // the second monitor alone, and the other two answer normally.
    sim::FaultRule refuse = RefuseSets("VOLM");
    refuse.dir = "query";
    refuse.monitor = "";
    monitors[1].sim->addFault(refuse);
    // Answers the error box for the second monitor. Skipping the command there must not stop the
    // run, as the third monitor is still asked.
    boxes.Answer(Choice::SkipCommand);
    DoubleClickPage(Qt::ShiftModifier);
    hub.clearLog();
    TypeCommand("VOLM????");
    EXPECT_EQ(Received(0), Strings{"VOLM????"});
    EXPECT_EQ(Received(1), Strings{"VOLM????"});
    EXPECT_EQ(Received(2), Strings{"VOLM????"});
    // The typed text comes first, then one line for each monitor in order with its value, or ERR
    // where the command failed.
    EXPECT_EQ(Output(), "VOLM????\n[001] Monitor : 12\n[002] Monitor : ERR\n[003] Monitor : 30\n");

    // Refused texts go nowhere: a control character would split the line, a longer text would be cut.
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    TypeCommand(QString("VOLM0001\rPOWR0000"));
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, Id::kConsoleRefusedId);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << i;
    // A refused text is not echoed either: the output is still that of the earlier command.
    EXPECT_EQ(Output(), "VOLM????\n[001] Monitor : 12\n[002] Monitor : ERR\n[003] Monitor : 30\n");

    // Nothing typed or no monitor: silence.
    TypeCommand("");
    for (int number : {1, 2, 3})
        tree->SetCheck(tree->FindItemByNumber(number, false), false);
    TypeCommand("VOLM????");
    // The one call is the refusal from before, so neither the empty text nor the empty selection
    // raised a message.
    EXPECT_EQ(prompts_.Calls().size(), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << i;
}

TEST(ConsoleText, IsSendableOnlyWithinARecordAndWithoutControlCharacters) {
    // The limit lies between 255 characters, accepted, and 256, refused. The text with a zero byte
    // is built with an explicit length of 5, because a plain literal would end at that byte and
    // pass as VOLM. DEL (0x7f) counts as a control character, while quotes, brackets and commas
    // are allowed.
    const struct {
        std::string text;
        bool sendable;
    } cases[] = {
        {"VOLM????", true},
        {std::string(255, 'A'), true},
        {std::string(256, 'A'), false},
        {"VOLM0001\r\nPOWR0000", false},
        {"VOLM\t0001", false},
        {std::string("VOLM\0", 5), false},
        {"VOLM\x7f", false},
        {"TXDP1:\"[001]\",2:\"\"", true},
    };
    // A failure reports the length instead of the text, which may hold unprintable characters or
    // run to 256 of them.
    for (const auto& c : cases)
        EXPECT_EQ(CFunctionOperation::IsSendableConsoleText(c.text), c.sendable) << c.text.size();
}

} // namespace
