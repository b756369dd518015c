// The colour management dialog offscreen, opened on monitors of a real monitor tree that are simulated on
// loopback, through the real batch sender, dispatcher and link libraries: single mode sends each colour at once,
// multi mode ticks and sends with Send, Receive reads the six colours of one monitor, RESET zeroes the mode.
#include "Stellwarden/operation/tabs/CBrightnessSensorDlg.h"
#include "Stellwarden/operation/tabs/CColorManagementDlg.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QToolButton>

namespace {

using dispatchtest::Choice;
using Strings = std::vector<std::string>;
using Id = CColorManagementDlg;

// The colour rows in colour order: red, green, blue, cyan, magenta, yellow.
struct Row {
    // The letter completes a command code, as in "CMH" + "R", and names the row in failure
    // messages.
    const char* letter;
    int checkId, labelId, sliderId, editId, spinId;
};
// The order is relied on: ReceiveReadsTheSixColoursOfOneMonitor pairs index i with the i-th value,
// and Shown lists the edits in the same sequence.
const Row kRows[] = {
    {"R", Id::kRedCheckId, Id::kRedLabelId, Id::kRedSliderId, Id::kRedEditId, Id::kRedSpinId},
    {"G", Id::kGreenCheckId, Id::kGreenLabelId, Id::kGreenSliderId, Id::kGreenEditId, Id::kGreenSpinId},
    {"B", Id::kBlueCheckId, Id::kBlueLabelId, Id::kBlueSliderId, Id::kBlueEditId, Id::kBlueSpinId},
    {"C", Id::kCyanCheckId, Id::kCyanLabelId, Id::kCyanSliderId, Id::kCyanEditId, Id::kCyanSpinId},
    {"M", Id::kMagentaCheckId, Id::kMagentaLabelId, Id::kMagentaSliderId, Id::kMagentaEditId, Id::kMagentaSpinId},
    {"Y", Id::kYellowCheckId, Id::kYellowLabelId, Id::kYellowSliderId, Id::kYellowEditId, Id::kYellowSpinId},
};

// The block's seven ints: six colours and the received flag.
std::vector<int> Values(const ST_CMS_SETTING& b) {
    return {b.red, b.green, b.blue, b.cyan, b.magenta, b.yellow, b.received};
}

// Fixture for one dialog over one C.M.S. block. The dialog works on the block in place: tests
// change the block and call RefreshControls to show it, or operate a control and read the result
// from the block.
class ColorManagementTest : public OperationPageTest {
protected:
    // count monitors in a tree; the dialog for mode over the block of that mode, opened on the monitors chosen.
    void Open(int count, bool multi, int mode, const std::vector<int>& chosen, const char* model = "QVR-5501") {
        // Monitor numbers in chosen count from 1, whereas monitors[] and Received() count from 0,
        // so choosing monitor 2 means looking at index 1.
        AddMonitors(count, model);
        tree = MakeTree(CPanelTreeCtrl::kModeOperation, multi);
        for (int number : chosen)
            Select(number);
        tree->GetSelectedMonitors(&selected);
        // A failed ASSERT leaves Open but not the calling test, which would then go on with no
        // dialog.
        ASSERT_EQ(selected.size(), chosen.size());
        // Indexed by mode, so this order must match the values of the mode constants: 0 hue, 1
        // saturation, 2 value.
        ST_CMS_SETTING* blocks[] = {&settings.cmsHue, &settings.cmsSaturation, &settings.cmsValue};
        block = blocks[mode];
        dialog = std::make_unique<CColorManagementDlg>(multi, mode, block, &selected);
        dialog->show();
        dialog->activateWindow();
        // Typing goes through the keyboard focus, and a widget gets that only in an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        // Cleared last, so a test's log starts with its own first action and not with traffic from
        // opening.
        hub.clearLog();
    }
    // The dialog works on a block inside settings, so it is destroyed before the base fixture
    // takes its own state down.
    void TearDown() override {
        dialog.reset();
        OperationPageTest::TearDown();
    }

    QWidget* Control(int id) const { return ui::FindControlWidget(dialog.get(), id); }
    QLineEdit* EditOf(int id) const { return ui::FindControl<QLineEdit>(dialog.get(), id); }
    std::string EditText(int id) const { return ui::ToStdString(EditOf(id)->text()); }
    QSlider* SliderOf(int id) const { return ui::FindControl<QSlider>(dialog.get(), id); }
    bool Ticked(int id) const { return ui::FindControl<QAbstractButton>(dialog.get(), id)->isChecked(); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog.get(), id), Qt::LeftButton); }
    // Selecting the old text first makes the typed text replace it instead of joining it. Return
    // then commits the value.
    void TypeInto(int editId, const std::string& text) {
        QLineEdit* edit = EditOf(editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // The spin control holds exactly two tool buttons, found in the order up, down. The size check
    // guards the indexing below.
    void Arrow(int spinId, bool up) {
        const QList<QToolButton*> arrows = Control(spinId)->findChildren<QToolButton*>();
        ASSERT_EQ(arrows.size(), 2);
        QTest::mousePress(arrows[up ? 0 : 1], Qt::LeftButton);
        QTest::mouseRelease(arrows[up ? 0 : 1], Qt::LeftButton);
    }
    // The six values as the edits show them, in colour order.
    Strings Shown() const {
        Strings shown;
        for (const Row& row : kRows)
            shown.push_back(EditText(row.editId));
        return shown;
    }

    PanelDataArray selected;
    // Points at one of the three blocks inside settings and is not owned. Open sets it, so it is
    // null before that.
    ST_CMS_SETTING* block = nullptr;
    std::unique_ptr<CColorManagementDlg> dialog;
};

TEST_F(ColorManagementTest, SingleModeSendsEachChangeOfTheModeAtOnce) {
    Open(2, false, kCmsSaturation, {2});
    EXPECT_EQ(ui::ToStdString(dialog->windowTitle()), "C.M.S. - Saturation");
    EXPECT_FALSE(Control(Id::kSendId)->isVisible()) << "Send is a multi-mode button";
    for (const Row& row : kRows) {
        EXPECT_TRUE(Control(row.labelId)->isVisible()) << row.letter;
        EXPECT_FALSE(Control(row.checkId)->isVisible()) << row.letter;
    }

    // The one edit has to show up in four places: the command sent, the block, the simulated
    // monitor and the slider beside the edit.
    TypeInto(Id::kCyanEditId, "-3");
    EXPECT_EQ(Received(1), Strings{"CMSC-003"});
    EXPECT_EQ(block->cyan, -3);
    EXPECT_EQ(monitors[1].sim->get("CMSC"), -3);
    EXPECT_EQ(SliderOf(Id::kCyanSliderId)->value(), -3);

    hub.clearLog();
    Arrow(Id::kRedSpinId, true);
    // One key press moves the slider by one, from 0 to -1, which goes out as "CMSM-001".
    QTest::keyClick(SliderOf(Id::kMagentaSliderId), Qt::Key_Left);
    TypeInto(Id::kYellowEditId, "14"); // clamped to the range
    EXPECT_EQ(Received(1), (Strings{"CMSR0001", "CMSM-001", "CMSY0010"}));
    EXPECT_TRUE(Received(0).empty()) << "only the monitors the dialog was opened with";
    EXPECT_TRUE(dialog->isVisible()) << "Enter never closes the dialog";
    EXPECT_EQ(Shown(), (Strings{"1", "0", "0", "-3", "-1", "10"}));
    // The last 0 is the received flag: sending values does not count as having read the block.
    EXPECT_EQ(Values(*block), (std::vector<int>{1, 0, 0, -3, -1, 10, 0}));

    // A step beyond the range sends nothing.
    hub.clearLog();
    // Yellow already stands at 10 after the clamped 14, so a step up leaves the value unchanged
    // and there is nothing to send.
    Arrow(Id::kYellowSpinId, true);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(block->yellow, 10);

    // Enter with the focus on a button presses nothing.
    Control(Id::kResetId)->setFocus();
    QTest::keyClick(Control(Id::kResetId), Qt::Key_Return);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(ColorManagementTest, ARefusedChangeKeepsTheOldValue) {
    Open(1, false, kCmsHue, {1});
    // Written past the dialog, so RefreshControls has to follow before the edit and slider show 4.
    block->green = 4;
    dialog->RefreshControls();
    // The rule hits just the set command of green. A count of -1 keeps it in force, so both
    // attempts below are refused.
    sim::FaultRule rule;
    rule.code = "CMHG";
    rule.dir = "set";
    rule.fault = "unselected";
    rule.count = -1;
    monitors[0].sim->addFault(rule);
    // Both answers are queued up front because the box comes up while the control is being
    // operated, one box for each refused command.
    boxes.Answer(Choice::SkipCommand).Answer(Choice::SkipCommand);

    TypeInto(Id::kGreenEditId, "-6");
    Arrow(Id::kGreenSpinId, false);
    // The second command shows that the first was undone: the arrow steps down from the old 4 to
    // 3. Had the refused -6 stayed, it would have sent "CMHG-007".
    EXPECT_EQ(Received(0), (Strings{"CMHG-006", "CMHG0003"}));
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_EQ(block->green, 4);
    EXPECT_EQ(EditText(Id::kGreenEditId), "4");
    EXPECT_EQ(SliderOf(Id::kGreenSliderId)->value(), 4);
}

// Monitors 1 and 3 are chosen, so monitor 2, at index 1, is the one that must stay silent
// throughout.
TEST_F(ColorManagementTest, MultiModeTicksChangesAndSendsTheTickedColoursToItsMonitors) {
    Open(3, true, kCmsValue, {1, 3});
    EXPECT_EQ(ui::ToStdString(dialog->windowTitle()), "C.M.S. - Value");
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());
    for (const Row& row : kRows) {
        EXPECT_FALSE(Control(row.labelId)->isVisible()) << row.letter;
        EXPECT_TRUE(Control(row.checkId)->isVisible()) << row.letter;
        EXPECT_FALSE(Ticked(row.checkId)) << row.letter;
    }

    // The changes are made in the order blue, yellow, red on purpose, so that the colour order of
    // the commands sent later can't come from the order of the clicks.
    QTest::keyClick(SliderOf(Id::kBlueSliderId), Qt::Key_Right);
    TypeInto(Id::kYellowEditId, "-7");
    Arrow(Id::kRedSpinId, false);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty()) << "a change only ticks";
    EXPECT_TRUE(Ticked(Id::kBlueCheckId));
    EXPECT_TRUE(Ticked(Id::kYellowCheckId));
    EXPECT_TRUE(Ticked(Id::kRedCheckId));
    EXPECT_FALSE(Ticked(Id::kGreenCheckId));

    Click(Id::kSendId);
    const Strings sent{"CMVR-001", "CMVB0001", "CMVY-007"}; // colour order, whatever the order of the changes
    EXPECT_EQ(Received(0), sent);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(Received(2), sent);
    EXPECT_EQ(monitors[2].sim->get("CMVY"), -7);
    EXPECT_TRUE(Ticked(Id::kBlueCheckId)) << "the ticks stay after Send";

    // Nothing ticked: the warning and nothing sent.
    hub.clearLog();
    // Send leaves the ticks in place, and refreshing the controls is what clears them here, giving
    // the state with nothing ticked.
    dialog->RefreshControls();
    // Queued before the click, since the warning is raised and answered while Click is still
    // running.
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsCheckItemToSend);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(ColorManagementTest, ReceiveReadsTheSixColoursOfOneMonitor) {
    Open(1, false, kCmsHue, {1});
    const int values[] = {-10, 3, 0, 7, -2, 10};
    // The values are set in the simulated monitor alone. The block still holds zeros and is not
    // marked received, which is why NeedsReceive is true.
    for (int i = 0; i < 6; ++i)
        monitors[0].sim->set(std::string("CMH") + kRows[i].letter, values[i]);
    ASSERT_TRUE(dialog->NeedsReceive());

    Click(Id::kReceiveId);
    EXPECT_EQ(Received(0), (Strings{"CMHR????", "CMHG????", "CMHB????", "CMHC????", "CMHM????", "CMHY????"}));
    // The seventh value is the received flag, set once all six replies have arrived.
    EXPECT_EQ(Values(*block), (std::vector<int>{-10, 3, 0, 7, -2, 10, 1}));
    EXPECT_FALSE(dialog->NeedsReceive());
    EXPECT_EQ(Shown(), (Strings{"-10", "3", "0", "7", "-2", "10"}));
    EXPECT_EQ(SliderOf(Id::kMagentaSliderId)->value(), -2);
    EXPECT_TRUE(settings.cmsSaturation.received == 0 && settings.cmsValue.received == 0) << "only this block";
}

TEST_F(ColorManagementTest, ReceiveWithSeveralMonitorsReadsTheChosenOneOrNothing) {
    Open(2, true, kCmsSaturation, {1, 2});
    monitors[1].sim->set("CMSM", 6);

    {
        // The script must exist before the click, because the chooser runs inside it; -1 cancels.
        // The braces end this script before the next one is set up.
        ChooserScript cancel(-1);
        Click(Id::kReceiveId);
        EXPECT_TRUE(cancel.Ran());
    }
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(block->received, 0) << "nothing read, nothing marked";

    // The choice counts from 0, so 1 is the second selected monitor, whose magenta was set to 6.
    ChooserScript second(1);
    Click(Id::kReceiveId);
    EXPECT_TRUE(second.Ran());
    EXPECT_TRUE(Received(0).empty());
    EXPECT_EQ(Received(1).size(), 6u);
    EXPECT_EQ(block->magenta, 6);
    EXPECT_EQ(block->received, 1);
}

TEST_F(ColorManagementTest, AFailedReadLeavesTheBlockToBeReadAgain) {
    // The block starts unreceived, and the refused blue query must keep it that way even though
    // the batch goes on.
    Open(1, false, kCmsValue, {1});
    sim::FaultRule rule;
    rule.code = "CMVB";
    rule.dir = "query";
    rule.fault = "unselected";
    rule.count = -1;
    monitors[0].sim->addFault(rule);
    monitors[0].sim->set("CMVC", 5);
    // SkipCommand drops the refused command and lets the rest of the batch run. Cyan comes after
    // blue in the batch, so its 5 in the block proves that the reading went on.
    boxes.Answer(Choice::SkipCommand);
    dialog->ReceiveValues();
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(block->cyan, 5) << "the other colours are read";
    EXPECT_EQ(block->received, 0) << "the record's blue is not the monitor's";
}

// RESET of the mode sent in either mode to every monitor of the dialog, then six zeros and the block received.
class ColorManagementReset : public ColorManagementTest {
protected:
    // Single mode opens the dialog on the first monitor and multi mode on both, so the second
    // monitor's log must be empty in one case and hold the same reset in the other.
    void ResetAndCheck(bool multi, int mode, const char* reset) {
        Open(2, multi, mode, multi ? std::vector<int>{1, 2} : std::vector<int>{1});
        *block = ST_CMS_SETTING{1, 2, 3, 4, 5, 6, 0};
        // Brings 1 to 6 onto the screen, so the zeros checked later are a visible change and not
        // the state the dialog opened with.
        dialog->RefreshControls();
        if (multi)
            ui::FindControl<QAbstractButton>(dialog.get(), Id::kCyanCheckId)->setChecked(true);
        Click(Id::kResetId);
        EXPECT_EQ(Received(0), Strings{reset}) << "reset in both modes, never only ticked";
        EXPECT_EQ(Received(1), multi ? Strings{reset} : Strings{});
        // The reset counts as a read: once the monitor has taken it, its six values are known to
        // be zero, so received becomes 1 without a query.
        EXPECT_EQ(Values(*block), (std::vector<int>{0, 0, 0, 0, 0, 0, 1}));
        EXPECT_EQ(Shown(), (Strings{"0", "0", "0", "0", "0", "0"}));
        // Ticked beforehand in multi mode, so there this shows that RESET clears the tick. In
        // single mode it was never set.
        EXPECT_FALSE(Ticked(Id::kCyanCheckId));
    }
};

TEST_F(ColorManagementReset, ValueInSingleMode) {
    ResetAndCheck(false, kCmsValue, "CRST0003");
}

TEST_F(ColorManagementReset, HueInMultiMode) {
    ResetAndCheck(true, kCmsHue, "CRST0001");
}

// The C.M.S. dialog's RESET and the brightness sensor dialog's Receive mark their block read only when it was:
// after a refused command, answered with Abort or by leaving it out, the block waits to be read again and keeps
// showing what the monitor still holds; a command the monitor takes leaves record and monitor agreeing.
TEST_F(ColorManagementTest, ResetAndSensorReceiveMarkTheirBlockReadOnlyWhenItWas) {
    // The answer matters just in the refused cases; a command that is taken raises no box, so none
    // is queued for it.
    const struct {
        const char* what;
        bool sensor; // the brightness sensor dialog's Receive, else the C.M.S. RESET
        bool refused;
        Choice answer;
    } cases[] = {
        {"C.M.S. RESET taken", false, false, Choice::Abort},
        {"C.M.S. RESET aborted", false, true, Choice::Abort},
        {"C.M.S. RESET left out", false, true, Choice::SkipCommand},
        {"sensor read", true, false, Choice::Abort},
        {"sensor read aborted", true, true, Choice::Abort},
        {"sensor read left out", true, true, Choice::SkipCommand},
    };
    // A model with the C.M.S. and, with its option slot fitted, the brightness sensor.
    newMonitorOptionSlot = true;
    // Open adds the monitors, so the option slot flag has to be set before this call.
    Open(1, false, kCmsValue, {1}, "QVR-7706");
    sim::Monitor& monitor = *monitors[0].sim;
    const char* const cmsCodes[] = {"CMVR", "CMVG", "CMVB", "CMVC", "CMVM", "CMVY"};
    // In the order of the five settings that start at OPTS, so index i means the same item here,
    // in held and in values.
    const char* const sensorCodes[] = {"OPTS", "OPSD", "OPDD", "OPSL", "OPDL"};
    // All the cases share one monitor and one C.M.S. dialog. Faults and log are cleared on each
    // pass, and values and flags are set anew, so that no case sees what the one before it left.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hub.clearFaults();
        hub.clearLog();
        if (!c.sensor) {
            // Monitor and block start out agreeing on 1 to 6.
            for (int i = 0; i < 6; ++i)
                monitor.set(cmsCodes[i], i + 1);
            *block = ST_CMS_SETTING{1, 2, 3, 4, 5, 6, 1};
            // The block was set to received just before, so a refused RESET has to take the flag
            // away actively; leaving it alone would fail the check for 0.
            dialog->RefreshControls();
            if (c.refused) {
                monitor.addFault(RefuseSets("CRST"));
                boxes.Answer(c.answer);
            }
            Click(Id::kResetId);
            EXPECT_EQ(block->received, c.refused ? 0 : 1);
            EXPECT_EQ(Received(0), Strings{"CRST0003"});
            if (c.refused) {
                // A refused reset must leave the monitor's own values alone, so the old numbers on
                // screen are still the true ones.
                for (int i = 0; i < 6; ++i)
                    EXPECT_EQ(monitor.get(cmsCodes[i]), i + 1) << cmsCodes[i];
                EXPECT_EQ(Shown(), (Strings{"1", "2", "3", "4", "5", "6"})) << "what the monitor still holds";
            } else {
                EXPECT_EQ(Shown(), (Strings{"0", "0", "0", "0", "0", "0"}));
            }
            continue;
        }
        const int held[] = {1, 10, 5, 50, 20};
        for (int i = 0; i < 5; ++i)
            monitor.set(sensorCodes[i], held[i]);
        // Used as an array of five ints, so this relies on the five sensor settings lying next to
        // each other in setup, beginning with OPTS and in the order of sensorCodes.
        int* values = &settings.setup.OPTS;
        CBrightnessSensorDlg sensor(false, values, &selected);
        // Starts from unread, so whatever NeedsReceive says afterwards is the doing of this
        // Receive and not of an earlier case.
        sensor.SetReceived(false);
        if (c.refused) {
            // RefuseSets makes a rule for set commands; changing dir turns it on the query
            // instead. OPSL is the fourth of five codes, so the refusal falls in the middle of the
            // batch.
            sim::FaultRule refused = RefuseSets("OPSL");
            refused.dir = "query";
            monitor.addFault(refused);
            boxes.Answer(c.answer);
        }
        sensor.Receive();
        EXPECT_EQ(sensor.NeedsReceive(), c.refused);
        if (!c.refused) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(values[i], held[i]) << sensorCodes[i];
        }
        Strings sets;
        for (const std::string& line : Received(0))
            if (line.substr(4) != "????")
                sets.push_back(line);
        EXPECT_TRUE(sets.empty()) << "a read changes nothing on the monitor";
    }
    // Four of the six cases are refused and each of them raises one box, whether it is answered
    // with Abort or SkipCommand.
    EXPECT_EQ(boxes.Seen().size(), 4u);
}

TEST_F(ColorManagementTest, CloseAndEscEndTheDialogWithEveryChangeKept) {
    Open(1, false, kCmsHue, {1});
    TypeInto(Id::kBlueEditId, "2");
    Click(Id::kCloseId);
    EXPECT_FALSE(dialog->isVisible());
    // Closing takes nothing back: the value typed earlier is still in the block.
    EXPECT_EQ(settings.cmsHue.blue, 2);
    // Close hides the dialog without destroying the object, so it can be shown again to try Esc.
    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
}

} // namespace
