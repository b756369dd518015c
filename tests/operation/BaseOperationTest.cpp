// The operation page framework through a small page, offscreen, against simulated LAN monitors: each kind of
// value item in single mode (sent at once to the caret monitor, the old value back when the monitor refuses) and
// in multi mode (only ticked, then sent by Send to every ticked monitor), Receive from one chosen monitor, and
// the message page.
#include "Stellwarden/dispatch/CSelectMonitorDlg.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/tabs/CInvalidOperation.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTest>

namespace {

using dispatchtest::Choice;
using Strings = std::vector<std::string>;

std::string Text(QLineEdit* edit) {
    return ui::ToStdString(edit->text());
}

// Two monitors with the first one selected. The second is there to show that a change does not
// reach a monitor outside the selection.
class SingleMode : public OperationPageTest {
protected:
    void SetUp() override {
        // The base setup has to run first, then the monitors are added, the page is opened over
        // them and one is selected. The argument false opens the page in single mode.
        OperationPageTest::SetUp();
        AddMonitors(2);
        OpenPage(false);
        Select(1);
    }
};

// Volume goes 15, 16, 17, 20 through three different controls. After each step the other controls
// must show the new value without sending it again, which the exact command list at the end would
// reveal.
TEST_F(SingleMode, EveryValueItemKindSendsAtOnceToTheCaretMonitorOnly) {
    ASSERT_EQ(settings.control.VOLM, 15);
    ClickArrow(TestPage::kVolumeSpin, true);
    EXPECT_EQ(settings.control.VOLM, 16);
    EXPECT_EQ(Text(Edit(TestPage::kVolumeEdit)), "16");
    EXPECT_EQ(Slider(TestPage::kVolumeSlider)->value(), 16);

    QTest::keyClick(Slider(TestPage::kVolumeSlider), Qt::Key_Right); // a keyboard move, no capture
    EXPECT_EQ(settings.control.VOLM, 17);
    EXPECT_EQ(Text(Edit(TestPage::kVolumeEdit)), "17");

    TypeAndEnter(TestPage::kVolumeEdit, "20");
    EXPECT_EQ(settings.control.VOLM, 20);
    EXPECT_EQ(Slider(TestPage::kVolumeSlider)->value(), 20);

    List(TestPage::kModeList)->setFocus();
    // The value sent belongs to the list entry and is not its row number: STD is 0, while VIVID in
    // the next row is 2.
    QTest::keyClick(List(TestPage::kModeList), Qt::Key_Down); // STD -> VIVID
    EXPECT_EQ(settings.control.BMOD, 2);

    QTest::mouseClick(page->MuteButton(TestPage::kMuteOn), Qt::LeftButton);
    EXPECT_EQ(settings.control.MUTE, 1);
    EXPECT_TRUE(page->MuteButton(TestPage::kMuteOn)->IsPushed());
    EXPECT_FALSE(page->MuteButton(TestPage::kMuteOff)->IsPushed());
    QTest::mouseClick(page->MuteButton(TestPage::kMuteOn), Qt::LeftButton); // already on: nothing sent

    // One command for each real change, in the order made. The second click on the pressed mute
    // button adds none.
    EXPECT_EQ(Received(0), (Strings{"VOLM0016", "VOLM0017", "VOLM0020", "BMOD0002", "MUTE0001"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(monitors[0].sim->get("VOLM"), 20);
    for (int check : {TestPage::kVolumeCheck, TestPage::kModeCheck, TestPage::kMuteCheck})
        EXPECT_FALSE(Button(check)->isChecked()) << "single mode ticks nothing";
    EXPECT_TRUE(prompts_.Calls().empty());
}

// While the thumb is held, the edit follows it but nothing is sent. The release sends the final
// value once, so a drag does not flood the monitor with commands.
TEST_F(SingleMode, DraggingShowsTheValuesAndSendsOnceOnRelease) {
    QSlider* slider = Slider(TestPage::kVolumeSlider);
    // Drag returns the edit's text at each point. The slider may not land exactly on the values
    // asked for, so the checks compare the texts with each other and with the value on release.
    const Strings shown = Drag(TestPage::kVolumeSlider, {18, 22, 25});
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_NE(shown[0], "15");
    EXPECT_NE(shown[0], shown[2]) << "the edit follows the thumb";
    const int released = slider->value();
    EXPECT_EQ(shown.back(), std::to_string(released));
    EXPECT_EQ(settings.control.VOLM, released);
    // The two zeros fill the four digits only for a two-digit value, which a release near 25
    // gives.
    EXPECT_EQ(Received(0), (Strings{"VOLM00" + std::to_string(released)})) << "one command, on release";
}

// Treble has a step of 2 and a range of -10 to 10. Typing -3 gives -2 and not -4, because the
// remainder is dropped toward zero; 15 ends at 10, and text that is no number counts as 0.
TEST_F(SingleMode, QuantisedItemsSendMultiplesOfTheStepTruncatedTowardZero) {
    struct Case {
        const char* typed;
        int sent;
    };
    for (const Case& c : {Case{"7", 6}, Case{"-3", -2}, Case{"15", 10}, Case{"x", 0}, Case{"-11", -10}}) {
        hub.clearLog();
        settings.audio.AUTR = 4; // so that every case changes the value
        TypeAndEnter(TestPage::kTrebleEdit, c.typed);
        char expected[16];
        // The width of four includes the minus sign, so -2 becomes -002 and 6 becomes 0006.
        std::snprintf(expected, sizeof expected, "AUTR%04d", c.sent);
        EXPECT_EQ(Received(0), (Strings{expected})) << "typed " << c.typed;
        EXPECT_EQ(settings.audio.AUTR, c.sent);
        EXPECT_EQ(Slider(TestPage::kTrebleSlider)->value(), c.sent);
    }
    // The up-down control of a quantised item moves by exactly the step.
    settings.audio.AUTR = 0;
    // The record was changed behind the page's back. Refresh brings the controls to 0, so that the
    // arrow steps from there to -2.
    page->Refresh();
    hub.clearLog();
    ClickArrow(TestPage::kTrebleSpin, false);
    EXPECT_EQ(settings.audio.AUTR, -2);
    EXPECT_EQ(Received(0), (Strings{"AUTR-002"}));
}

// Unlike a typed value, which is moved to the end of the range, an arrow step that would leave the
// range is dropped whole.
TEST_F(SingleMode, AStepBeyondTheRangeSendsNothingAndKeepsTheControlsInStep) {
    TypeAndEnter(TestPage::kVolumeEdit, "31");
    hub.clearLog();
    ClickArrow(TestPage::kVolumeSpin, true);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(settings.control.VOLM, 31);
    // The up-down control keeps a position of its own, which must not run on to 32 while the
    // record and the edit stay at 31.
    EXPECT_EQ(Spin(TestPage::kVolumeSpin)->GetPos(), 31);
    EXPECT_EQ(Text(Edit(TestPage::kVolumeEdit)), "31");

    // Treble at 9 (not a multiple of its step): a step of 2 up is beyond 10, and the controls stay at 9.
    settings.audio.AUTR = 9;
    page->Refresh();
    // 9 + 2 = 11 lies outside the range. The value is neither cut to 10 nor rounded to 8, and
    // nothing is sent.
    ClickArrow(TestPage::kTrebleSpin, true);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(settings.audio.AUTR, 9);
    EXPECT_EQ(Slider(TestPage::kTrebleSlider)->value(), 9);
    EXPECT_EQ(Text(Edit(TestPage::kTrebleEdit)), "9");
}

// A change is written, sent and, when the monitor refuses it, taken back everywhere. If one
// control kept the refused value, the next change made through it would start from the wrong
// number.
TEST_F(SingleMode, ARefusedValuePutsTheOldValueBackIntoRecordAndControls) {
    monitors[0].sim->addFault(RefuseSets("VOLM"));
    monitors[0].sim->addFault(RefuseSets("BMOD"));
    // One answer for each of the four refused commands below, queued before the first because
    // every refusal opens a box.
    boxes.Answer(Choice::SkipCommand)
        .Answer(Choice::SkipCommand)
        .Answer(Choice::SkipCommand)
        .Answer(Choice::SkipCommand);

    // The old value must be back in all four places: the record, the slider, the up-down control
    // and the edit.
    const auto showsOldVolume = [this](const char* after) {
        EXPECT_EQ(settings.control.VOLM, 15) << after;
        EXPECT_EQ(Slider(TestPage::kVolumeSlider)->value(), 15) << after;
        EXPECT_EQ(Spin(TestPage::kVolumeSpin)->GetPos(), 15) << after;
        EXPECT_EQ(Text(Edit(TestPage::kVolumeEdit)), "15") << after;
    };
    ClickArrow(TestPage::kVolumeSpin, true);
    showsOldVolume("an up-down step");
    TypeAndEnter(TestPage::kVolumeEdit, "25");
    showsOldVolume("a typed value");
    // Sends 14 only if the slider really went back to 15. Had it kept the refused 25, the command
    // would be VOLM0024.
    QTest::keyClick(Slider(TestPage::kVolumeSlider), Qt::Key_Left);
    showsOldVolume("a slider move");
    List(TestPage::kModeList)->setFocus();
    QTest::keyClick(List(TestPage::kModeList), Qt::Key_Down);
    EXPECT_EQ(settings.control.BMOD, 0);
    // The list returns to its old entry as well, so that it agrees with the 0 in the record.
    EXPECT_EQ(List(TestPage::kModeList)->currentText(), "STD");
    EXPECT_EQ(Received(0), (Strings{"VOLM0016", "VOLM0025", "VOLM0014", "BMOD0002"}));
    EXPECT_EQ(boxes.Seen().size(), 4u);
    EXPECT_EQ(monitors[0].sim->get("VOLM"), 15);
}

TEST_F(SingleMode, ATypedValueWithoutEnterIsDiscardedWhenTheFocusLeaves) {
    QLineEdit* edit = Edit(TestPage::kVolumeEdit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "28");
    // Moving the focus to another edit ends the typing without Enter, and the page then writes the
    // recorded 15 back.
    Edit(TestPage::kTrebleEdit)->setFocus();
    EXPECT_EQ(Text(edit), "15");
    EXPECT_EQ(settings.control.VOLM, 15);
    // Enter after a rewrite by the page sends nothing: the edit is no longer modified.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(page->isVisible()) << "Enter never closes a page";
    QTest::keyClick(edit, Qt::Key_Escape);
    EXPECT_TRUE(page->isVisible()) << "nor does Esc";
}

TEST_F(SingleMode, NoSelectedMonitorShowsTheMessageAndKeepsTheValue) {
    // With the caret on the root there is no monitor to address. The arrow and Receive each report
    // this once, hence the two queued answers.
    tree->SelectRootItem();
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    ClickArrow(TestPage::kVolumeSpin, true);
    QTest::mouseClick(Button(TestPage::kReceive), Qt::LeftButton);
    const auto calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const auto& call : calls) {
        EXPECT_EQ(call.message.textId, kIdsSelectMonitor);
        EXPECT_EQ(call.message.text, "Please select monitor.");
        EXPECT_EQ(call.Icon(), ui::MB_ICONERROR);
    }
    // The step to 16 is not kept, because in single mode a value that cannot be sent must not stay
    // in the record or the edit.
    EXPECT_EQ(settings.control.VOLM, 15);
    EXPECT_EQ(Text(Edit(TestPage::kVolumeEdit)), "15");
    EXPECT_EQ(settings.control.received, 0);
}

// Three monitors and none selected, so each test ticks its own and can leave some out. The
// argument true opens the page in multi mode.
class MultiMode : public OperationPageTest {
protected:
    void SetUp() override {
        OperationPageTest::SetUp();
        AddMonitors(3);
        OpenPage(true);
    }
};

TEST_F(MultiMode, ChangesOnlyTickTheirItemsAndSendGoesToEveryTickedMonitor) {
    Select(1);
    Select(3);
    EXPECT_FALSE(ui::FindControlWidget(page, TestPage::kVolumeLabel)->isVisible());
    EXPECT_TRUE(Button(TestPage::kSend)->isVisible());

    // The arrow and the key take volume from 15 to 17. Send later makes a single record from this,
    // with the last value only.
    ClickArrow(TestPage::kVolumeSpin, true);
    QTest::keyClick(Slider(TestPage::kVolumeSlider), Qt::Key_Right);
    TypeAndEnter(TestPage::kTrebleEdit, "5");
    QTest::mouseClick(page->MuteButton(TestPage::kMuteOn), Qt::LeftButton);
    EXPECT_EQ(settings.control.VOLM, 17);
    // The step applies in multi mode as well: a typed 5 is cut to 4 before it is stored.
    EXPECT_EQ(settings.audio.AUTR, 4);
    EXPECT_EQ(settings.control.MUTE, 1);
    EXPECT_TRUE(Button(TestPage::kVolumeCheck)->isChecked());
    EXPECT_TRUE(Button(TestPage::kTrebleCheck)->isChecked());
    EXPECT_FALSE(Button(TestPage::kModeCheck)->isChecked()) << "not changed";
    EXPECT_TRUE(Button(TestPage::kMuteCheck)->isChecked());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << "nothing before Send";

    QTest::mouseClick(Button(TestPage::kSend), Qt::LeftButton);
    const Strings sent{"VOLM0017", "AUTR0004", "MUTE0001"};
    EXPECT_EQ(Received(0), sent);
    EXPECT_TRUE(Received(1).empty()) << "not ticked";
    EXPECT_EQ(Received(2), sent);
    EXPECT_EQ(monitors[2].sim->get("AUTR"), 4);

    // The drop-down list ticks its item too; Send again sends every ticked item.
    hub.clearLog();
    List(TestPage::kModeList)->setFocus();
    QTest::keyClick(List(TestPage::kModeList), Qt::Key_Down);
    EXPECT_EQ(settings.control.BMOD, 2);
    EXPECT_TRUE(Button(TestPage::kModeCheck)->isChecked());
    EXPECT_TRUE(Received(0).empty());
    QTest::mouseClick(Button(TestPage::kSend), Qt::LeftButton);
    // Records follow the order of the items on the page, not the order of the changes: the mode
    // was changed last but goes out before mute. The earlier ticks are still set after the first
    // Send.
    EXPECT_EQ(Received(2), (Strings{"VOLM0017", "AUTR0004", "BMOD0002", "MUTE0001"}));
    EXPECT_TRUE(prompts_.Calls().empty());
}

// Each Send lacks one thing. The first has a ticked item but no monitor and gives an error; the
// second has a monitor but no ticked item and gives a warning.
TEST_F(MultiMode, SendReportsNoMonitorAndNoTickedItem) {
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    ClickArrow(TestPage::kVolumeSpin, true); // ticks without a monitor: multi mode never sends on a change
    EXPECT_EQ(settings.control.VOLM, 16);
    QTest::mouseClick(Button(TestPage::kSend), Qt::LeftButton);
    Select(2);
    // The change above ticked volume, so the tick must be removed to reach the second message.
    Button(TestPage::kVolumeCheck)->setChecked(false);
    QTest::mouseClick(Button(TestPage::kSend), Qt::LeftButton);
    const auto calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].message.textId, kIdsSelectMonitor);
    EXPECT_EQ(calls[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(calls[1].message.text, "Please check the item to send.");
    EXPECT_EQ(calls[1].Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(Received(1).empty());
}

TEST_F(MultiMode, ReceiveReadsTheOneChosenMonitorAndMarksThePageReceived) {
    Select(1);
    Select(2);
    monitors[1].sim->set("VOLM", 7);
    monitors[1].sim->set("AUTR", -4);
    monitors[1].sim->set("BMOD", 3);
    monitors[1].sim->set("MUTE", 1);
    // Picks the second ticked monitor by its index from 0. The script must be in place before the
    // click that opens the chooser.
    ChooserScript chooser(1);
    ASSERT_TRUE(page->NeedsReceive());
    QTest::mouseClick(Button(TestPage::kReceive), Qt::LeftButton);
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    // Receive asks for every item of the page although none is ticked; the ticks matter only for
    // sending.
    EXPECT_EQ(Received(1), (Strings{"VOLM????", "AUTR????", "BMOD????", "MUTE????"}));
    EXPECT_EQ(settings.control.VOLM, 7);
    EXPECT_EQ(settings.audio.AUTR, -4);
    EXPECT_FALSE(page->NeedsReceive());
    // Shown again from the record.
    EXPECT_EQ(Text(Edit(TestPage::kVolumeEdit)), "7");
    EXPECT_EQ(Slider(TestPage::kTrebleSlider)->value(), -4);
    // The list is set by the value read, so 3 selects the entry carrying that value and not the
    // row with that number.
    EXPECT_EQ(List(TestPage::kModeList)->currentText(), "sRGB");
    EXPECT_TRUE(page->MuteButton(TestPage::kMuteOn)->IsPushed());
}

TEST_F(MultiMode, CancellingTheChooserReadsNothing) {
    Select(1);
    Select(3);
    // Here -1 stands for cancelling instead of an index.
    ChooserScript chooser(-1);
    QTest::mouseClick(Button(TestPage::kReceive), Qt::LeftButton);
    EXPECT_TRUE(chooser.Ran());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty());
    // A cancelled Receive must leave the page marked as not yet read, so that a later one is still
    // due.
    EXPECT_TRUE(page->NeedsReceive());
}

// The page counts as received only when the whole read succeeds. Values read before the failure
// stay in the record, so a partly filled record must not pass for a complete one.
TEST_F(SingleMode, AFailedReceiveLeavesThePageToBeReadAgain) {
    sim::FaultRule rule = RefuseSets("AUTR");
    // The helper builds a rule that refuses set commands; changing the direction makes it refuse
    // the treble query instead.
    rule.dir = "query";
    monitors[0].sim->addFault(rule);
    monitors[0].sim->set("VOLM", 9);
    monitors[0].sim->set("AUTR", -4);
    boxes.Answer(Choice::SkipCommand);
    QTest::mouseClick(Button(TestPage::kReceive), Qt::LeftButton);
    EXPECT_EQ(Received(0), (Strings{"VOLM????", "AUTR????"})) << "the callback stops at the first failure";
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_NE(boxes.Seen()[0].message.find("AUTR????"), std::string::npos) << boxes.Seen()[0].message;
    // Volume was answered before treble failed, so its 9 is already in the record.
    EXPECT_EQ(settings.control.VOLM, 9);
    EXPECT_TRUE(page->NeedsReceive()) << "the record's treble is not the monitor's";

    hub.clearFaults();
    // Single mode reads the caret monitor, so no chooser is scripted. With the fault gone the read
    // starts over and completes.
    QTest::mouseClick(Button(TestPage::kReceive), Qt::LeftButton);
    EXPECT_EQ(settings.audio.AUTR, -4);
    EXPECT_FALSE(page->NeedsReceive());
}

TEST_F(SingleMode, TheMessagePageShowsItsTextAndNeverSendsOrReads) {
    CInvalidOperation message;
    message.SetModel(&model);
    // The page gets its model, tree and record before Create, and its text and mode before it is
    // shown.
    message.Attach(tree.get(), &settings);
    ASSERT_TRUE(message.Create(host.get()));
    message.SetMessageText("You can control Power only.");
    message.SetMultiMode(true);
    message.Refresh();
    message.show();
    EXPECT_EQ(ui::FindControl<QLabel>(&message, CInvalidOperation::kMessageId)->text(), "You can control Power only.");
    EXPECT_EQ(message.GetReceiveCaptionId(), kIdsCommunicating);
    // Zero records in both directions mean that sending or reading all pages passes over this one,
    // and NeedsReceive stays false although nothing was ever read.
    EXPECT_EQ(message.BuildSendRecords(true, nullptr), 0);
    EXPECT_EQ(message.BuildReceiveRecords(nullptr), 0);
    EXPECT_FALSE(message.NeedsReceive());
    // The keys go to the page itself, since it has no edit. Neither Enter nor Esc may close it.
    QTest::keyClick(&message, Qt::Key_Return);
    QTest::keyClick(&message, Qt::Key_Escape);
    EXPECT_TRUE(message.isVisible());
    EXPECT_TRUE(Received(0).empty());
}

} // namespace
