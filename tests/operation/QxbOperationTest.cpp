// The expansion-board page of television-type monitors, shown by the operation tab control in its host,
// offscreen, against simulated monitors through the real batch sender, dispatcher and link libraries: the
// lines each monitor received for clicks, typed values, Send and Receive in both modes.
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QLineEdit>
#include <QTest>
#include <set>

namespace {

using Strings = std::vector<std::string>;
using Id = CQXBRcOperation;
using dispatchtest::Choice;

constexpr int kAvInput = 9;

// Monitor numbers passed to OpenBoard start at 1, while monitors[] and Received() count from 0:
// choosing {1, 3} means looking at Received(0) and Received(2). The helpers look their widgets up
// on every call and go through tabs, so OpenBoard must run before any of them.
class QxbPageTest : public OperationTabTest {
protected:
    // TV-type monitors, the tab control (single or multi mode) with the chosen monitors, the page shown.
    void OpenBoard(int count, bool multi, const std::vector<int>& chosen) {
        AddMonitorModels(std::vector<std::string>(static_cast<size_t>(count), "PELMAR"));
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(kAvInput, true);
        ASSERT_EQ(tabs->CurrentPage(), &tabs->BoardPage());
    }
    CQXBRcOperation& Page() { return tabs->BoardPage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    // Gives null when the control is missing or is not a CPushButton. The single mode test relies
    // on this for the sleep timer, and PushedAmong dereferences the result, so it may only be
    // given ids of latching buttons.
    CPushButton* Latched(int id) { return dynamic_cast<CPushButton*>(Control(id)); }
    QLineEdit* Field(int id) { return ui::FindControl<QLineEdit>(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    // Returns the whole set of pushed ids, so comparing it with a one-element set proves both that
    // the expected button is pushed and that no other in the group is.
    std::set<int> PushedAmong(std::initializer_list<int> ids) {
        std::set<int> pushed;
        for (int id : ids) {
            if (Latched(id)->IsPushed())
                pushed.insert(id);
        }
        return pushed;
    }
    // Clearing first makes the text replace the old value instead of extending it, and Return
    // commits the entry. With an empty text only the Return key is sent, which is how the empty
    // case is tested.
    void Type(int editId, const char* text) {
        QLineEdit* edit = Field(editId);
        edit->setFocus();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

const std::initializer_list<int> kWideButtons{Id::kWideSideBarId,   Id::kWideSStretchId, Id::kWideZoomAvId,
                                              Id::kWideStretchAvId, Id::kWideNormalPcId, Id::kWideZoomPcId,
                                              Id::kWideStretchPcId, Id::kWideDotByDotId, Id::kWideFullScreenId};
const std::initializer_list<int> kAvButtons{Id::kAvStandardId,     Id::kAvMovieId,   Id::kAvGameId, Id::kAvUserId,
                                            Id::kAvDynamicFixedId, Id::kAvDynamicId, Id::kAvPcId};
// Compared as a vector, so the order of the queries matters as well as their number.
const Strings kAutoRead{"WIDE????", "AVMD????", "VOLM????", "MUTE????", "ACSU????"};

TEST_F(QxbPageTest, SingleModeReadsFiveValuesOnceAndSendsClicksAtOnce) {
    OpenBoard(2, false, {1});
    sim::Monitor& first = *monitors[0].sim;
    EXPECT_EQ(Received(0), kAutoRead) << "position, clock and phase are not read automatically";
    EXPECT_TRUE(Received(1).empty());
    // Stands at 1 after five values here and after nine in the Receive test, so it does not count
    // single values.
    EXPECT_EQ(boardSettings.received, 1);
    EXPECT_TRUE(Control(Id::kNoteId)->isVisible());
    EXPECT_FALSE(Control(Id::kSendId)->isVisible());
    EXPECT_FALSE(Control(Id::kWideCheckId)->isVisible());

    hub.clearLog();
    Click(Id::kWideZoomPcId);
    Click(Id::kWideZoomPcId); // already pushed: nothing more
    Click(Id::kMuteOnId);
    Click(Id::kSleep90Id);
    // Four clicks give three commands, because the repeated wide click adds nothing. Each command
    // is a four-letter name and a parameter padded to four characters, so 6 becomes 0006.
    EXPECT_EQ(Received(0), (Strings{"WIDE0006", "MUTE0001", "OFTM0003"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(boardSettings.WIDE, 6);
    EXPECT_EQ(first.get("WIDE"), 6);
    EXPECT_EQ(PushedAmong(kWideButtons), std::set<int>{Id::kWideZoomPcId});
    EXPECT_FALSE(Latched(Id::kSleep90Id)) << "the sleep timer buttons are never pushed";

    // A volume change unmutes the page's view without sending MUTE.
    hub.clearLog();
    Type(Id::kVolumeEditId, "25");
    EXPECT_EQ(Received(0), (Strings{"VOLM0025"}));
    // The click above had turned mute on. Typing a volume moves the stored value to 2 and the
    // pushed button to off, although the log holds only the VOLM command.
    EXPECT_EQ(boardSettings.MUTE, 2);
    EXPECT_EQ(PushedAmong({Id::kMuteOnId, Id::kMuteOffId}), std::set<int>{Id::kMuteOffId});

    // Stored values outside the buttons push the fallbacks.
    boardSettings.WIDE = 0;
    boardSettings.AVMD = 0;
    // The fields were written behind the page's back, so the buttons follow them only after
    // Refresh. The value 0 matches no button in either group.
    Page().Refresh();
    EXPECT_EQ(PushedAmong(kWideButtons), std::set<int>{Id::kWideStretchPcId});
    EXPECT_EQ(PushedAmong(kAvButtons), std::set<int>{Id::kAvPcId});
}

TEST_F(QxbPageTest, AvModeReadsTheSurroundBackAndDynamicFixedDisablesIt) {
    OpenBoard(1, false, {1});
    // Set directly on the simulated monitor after the opening read, so the 2 expected below must
    // come from the monitor's reaction to the new mode and not from this value.
    monitors[0].sim->set("ACSU", 1);
    hub.clearLog();
    Click(Id::kAvDynamicFixedId);
    EXPECT_EQ(Received(0), (Strings{"AVMD0005", "ACSU????"}));
    EXPECT_EQ(boardSettings.AVMD, 5);
    EXPECT_FALSE(Control(Id::kSurroundOnId)->isEnabled());
    EXPECT_FALSE(Control(Id::kSurroundLabelId)->isEnabled());
    EXPECT_EQ(boardSettings.ACSU, 2) << "the monitor turned its surround off with the AV mode";
    EXPECT_TRUE(Latched(Id::kSurroundOffId)->IsPushed()) << "the value read back is still shown";
    // The count is one lower than the 5 found after leaving the dynamic fixed mode, because a
    // disabled surround row is not sent even though its button still shows a value.
    EXPECT_EQ(Page().BuildSendRecords(true, nullptr), 4) << "send-all leaves ACSU out";

    hub.clearLog();
    Click(Id::kAvMovieId);
    EXPECT_EQ(Received(0), (Strings{"AVMD0002", "ACSU????"}));
    EXPECT_TRUE(Control(Id::kSurroundOnId)->isEnabled());
    EXPECT_EQ(Page().BuildSendRecords(true, nullptr), 5);
}

// A typed position goes out only when it fits the four-character parameter; the monitor's own refusal puts the
// old value back as well.
TEST_F(QxbPageTest, TypedPositionsAreSentOnlyWhenTheyFit) {
    OpenBoard(1, false, {1});
    struct Case {
        int editId;
        const char* typed;
        const char* sent; // nullptr: refused on the page
        int stored;
    };
    // The rows run in order on one page, so each refused entry expects the value left by the last
    // accepted one for that field: "-25" is stored, then "12345" and "-1000", both five characters
    // long, leave -25. The sign takes one of the four places, so -25 goes out as -025.
    const Case cases[] = {
        {Id::kHPosEditId, "-25", "HPOS-025", -25}, {Id::kVPosEditId, "120", "VPOS0120", 120},
        {Id::kHPosEditId, "12345", nullptr, -25},  {Id::kHPosEditId, "-1000", nullptr, -25},
        {Id::kVPosEditId, "12ab", nullptr, 120},   {Id::kVPosEditId, "", nullptr, 120},
        {Id::kHPosEditId, "-", nullptr, -25},      {Id::kHPosEditId, "800", "HPOS0800", 800},
    };
    for (const Case& c : cases) {
        hub.clearLog();
        Type(c.editId, c.typed);
        EXPECT_EQ(Received(0), c.sent ? Strings{c.sent} : Strings{}) << c.typed;
        const int stored = c.editId == Id::kHPosEditId ? boardSettings.HPOS : boardSettings.VPOS;
        EXPECT_EQ(stored, c.stored) << c.typed;
        EXPECT_EQ(Field(c.editId)->text().toStdString(), std::to_string(c.stored)) << "old value shown: " << c.typed;
    }
    // Entries refused on the page are put back silently, without a prompt.
    EXPECT_TRUE(prompts_.Calls().empty());

    // The monitor refuses a value out of its range: the old one comes back.
    monitors[0].sim->addFault(RefuseSets("VPOS"));
    // 9999 fits four characters, so it passes the page's check and only the monitor can refuse it.
    // The answer is prepared first because the message box comes up while the value is being sent.
    boxes.Answer(Choice::SkipCommand);
    hub.clearLog();
    Type(Id::kVPosEditId, "9999");
    EXPECT_EQ(Received(0), (Strings{"VPOS9999"}));
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(boardSettings.VPOS, 120);
    EXPECT_EQ(Field(Id::kVPosEditId)->text().toStdString(), "120");
}

TEST_F(QxbPageTest, MultiModeSendsTheTickedRowsWideIncluded) {
    OpenBoard(3, true, {1, 3});
    EXPECT_TRUE(Received(0).empty()) << "no automatic read in multi mode";
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());
    EXPECT_FALSE(Control(Id::kNoteId)->isVisible());

    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsCheckItemToSend);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);

    // In this mode a click on a wide or mute button only ticks its row. The logs checked below,
    // which hold nothing but the sleep command, prove that nothing else was sent yet.
    Click(Id::kWideDotByDotId);
    Click(Id::kMuteOnId);
    Click(Id::kSleep30Id); // set only: goes out at once, ticks nothing
    Type(Id::kHPosEditId, "-7");
    // Ticked without typing anything: this one box covers two commands, and both go out with their
    // current value of 0.
    ui::FindControl<QAbstractButton>(&Page(), Id::kClockPhaseCheckId)->setChecked(true);
    EXPECT_TRUE(Ticked(Id::kWideCheckId));
    EXPECT_TRUE(Ticked(Id::kHPosCheckId));
    // The two are WIDE and MUTE. HPOS, clock and phase are ticked too but are left out here,
    // whereas the page's own Send button below sends all five.
    EXPECT_EQ(Page().BuildSendRecords(false, nullptr), 2) << "the tab control's send takes no position";
    const Strings sleep{"OFTM0001"};
    EXPECT_EQ(Received(0), sleep);
    EXPECT_EQ(Received(2), sleep);

    hub.clearLog();
    Click(Id::kSendId);
    const Strings sent{"WIDE0008", "MUTE0001", "HPOS-007", "CLCK0000", "PHSE0000"};
    EXPECT_EQ(Received(0), sent);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), sent);
    EXPECT_EQ(monitors[2].sim->get("WIDE"), 8);
}

TEST_F(QxbPageTest, ReceiveReadsNineValuesFromTheChosenMonitor) {
    OpenBoard(2, true, {1, 2});
    sim::Monitor& second = *monitors[1].sim;
    // These values exist only in the second monitor, and they differ from one another, so a reply
    // placed in the wrong field would show.
    second.set("HPOS", -40);
    second.set("VPOS", 77);
    second.set("CLCK", 150);
    second.set("PHSE", 21);
    second.set("AVMD", 3);
    // Must exist before the click, since the chooser opens while Receive is being handled. Index 1
    // is the second monitor, and although both are selected, only that one is queried.
    ChooserScript chooser(1);
    Click(Id::kReceiveId);
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(Received(1), (Strings{"WIDE????", "AVMD????", "VOLM????", "MUTE????", "ACSU????", "HPOS????", "VPOS????",
                                    "CLCK????", "PHSE????"}));
    EXPECT_EQ(Field(Id::kHPosEditId)->text().toStdString(), "-40");
    EXPECT_EQ(Field(Id::kVPosEditId)->text().toStdString(), "77");
    EXPECT_EQ(Field(Id::kClockEditId)->text().toStdString(), "150");
    EXPECT_EQ(Field(Id::kPhaseEditId)->text().toStdString(), "21");
    EXPECT_EQ(PushedAmong(kAvButtons), std::set<int>{Id::kAvGameId});
    EXPECT_EQ(boardSettings.received, 1);
}

TEST_F(QxbPageTest, WithoutAMonitorSendComplainsAndTheOthersStaySilent) {
    OpenBoard(1, true, {1});
    // Unticked after the page is open, so the page stays on show with no monitor selected.
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    Click(Id::kReceiveId);
    Click(Id::kSleep60Id);
    // Checked before Send is clicked, so the single prompt counted below can only come from Send.
    EXPECT_TRUE(prompts_.Calls().empty());
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    // No row is ticked either, yet the complaint is about the monitor and not about the missing
    // tick: the monitor is checked first.
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsSelectMonitor);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_TRUE(Received(0).empty());
}

} // namespace
