// The SCREEN page end to end: shown by the operation tab control in its host, offscreen, against simulated LAN
// monitors. Showing it reads nothing; Receive reads the geometry of an analogue PC input, or position and size
// of other inputs; single-mode changes go out at once, resolutions in steps of 2; multi-mode Send sends the ticked
// groups; AUTO and RESET load the defaults of the input kind; a colour pattern closes the groups.
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CScreenOperation.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/picture/PictureTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <algorithm>

namespace {

using Strings = std::vector<std::string>;
using Id = CScreenOperation;

// Input values for ShowSelection: the tests expect the controls of a digital input for the first
// and those of an analogue input for the second.
constexpr int kPcDvi = 1;
constexpr int kPcDsub = 3;

// Controls of the page that are addressed by plain number; the ids of the buttons, notes and check
// boxes come from CScreenOperation through Id.
enum : int {
    kClockEdit = 1058,
    kClockSlider = 1055,
    kPhaseEdit = 1196,
    kHPosEdit = 1199,
    kHPosSlider = 1198,
    kVPosSlider = 1066,
    kHSizeEdit = 1216,
    kHResEdit = 1060,
    kHResSpin = 1061,
    kVResEdit = 1213,
};

class ScreenPageTest : public OperationTabTest {
protected:
    // Brings a test to the opened SCREEN tab. The numbers in chosen count from 1, while Received
    // and monitors count from 0, so {1, 3} means the indexes 0 and 2.
    void OpenScreen(const Strings& models, bool multi, const std::vector<int>& chosen, int input) {
        AddMonitorModels(models);
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(input, true);
        // Cleared after the selection and before the click on the tab, so the log afterwards holds
        // only what opening SCREEN and the later steps sent.
        hub.clearLog();
        const Strings labels = TabLabels();
        const auto tab = std::find(labels.begin(), labels.end(), "SCREEN");
        // Stops here when the label is missing, because the index below would otherwise be
        // computed from end(). The assertion leaves this helper only, not the test that called it.
        ASSERT_NE(tab, labels.end());
        ClickTab(static_cast<int>(tab - labels.begin()));
        ASSERT_EQ(tabs->CurrentPage(), &tabs->ScreenPage());
    }
    CScreenOperation& Page() { return tabs->ScreenPage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
    std::string EditText(int id) { return ui::ToStdString(ui::FindControl<QLineEdit>(&Page(), id)->text()); }
    QSlider* SliderOf(int id) { return ui::FindControl<QSlider>(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    // Enters a value as a user would. Selecting the old text first makes the typed keys replace it
    // instead of adding to it, and Return completes the entry.
    void TypeInto(int editId, const std::string& text) {
        auto* edit = ui::FindControl<QLineEdit>(&Page(), editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

// Two monitors exist but only number 1 is selected, so the empty log of index 1 shows that Receive
// does not reach an unselected monitor.
TEST_F(ScreenPageTest, AnalogueInputIsReadOnReceiveAndChangesGoOutAtOnce) {
    OpenScreen({"QVR-7709", "QVR-7709"}, false, {1}, kPcDsub);
    EXPECT_TRUE(Received(0).empty()) << "showing the tab reads no SCREEN value";
    EXPECT_EQ(Page().BuildSendRecords(true, nullptr), 0) << "send all and the setting file leave SCREEN out";
    EXPECT_EQ(Page().BuildReceiveRecords(nullptr), 0);
    EXPECT_TRUE(Control(Id::kSingleNoteId)->isVisible());
    EXPECT_FALSE(Control(Id::kSendId)->isVisible());
    EXPECT_EQ(SliderOf(kClockSlider)->maximum(), 1200);
    EXPECT_EQ(SliderOf(kHPosSlider)->maximum(), 800);
    EXPECT_EQ(SliderOf(kVPosSlider)->maximum(), 200);
    EXPECT_EQ(SliderOf(kHPosSlider)->tickPosition(), QSlider::NoTicks);
    EXPECT_TRUE(Enabled(Id::kAutoId));

    // Set in the simulator after the page has opened, so the edits can show these values only if
    // Receive really read them.
    sim::Monitor& first = *monitors[0].sim;
    first.set("CLCK", 640);
    first.set("HPOS", 120);
    first.set("HRES", 1280);
    Click(Id::kReceiveId);
    // The lists are compared in order: the eight geometry values come first and the colour
    // pattern, PTDF, last.
    EXPECT_EQ(Received(0), (Strings{"CLCK????", "PHSE????", "HPOS????", "VPOS????", "HSIZ????", "VSIZ????", "HRES????",
                                    "VRES????", "PTDF????"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(EditText(kClockEdit), "640");
    EXPECT_EQ(EditText(kHPosEdit), "120");
    EXPECT_EQ(EditText(kHResEdit), "1280");
    EXPECT_EQ(settings.screen.received, 1);

    hub.clearLog();
    TypeInto(kClockEdit, "700");
    TypeInto(kHResEdit, "1025");                             // cut to a multiple of 2
    // Starts from the 1024 that the line above left behind, so one step gives 1026.
    dynamic_cast<CUpDownCtrl*>(Control(kHResSpin))->Step(1); // one click moves by 2
    TypeInto(kVResEdit, "5000");                             // clamped to the range
    // One message for each change, in the order made, with four digits: 700 goes out as 0700, 1025
    // as 1024, the step as 1026 and 5000 as 1200.
    EXPECT_EQ(Received(0), (Strings{"CLCK0700", "HRES1024", "HRES1026", "VRES1200"}));
    // The value is checked in the monitor as well as in the log, so the message was also
    // understood and stored.
    EXPECT_EQ(first.get("HRES"), 1026);
    EXPECT_EQ(settings.screen.VRES, 1200);
    EXPECT_EQ(EditText(kHResEdit), "1026");
    // Rounding and clamping happen silently, without a prompt.
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(ScreenPageTest, DigitalInputReadsPositionThroughItsCallback) {
    OpenScreen({"QVR-5501"}, false, {1}, kPcDvi);
    EXPECT_FALSE(Enabled(kClockEdit));
    EXPECT_FALSE(Enabled(kHResEdit));
    EXPECT_FALSE(Enabled(Id::kAutoId));
    EXPECT_TRUE(Enabled(Id::kResetId));
    EXPECT_TRUE(Enabled(kHPosEdit));
    EXPECT_TRUE(Enabled(kHSizeEdit));
    // The same slider runs to 100 with tick marks here, against 800 without them for the analogue
    // input of a QVR-7709.
    EXPECT_EQ(SliderOf(kHPosSlider)->maximum(), 100);
    EXPECT_NE(SliderOf(kHPosSlider)->tickPosition(), QSlider::NoTicks);
    monitors[0].sim->set("VPOS", 61);
    Click(Id::kReceiveId);
    EXPECT_EQ(Received(0), (Strings{"HPOS????", "VPOS????", "HSIZ????", "VSIZ????"}))
        << "PTDF is skipped on a model without colour patterns";
    EXPECT_EQ(settings.screen.VPOS, 61);

    // RESET: the screen reset, the defaults of a digital input, then the read in single mode.
    hub.clearLog();
    // Changed without the page knowing, so the edit can match the monitor only through the read
    // that follows the reset.
    monitors[0].sim->set("HSIZ", 44);
    Click(Id::kResetId);
    EXPECT_EQ(Received(0), (Strings{"ARST0001", "HPOS????", "VPOS????", "HSIZ????", "VSIZ????"}));
    // Compared with what the monitor holds now and not with 44, so the check stands whether or not
    // ARST changes the size.
    EXPECT_EQ(EditText(kHSizeEdit), std::to_string(monitors[0].sim->get("HSIZ")));
}

TEST_F(ScreenPageTest, MultiModeSendsTheTickedGroupsAndAdjustsWithoutReading) {
    // Number 2, between the two chosen monitors, is left out so that the test notices a Send that
    // goes to every monitor.
    OpenScreen({"QVR-4401", "QVR-4401", "QVR-4401"}, true, {1, 3}, kPcDsub);
    // The ranges depend on the model as well as on the input: 255, 500 and 100 here, against 1200,
    // 800 and 200 for the QVR-7709 with the same input.
    EXPECT_EQ(SliderOf(kClockSlider)->maximum(), 255) << "family 4";
    EXPECT_EQ(SliderOf(kHPosSlider)->maximum(), 500);
    EXPECT_EQ(SliderOf(kVPosSlider)->maximum(), 100);
    EXPECT_EQ(SliderOf(kVPosSlider)->tickPosition(), QSlider::NoTicks);
    EXPECT_TRUE(Control(Id::kMultiNoteId)->isVisible());
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());

    // In multi mode a typed value sends nothing; it ticks its group and waits for Send.
    TypeInto(kClockEdit, "100");
    TypeInto(kHPosEdit, "30");
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Ticked(Id::kClockPhaseCheckId));
    EXPECT_TRUE(Ticked(Id::kHPosCheckId));
    EXPECT_FALSE(Enabled(kHResEdit)) << "no resolution before family 5";
    Click(Id::kSendId);
    // Clock and phase share one check box, so PHSE goes out with the clock although only the clock
    // was typed.
    for (int monitor : {0, 2})
        EXPECT_EQ(Received(monitor), (Strings{"CLCK0100", "PHSE0031", "HPOS0030"})) << monitor;
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(Ticked(Id::kClockPhaseCheckId)) << "the items stay ticked";

    // AUTO: the sync adjustment to every chosen monitor, the defaults of an analogue input of family 4.
    hub.clearLog();
    // The log holds ASNC alone, so no value is read back. The defaults replace what was typed
    // before: the clock goes from 100 to 127 and HPOS from 30 to 0.
    Click(Id::kAutoId);
    EXPECT_EQ(Received(0), Strings{"ASNC0001"});
    EXPECT_EQ(Received(2), Strings{"ASNC0001"});
    EXPECT_EQ(settings.screen.CLCK, 127);
    EXPECT_EQ(settings.screen.HPOS, 0);
    EXPECT_EQ(settings.screen.VPOS, 0);
    EXPECT_EQ(EditText(kClockEdit), "127");

    // Entering multi mode unticks; Send then warns.
    hub.clearLog();
    Page().SetMultiMode(true);
    // The answer is queued before the click, because the message comes up while the click is
    // handled.
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsCheckItemToSend);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);

    // Without a monitor every button says so.
    for (int number : {1, 3})
        tree->SetCheck(tree->FindItemByNumber(number, false), false);
    // Each click uses up one queued answer, so a new one is queued per button. With the earlier
    // warning that makes 1 + 4 = 5 calls, and the loop below starts at 1 to pass over that
    // warning.
    for (int button : {Id::kSendId, Id::kReceiveId, Id::kAutoId, Id::kResetId}) {
        prompts_.AnswerMessage(ui::IDOK);
        Click(button);
    }
    ASSERT_EQ(prompts_.Calls().size(), 5u);
    for (size_t i = 1; i < 5; ++i) {
        EXPECT_EQ(prompts_.Calls()[i].message.textId, kIdsSelectMonitor);
        EXPECT_EQ(prompts_.Calls()[i].Icon(), ui::MB_ICONERROR);
    }
    // The log was last cleared before the Send without ticks, so this covers that click and the
    // four without a monitor.
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(ScreenPageTest, AColourPatternClosesTheGroupsButNotReceive) {
    // At least one control from each group, plus AUTO and RESET. Receive is left out because it
    // has to stay usable.
    const int kGuarded[] = {kClockEdit, kPhaseEdit, kHPosEdit, kHSizeEdit, kHResEdit, Id::kAutoId, Id::kResetId};
    OpenScreen({"QVR-7709"}, false, {1}, kPcDsub);
    // The page learns of the pattern only when Receive reads PTDF; setting it in the simulator
    // alone does not close the groups.
    monitors[0].sim->set("PTDF", 2);
    Click(Id::kReceiveId);
    EXPECT_EQ(settings.picture.PTDF, 2);
    for (int id : kGuarded)
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(Id::kReceiveId));

    // Receive is also the way back: it reads the 0 and opens the same controls again, which could
    // not happen if the pattern had closed it too.
    monitors[0].sim->set("PTDF", 0);
    Click(Id::kReceiveId);
    for (int id : kGuarded)
        EXPECT_TRUE(Enabled(id)) << id;
}

} // namespace
