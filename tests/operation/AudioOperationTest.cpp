// The AUDIO page end to end: shown by the operation tab control in its host, offscreen, against simulated LAN
// monitors through the real batch sender, dispatcher and link libraries. Single mode reads the page when it is
// shown and sends each change at once; multi mode ticks and sends with Send; RESET, Receive and the PIP lock.
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CSetupOperation.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QTest>

namespace {

using Strings = std::vector<std::string>;
using Id = CAudioOperation;

// Index of the AUDIO tab as ClickTab takes it. Tests go to tab 0 and back to this one to have the
// page shown again.
constexpr int kAudioTab = 3;
// The queries of one full read, in the order the page sends them. MWIN comes first because its
// answer decides whether the three audio values are asked for at all. Comparing a monitor's whole
// log with this list also proves that nothing else was sent.
const Strings kReadAudio{"MWIN????", "AUTR????", "AUBS????", "AUBL????"};

// Drives the page only through its real controls and then looks in three places: the settings
// record, the page's controls and each monitor's command log. Monitor numbers passed to Select
// count from 1, while Received and monitors count from 0, so monitor 1 is Received(0).
class AudioPageTest : public OperationTabTest {
protected:
    // Opens the tab control over monitors of the models, chooses the monitors and shows the AUDIO tab for input 1
    // with power on.
    void OpenAudio(const Strings& models, bool multi, const std::vector<int>& chosen) {
        // The order matters: the monitors must exist before the tabs open over them, and the
        // selection must be passed on before the tab is clicked. In single mode that click already
        // reads the page, so a test that counts commands clears the log afterwards.
        AddMonitorModels(models);
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(1, true);
        ClickTab(kAudioTab);
        ASSERT_EQ(tabs->CurrentPage(), &tabs->AudioPage());
    }
    CAudioOperation& Page() { return tabs->AudioPage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    // This and the helpers below use the found control directly, so the id must belong to a
    // control of that type on the page.
    std::string EditText(int id) { return ui::ToStdString(ui::FindControl<QLineEdit>(&Page(), id)->text()); }
    QSlider* SliderOf(int id) { return ui::FindControl<QSlider>(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    void TypeInto(int editId, const std::string& text) {
        auto* edit = ui::FindControl<QLineEdit>(&Page(), editId);
        edit->setFocus();
        // Selecting everything lets the typed text replace the old value instead of joining it.
        // The Return at the end is what commits the value.
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Clicks the up or down arrow of an up-down control of the page.
    void Arrow(int spinId, bool up) {
        // The up-down control holds exactly two tool buttons, and the lookup relies on the up
        // arrow being found first.
        const QList<QToolButton*> arrows = Control(spinId)->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        QTest::mousePress(arrows[up ? 0 : 1], Qt::LeftButton);
        QTest::mouseRelease(arrows[up ? 0 : 1], Qt::LeftButton);
    }
};

TEST_F(AudioPageTest, ShowingThePageInSingleModeReadsItOnce) {
    AddMonitorModels({"QVR-5501", "QVR-5501"});
    monitors[0].sim->set("AUTR", 3);
    monitors[0].sim->set("AUBS", -2);
    monitors[0].sim->set("AUBL", 7);
    OpenTabs(false);
    Select(1);
    ShowSelection(1, true);
    // Without this the log would also hold the commands of the page shown before, and the exact
    // comparison below would fail.
    hub.clearLog(); // the CONTROL tab, shown first, has read its own page
    ClickTab(kAudioTab);
    EXPECT_EQ(Received(0), kReadAudio);
    EXPECT_TRUE(Received(1).empty());
    // This flag in the record keeps the page from being read a second time, as the later steps of
    // the test show.
    EXPECT_EQ(settings.audio.received, 1);
    EXPECT_EQ(EditText(Id::kTrebleEditId), "3");
    EXPECT_EQ(SliderOf(Id::kBassSliderId)->value(), -2);
    EXPECT_EQ(EditText(Id::kBalanceEditId), "7");
    // Each item has both a label and a check box. Single mode shows the label, multi mode the
    // check box.
    EXPECT_TRUE(Control(Id::kTrebleLabelId)->isVisible());
    EXPECT_FALSE(Control(Id::kTrebleCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kSendId)->isVisible()) << "Send is a multi-mode button";
    EXPECT_FALSE(Control(Id::kPageTextId)->isVisible());

    // Shown again: not read again, until the record is reset (a new selection or input).
    hub.clearLog();
    ClickTab(0);
    ClickTab(kAudioTab);
    EXPECT_TRUE(Received(0).empty());
    ResetMonitorSettings(&model, "QVR-5501", 0, 1, theAppSettings.Language, &settings, &boardSettings);
    ClickTab(0);
    // Cleared after tab 0 is shown, so that whatever that page sends stays out of the comparison.
    hub.clearLog();
    ClickTab(kAudioTab);
    EXPECT_EQ(Received(0), kReadAudio);
    EXPECT_TRUE(prompts_.Calls().empty());
}

// A typed value outside the range is not refused but moved to the nearest end, and the end is what
// is sent. The range depends on the monitor's family for treble and bass but not for balance.
TEST_F(AudioPageTest, SingleModeSendsEachChangeAtOnceWithinTheFamilysRange) {
    OpenAudio({"QVR-7701", "QVR-3101"}, false, {1});
    struct Case {
        int monitor;
        int editId;
        const char* typed;
        const char* sent;
    };
    // Values go out as four characters with the sign counted in. On the family 7 monitor a typed
    // -9 becomes -5 and is sent as -005; on the family 3 monitor -12 becomes -10 and is sent as
    // -010.
    const Case cases[] = {
        {1, Id::kTrebleEditId, "8", "AUTR0005"},   // family 7: -5 to 5
        {1, Id::kBassEditId, "-9", "AUBS-005"},    //
        {1, Id::kBalanceEditId, "8", "AUBL0008"},  // balance keeps -10 to 10
        {2, Id::kTrebleEditId, "8", "AUTR0008"},   // family 3: -10 to 10
        {2, Id::kBassEditId, "-12", "AUBS-010"},   //
        {2, Id::kBalanceEditId, "-3", "AUBL-003"}, //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.sent));
        // Every case selects its monitor anew so that the page takes on that family's range. The
        // log is cleared only after the tab click, which may itself read the page.
        Select(c.monitor);
        ShowSelection(1, true);
        ClickTab(kAudioTab);
        hub.clearLog();
        TypeInto(c.editId, c.typed);
        EXPECT_EQ(Received(c.monitor - 1), Strings{c.sent});
        // The index of the other monitor: 2 - 1 = 1 for monitor 1, and 2 - 2 = 0 for monitor 2.
        EXPECT_TRUE(Received(2 - c.monitor).empty());
    }
    EXPECT_EQ(settings.audio.AUTR, 8);
    EXPECT_EQ(monitors[1].sim->get("AUBS"), -10);

    // An up-down step moves by one although the page passes a step of 2.
    hub.clearLog();
    // Balance stands at -3 from the last case, so one step up gives -2. A step of 2 would have
    // sent AUBL-001.
    Arrow(Id::kBalanceSpinId, true);
    EXPECT_EQ(Received(1), Strings{"AUBL-002"});
    EXPECT_EQ(settings.audio.AUBL, -2);
}

TEST_F(AudioPageTest, APipWindowStopsTheReadAndLocksThePage) {
    AddMonitorModels({"QVR-5501"});
    // Set before the page is shown, because the read asks for this state first and stops there
    // when a window is active.
    monitors[0].sim->set("MWIN", 1);
    monitors[0].sim->set("AUTR", 4);
    OpenTabs(false);
    Select(1);
    ShowSelection(1, true);
    hub.clearLog(); // the CONTROL tab, shown first, has read its own page
    ClickTab(kAudioTab);
    EXPECT_EQ(Received(0), Strings{"MWIN????"});
    EXPECT_EQ(settings.pipActive, 1);
    // The monitor holds 4, so a 0 here shows that the value never reached the record.
    EXPECT_EQ(settings.audio.AUTR, 0) << "no audio value read";
    for (int id : {Id::kTrebleLabelId, Id::kTrebleSliderId, Id::kTrebleEditId, Id::kTrebleSpinId, Id::kBassSliderId,
                   Id::kBalanceEditId, Id::kBalanceSpinId, Id::kResetId, Id::kSendId})
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    // Passing null for the records leaves just the count. A locked page has nothing to send even
    // though every item is asked for.
    EXPECT_EQ(Page().BuildSendRecords(true, nullptr), 0);
    int othersCount = 0;
    // Only the picture page that fits the input counts towards the total. The casts give both
    // branches one type, since the two pages are different classes.
    CBaseOperation& picture = GetPcInputName(1) ? static_cast<CBaseOperation&>(tabs->PcPicturePage())
                                                : static_cast<CBaseOperation&>(tabs->AvPicturePage());
    for (CBaseOperation* other : std::initializer_list<CBaseOperation*>{
             &picture, &tabs->ControlPage(), &tabs->SetupPage(), &tabs->OptionPage(), &tabs->FunctionPage()})
        othersCount += other->BuildSendRecords(true, nullptr);
    // The total of the tab control must equal the sum of the other pages. Any record from the
    // locked page would make it larger.
    EXPECT_EQ(tabs->BuildAllSendRecords(nullptr, false), othersCount) << "none of the AUDIO page's";
}

TEST_F(AudioPageTest, AMonitorThatCannotTellItsPipStateIsReadAsWithout) {
    AddMonitorModels({"QVR-5501"});
    // Makes the monitor fail the MWIN query alone, so the three audio queries are still answered.
    sim::FaultRule rule;
    rule.code = "MWIN";
    rule.dir = "query";
    rule.fault = "unselected";
    rule.count = -1;
    monitors[0].sim->addFault(rule);
    // Balance is the last value read, so finding -6 in the record proves that the read went on to
    // its end after the failed query.
    monitors[0].sim->set("AUBL", -6);
    OpenTabs(false);
    Select(1);
    ShowSelection(1, true);
    hub.clearLog();      // the CONTROL tab, shown first, has read its own page
    ClickTab(kAudioTab); // an error box would fail the test: none is scripted
    EXPECT_EQ(Received(0), kReadAudio);
    EXPECT_EQ(settings.pipActive, 0);
    EXPECT_EQ(settings.audio.AUBL, -6);
    EXPECT_TRUE(Control(Id::kTrebleSliderId)->isEnabled());
}

TEST_F(AudioPageTest, MultiModeTicksChangesAndSendsTheTickedItemsToTheTickedMonitors) {
    // Monitor 2 stays unticked to show that Send leaves it alone.
    OpenAudio({"QVR-5501", "QVR-5501", "QVR-5501"}, true, {1, 3});
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << "multi mode reads nothing when a page is shown";
    EXPECT_TRUE(Control(Id::kTrebleCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kTrebleLabelId)->isVisible());
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());

    // Treble starts at 0, so one step makes it 1, which Send later turns into AUTR0001.
    Arrow(Id::kTrebleSpinId, true);
    TypeInto(Id::kBalanceEditId, "4");
    EXPECT_TRUE(Ticked(Id::kTrebleCheckId));
    EXPECT_FALSE(Ticked(Id::kBassCheckId));
    EXPECT_TRUE(Ticked(Id::kBalanceCheckId));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << "a change only ticks";

    Click(Id::kSendId);
    // Each ticked monitor gets the same records in page order. Bass was not changed, so it has no
    // tick and no record.
    EXPECT_EQ(Received(0), (Strings{"AUTR0001", "AUBL0004"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), (Strings{"AUTR0001", "AUBL0004"}));

    // Only BALANCE ticked: one record.
    hub.clearLog();
    // Send leaves the ticks in place, so treble has to be unticked by hand before balance can go
    // out alone.
    ui::FindControl<QAbstractButton>(&Page(), Id::kTrebleCheckId)->setChecked(false);
    ASSERT_EQ(Page().BuildSendRecords(false, nullptr), 1);
    Click(Id::kSendId);
    EXPECT_EQ(Received(2), Strings{"AUBL0004"});

    // Nothing ticked: the warning, nothing sent.
    hub.clearLog();
    ui::FindControl<QAbstractButton>(&Page(), Id::kBalanceCheckId)->setChecked(false);
    // The answer must be queued before the click, because the message box opens while the click is
    // being handled.
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsCheckItemToSend);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(AudioPageTest, ReceiveReadsTheMonitorChosenAmongTheTickedOnes) {
    OpenAudio({"QVR-5501", "QVR-5501"}, true, {1, 2});
    monitors[1].sim->set("AUTR", -7);
    monitors[1].sim->set("AUBS", 9);
    // Must exist before the click, which opens the chooser. Index 1 is the second ticked monitor,
    // here monitor 2.
    ChooserScript chooser(1);
    Click(Id::kReceiveId);
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(Received(1), kReadAudio);
    EXPECT_EQ(EditText(Id::kTrebleEditId), "-7");
    EXPECT_EQ(SliderOf(Id::kBassSliderId)->value(), 9);
    EXPECT_EQ(settings.audio.received, 1);
}

TEST_F(AudioPageTest, ResetInMultiModeResetsEveryTickedMonitorAndShowsZeros) {
    OpenAudio({"QVR-5501", "QVR-5501", "QVR-5501"}, true, {1, 3});
    monitors[0].sim->set("AUTR", 5);
    // Multi mode has read nothing, so non-zero values are put into the record and shown by
    // Refresh. Otherwise the zeros expected after the reset would prove nothing.
    settings.audio = {5, -3, 2, 1};
    Page().Refresh();
    Click(Id::kResetId);
    EXPECT_EQ(Received(0), Strings{"ARST0003"});
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), Strings{"ARST0003"});
    // The simulated monitor carries out the reset itself, taking its treble from 5 to 0.
    EXPECT_EQ(monitors[0].sim->get("AUTR"), 0);
    EXPECT_EQ(settings.audio.AUTR, 0);
    EXPECT_EQ(settings.audio.AUBS, 0);
    EXPECT_EQ(settings.audio.AUBL, 0);
    // The zeros were filled in without asking a monitor, so the page does not count as received.
    EXPECT_EQ(settings.audio.received, 0);
    EXPECT_EQ(EditText(Id::kBassEditId), "0");
    EXPECT_EQ(SliderOf(Id::kBalanceSliderId)->value(), 0);
}

TEST_F(AudioPageTest, ResetInSingleModeReadsTheValuesBack) {
    OpenAudio({"QVR-5501"}, false, {1});
    hub.clearLog();
    Click(Id::kResetId);
    // The reset must come before the queries, or the page would show the values from before it.
    Strings expected{"ARST0003"};
    expected.insert(expected.end(), kReadAudio.begin(), kReadAudio.end());
    EXPECT_EQ(Received(0), expected);
    EXPECT_EQ(settings.audio.received, 1);
}

TEST_F(AudioPageTest, ResetNeedsFamily4AndAMonitor) {
    OpenAudio({"QVR-3101", "QVR-4401"}, true, {1});
    EXPECT_FALSE(Control(Id::kResetId)->isEnabled()) << "family 3";
    // Monitor 2 is ticked before monitor 1 is unticked, so the selection is not empty in between.
    Select(2);
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    ShowSelection(1, true);
    ClickTab(kAudioTab);
    EXPECT_TRUE(Control(Id::kResetId)->isEnabled()) << "family 4";

    // The page is not told of this change, so RESET stays enabled and the click reaches the
    // handler's own check for a monitor.
    tree->SetCheck(tree->FindItemByNumber(2, false), false);
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kResetId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsSelectMonitor);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    // No clearing is needed before this check: multi mode has read nothing, so both logs must
    // still be empty.
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(1).empty());
}

} // namespace
