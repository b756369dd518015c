// The CONTROL page end to end: shown by the operation tab control in its host, offscreen, against simulated LAN
// monitors through the real batch sender, dispatcher and link libraries. Size codes by input kind, the size row
// locked by a video-wall enlargement, the volume that unmutes, the information display, multi-mode Send.
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QTest>
#include <set>

namespace {

using Strings = std::vector<std::string>;
using Id = CRCOperation;
using dispatchtest::Choice;

// Position of the CONTROL page among the tabs, as ClickTab takes it.
constexpr int kControlTab = 0;
constexpr int kPcInput = 4; // analogue PC
constexpr int kAvInput = 9; // AV video
constexpr int kWithBoard = 1;
// The full read in its fixed order. Two tests expect a shorter list: WIDE is left out under a
// video-wall enlargement, and PTDF on a model without the display colour pattern.
const Strings kReadControl{"EMHV????", "PTDF????", "WIDE????", "BMOD????", "VLMP????", "VOLM????", "MUTE????"};

// Handled as one group: their pushed states are compared together, and a lock disables all five.
const std::initializer_list<int> kSizeButtons{Id::kWideId, Id::kZoom1Id, Id::kZoom2Id, Id::kNormalId, Id::kDotByDotId};

// Fixture for the CONTROL page inside its tab control. Tests that must prepare the simulated
// monitor before the page is read make the steps of OpenControl themselves.
class ControlPageTest : public OperationTabTest {
protected:
    // The order matters: the monitors must exist before the tabs open, and the selection and input
    // kind must be in place before the tab is clicked, since showing the page in single mode reads
    // the monitor at once.
    void OpenControl(const Strings& models, bool multi, const std::vector<int>& chosen, int input) {
        AddMonitorModels(models, kWithBoard);
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(input, true);
        ClickTab(kControlTab);
        // Ends just this helper on failure; the calling test runs on.
        ASSERT_EQ(tabs->CurrentPage(), &tabs->ControlPage());
    }
    CRCOperation& Page() { return tabs->ControlPage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    std::string EditText(int id) { return ui::ToStdString(ui::FindControl<QLineEdit>(&Page(), id)->text()); }
    void TypeInto(int editId, const std::string& text) {
        auto* edit = ui::FindControl<QLineEdit>(&Page(), editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Returns the pushed buttons as a set, so one comparison proves both that the expected ones
    // are down and that the others are up. The ids must belong to CPushButton controls.
    std::set<int> PushedAmong(std::initializer_list<int> ids) {
        std::set<int> pushed;
        for (int id : ids) {
            if (dynamic_cast<CPushButton*>(Control(id))->IsPushed())
                pushed.insert(id);
        }
        return pushed;
    }
};

// The size buttons' codes by input kind, both ways: what a stored WIDE pushes and what a click sends.
struct SizeCase {
    // The input kind decides how the WIDE number maps to a button, for reading as well as for
    // sending.
    int input;
    int storedWide;
    std::set<int> pushed;
    int clicked;
    // Empty when the click must send nothing.
    std::string sent;
};

// Runs on the same fixture, once for each row of the table below.
class SizeCodes : public ControlPageTest, public testing::WithParamInterface<SizeCase> {};

TEST_P(SizeCodes, FollowTheInputKind) {
    const SizeCase& c = GetParam();
    AddMonitorModels({"QVR-7709"}, kWithBoard);
    // Set before the tab is clicked, because showing the page is what reads WIDE into the settings
    // and pushes the matching button.
    monitors[0].sim->set("WIDE", c.storedWide);
    OpenTabs(false);
    Select(1);
    ShowSelection(c.input, true);
    ClickTab(kControlTab);
    EXPECT_EQ(settings.control.WIDE, c.storedWide);
    EXPECT_EQ(PushedAmong(kSizeButtons), c.pushed);
    hub.clearLog();
    Click(c.clicked);
    // An empty text stands for an empty log, not for a log holding one empty line.
    EXPECT_EQ(Received(0), c.sent.empty() ? Strings{} : Strings{c.sent});
}

// The two input kinds swap codes in pairs. On PC input 4 is Zoom 1 and 2 is Normal, on AV the
// other way round; on PC 5 is Zoom 2 and 3 is Dot by Dot, on AV again reversed. A stored 0 pushes
// no button, so even Wide then counts as a change and is sent.
INSTANTIATE_TEST_SUITE_P(
    ByInput, SizeCodes,
    testing::Values(SizeCase{kPcInput, 4, {Id::kZoom1Id}, Id::kNormalId, "WIDE0002"},
                    SizeCase{kAvInput, 4, {Id::kNormalId}, Id::kZoom1Id, "WIDE0002"},
                    SizeCase{kPcInput, 2, {Id::kNormalId}, Id::kZoom1Id, "WIDE0004"},
                    SizeCase{kAvInput, 3, {Id::kZoom2Id}, Id::kDotByDotId, "WIDE0005"},
                    SizeCase{kPcInput, 5, {Id::kZoom2Id}, Id::kDotByDotId, "WIDE0003"},
                    SizeCase{kPcInput, 1, {Id::kWideId}, Id::kWideId, ""}, // already pushed: nothing sent
                    SizeCase{kPcInput, 0, {}, Id::kWideId, "WIDE0001"}));

// Monitor 2 is selected, so its traffic is at index 1, and index 0 must stay empty.
TEST_F(ControlPageTest, SingleModeReadsThePageAndSendsEachChangeToTheCaretMonitorOnly) {
    AddMonitorModels({"QVR-7709", "QVR-7709"}, kWithBoard);
    // Values unlike the starting ones, so what the page shows can only have come from the read;
    // colour mode 3, for one, pushes the sRGB button.
    monitors[1].sim->set("BMOD", 3);
    monitors[1].sim->set("VLMP", 20);
    monitors[1].sim->set("VOLM", 10);
    monitors[1].sim->set("MUTE", 1);
    OpenTabs(false);
    Select(2);
    ShowSelection(kPcInput, true);
    // Marked as read beforehand, so that the drop to 0 after the colour mode change can be seen.
    settings.picture.received = 1;
    ClickTab(kControlTab);
    EXPECT_EQ(Received(1), kReadControl);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(PushedAmong({Id::kStdId, Id::kVividId, Id::kSrgbId, Id::kHighIlluminanceId}), std::set<int>{Id::kSrgbId});
    EXPECT_EQ(EditText(Id::kBrightEditId), "20");
    EXPECT_EQ(EditText(Id::kVolumeEditId), "10");
    EXPECT_EQ(PushedAmong({Id::kMuteOnId, Id::kMuteOffId}), std::set<int>{Id::kMuteOnId});
    EXPECT_TRUE(Control(Id::kSrgbId)->isEnabled()) << "PC input";
    EXPECT_TRUE(Control(Id::kInfoDisplay2Id)->isEnabled()) << "expansion board";
    EXPECT_FALSE(Control(Id::kInfoDisplayOffId)->isVisible());
    EXPECT_FALSE(Control(Id::kSendId)->isVisible());

    hub.clearLog();
    Click(Id::kVividId);
    TypeInto(Id::kBrightEditId, "25");
    Click(Id::kInfoDisplay1Id);
    // One command per action, in the order of the actions: no Send is needed in single mode.
    EXPECT_EQ(Received(1), (Strings{"BMOD0002", "VLMP0025", "DPIF0001"}));
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(settings.control.BMOD, 2);
    EXPECT_EQ(settings.picture.received, 0) << "a new colour mode has the picture page read again";
    EXPECT_EQ(monitors[1].sim->get("VLMP"), 25);

    // A new volume unmutes the monitor by itself: the page shows MUTE OFF and sends no MUTE.
    hub.clearLog();
    TypeInto(Id::kVolumeEditId, "12");
    EXPECT_EQ(Received(1), Strings{"VOLM0012"});
    // The page changes its own MUTE record from 1 to 0 along with the volume, from 10 to 12,
    // without a command of its own.
    EXPECT_EQ(settings.control.MUTE, 0);
    EXPECT_EQ(PushedAmong({Id::kMuteOnId, Id::kMuteOffId}), std::set<int>{Id::kMuteOffId});
    // The same volume sent again leaves MUTE alone.
    Page().SetMute(true);
    // Cleared after SetMute, so the log below covers the volume alone.
    hub.clearLog();
    // The edit already shows 12. The command still goes out, but as the value has not changed, the
    // page must not assume that the monitor was unmuted.
    TypeInto(Id::kVolumeEditId, "12");
    EXPECT_EQ(Received(1), Strings{"VOLM0012"});
    EXPECT_EQ(settings.control.MUTE, 1);
    EXPECT_EQ(PushedAmong({Id::kMuteOnId, Id::kMuteOffId}), std::set<int>{Id::kMuteOnId});
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(ControlPageTest, ARefusedSendKeepsTheOldValueOnScreen) {
    AddMonitorModels({"QVR-7709"}, kWithBoard);
    // Refuses set commands alone, so the read on show still succeeds and gives MUTE its starting
    // value of 0.
    monitors[0].sim->addFault(RefuseSets("MUTE"));
    OpenTabs(false);
    Select(1);
    ShowSelection(kAvInput, true);
    ClickTab(kControlTab);
    ASSERT_EQ(settings.control.MUTE, 0);
    boxes.Answer(Choice::SkipCommand);
    hub.clearLog();
    Click(Id::kMuteOnId);
    EXPECT_EQ(Received(0), Strings{"MUTE0001"});
    EXPECT_EQ(boxes.Seen().size(), 1u);
    // Both the record and the pushed button must stay at MUTE OFF: the page takes over a new value
    // after the monitor has accepted it, not on the click.
    EXPECT_EQ(settings.control.MUTE, 0);
    EXPECT_EQ(PushedAmong({Id::kMuteOnId, Id::kMuteOffId}), std::set<int>{Id::kMuteOffId});
}

TEST_F(ControlPageTest, AVideoWallEnlargementLocksTheSizeRowButStillReadsPtdf) {
    AddMonitorModels({"QVR-7709"}, kWithBoard);
    // Any size stored in the monitor is beside the point while this enlargement is on.
    monitors[0].sim->set("EMHV", 22);
    monitors[0].sim->set("WIDE", 3);
    OpenTabs(false);
    Select(1);
    ShowSelection(kPcInput, true);
    ClickTab(kControlTab);
    // EMHV comes first because its reply decides the rest: with the enlargement found, WIDE is
    // missing from the list although the monitor holds a 3.
    EXPECT_EQ(Received(0), (Strings{"EMHV????", "PTDF????", "BMOD????", "VLMP????", "VOLM????", "MUTE????"}));
    EXPECT_EQ(settings.videoWallActive, 1);
    for (int id : kSizeButtons)
        EXPECT_FALSE(Control(id)->isEnabled()) << id;
    EXPECT_FALSE(Control(Id::kSizeLabelId)->isEnabled());
    // Must have room for every record the page can build; five is the most seen in this test.
    std::vector<ST_MONITOR_COMMAND> records(8);
    const int count = Page().BuildSendRecords(true, records.data());
    // Four records instead of five: the size record is left out, which makes the colour mode the
    // first one.
    ASSERT_EQ(count, 4);
    EXPECT_STREQ(records[0].command, "BMOD0000");

    // Without the enlargement, but with the display colour pattern on, the row stays locked.
    settings.videoWallActive = 0;
    settings.picture.PTDF = 1;
    // The settings were changed directly, so the page has to be refreshed before its buttons
    // follow.
    Page().Refresh();
    EXPECT_FALSE(Control(Id::kWideId)->isEnabled());
    settings.picture.PTDF = 0;
    Page().Refresh();
    EXPECT_TRUE(Control(Id::kWideId)->isEnabled());
    // With null it just counts. With both locks gone the size record is back, making five.
    EXPECT_EQ(Page().BuildSendRecords(true, nullptr), 5);
}

TEST_F(ControlPageTest, MultiModeTicksAndSendsToTheTickedMonitorsOnly) {
    OpenControl({"QVR-7709", "QVR-7709", "QVR-7709"}, true, {1, 3}, kAvInput);
    EXPECT_TRUE(Received(0).empty()) << "multi mode reads nothing on show";
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());
    EXPECT_TRUE(Control(Id::kSizeCheckId)->isVisible());
    EXPECT_FALSE(Control(Id::kSizeLabelId)->isVisible());
    // Starts muted, so that the MUTE OFF click below is a real change and ticks its box.
    settings.control.MUTE = 1;
    Page().Refresh();

    Click(Id::kZoom2Id);
    Click(Id::kMuteOffId);
    TypeInto(Id::kVolumeEditId, "7");
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Ticked(Id::kSizeCheckId));
    EXPECT_TRUE(Ticked(Id::kMuteCheckId));
    EXPECT_TRUE(Ticked(Id::kVolumeCheckId));
    EXPECT_FALSE(Ticked(Id::kColorModeCheckId));
    EXPECT_EQ(settings.control.MUTE, 0);
    // Muted again before the volume goes from 7 to 8. In single mode such a change would set MUTE
    // to 0.
    Click(Id::kMuteOnId);
    TypeInto(Id::kVolumeEditId, "8");
    EXPECT_EQ(settings.control.MUTE, 1) << "multi mode leaves MUTE as it is";

    // The information display has no check box: it goes out at once to every ticked monitor.
    ASSERT_TRUE(Control(Id::kInfoDisplay2Id)->isEnabled());
    ASSERT_TRUE(Control(Id::kInfoDisplay2Id)->isVisible());
    Click(Id::kInfoDisplay2Id);
    EXPECT_EQ(Received(0), Strings{"DPIF0002"});
    EXPECT_EQ(Received(2), Strings{"DPIF0002"});

    hub.clearLog();
    Click(Id::kSendId);
    // In page order, not click order: MUTE was clicked before the volume was typed, yet VOLM goes
    // first. Zoom 2 is WIDE 3 on AV input, and the unticked colour mode is absent.
    const Strings sent{"WIDE0003", "VOLM0008", "MUTE0001"};
    EXPECT_EQ(Received(0), sent);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), sent);

    // Nothing ticked: the warning; no monitor: the error, for Send and the information display alike.
    for (int id : {Id::kSizeCheckId, Id::kVolumeCheckId, Id::kMuteCheckId})
        ui::FindControl<QAbstractButton>(&Page(), id)->setChecked(false);
    hub.clearLog();
    // Three answers for the four clicks that follow, because Receive without a monitor raises no
    // prompt.
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    // Both ticked monitors are taken out of the selection, so from here on the missing monitor is
    // reported and no longer the missing tick.
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    tree->SetCheck(tree->FindItemByNumber(3, false), false);
    Click(Id::kInfoDisplay1Id);
    Click(Id::kReceiveId); // silent without a monitor
    Click(Id::kSendId);
    // The prompts are kept in the order they came up: Send with nothing ticked, the information
    // display without a monitor, then Send without a monitor.
    ASSERT_EQ(prompts_.Calls().size(), 3u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsCheckItemToSend);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_EQ(prompts_.Calls()[1].message.textId, kIdsSelectMonitor);
    EXPECT_EQ(prompts_.Calls()[1].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(prompts_.Calls()[2].message.textId, kIdsSelectMonitor);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << i;
}

TEST_F(ControlPageTest, ReceiveReadsTheMonitorChosenAmongTheTickedOnes) {
    OpenControl({"QVR-5501", "QVR-5501"}, true, {1, 2}, kAvInput);
    monitors[1].sim->set("VOLM", 17);
    // Counts from 0, so this picks the second ticked monitor, the one whose volume was set to 17.
    // It is set up before the click, during which the chooser runs.
    ChooserScript chooser(1);
    Click(Id::kReceiveId);
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    // Family 5 has no display colour pattern to read.
    EXPECT_EQ(Received(1), (Strings{"EMHV????", "WIDE????", "BMOD????", "VLMP????", "VOLM????", "MUTE????"}));
    EXPECT_EQ(EditText(Id::kVolumeEditId), "17");
    // Marked as read once the chosen monitor has answered, even though several monitors are
    // ticked.
    EXPECT_EQ(settings.control.received, 1);
}

} // namespace
