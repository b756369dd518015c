// The AV PICTURE page end to end: shown by the operation tab control in its host, offscreen, against simulated LAN
// monitors through the real batch sender, dispatcher and link libraries. Single mode reads the page when it is
// shown and sends each change at once, with the lines checked on the wire; multi mode ticks and sends with Send;
// the family rules of ranges and enables; Receive, RESET and COPY TO USER.
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CAVPictureOperation.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/picture/PictureTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

using Strings = std::vector<std::string>;
using Id = CAVPictureOperation;

// The position also indexes settings.picture.rgbRange, so a range click on this input is looked
// for in rgbRange[6].
constexpr int kAvHdmi = 6; // input-list position with the AHDR range command

// Controls named by the page's ids.
enum : int {
    kContrastEdit = 1074,
    kContrastCheck = 1070,
    kSharpnessEdit = 1082,
    kSharpnessSlider = 1084,
    kGainRSlider = 1111,
    kOffsetRSlider = 385,
    kOffsetREdit = 386,
    kPatternREdit = 1563,
    kFleshLow = 1063,
    kVivid = 1100,
    kStd = 1099,
    kGamma22 = 1103,
    kGamma18 = 1102,
    kWhiteBalanceCheck = 1105,
    kUserButton = 1107,
    kRangeAuto = 1087,
    kRangeFull = 1089,
    kTdnrLow = 1066,
    kTdnrOff = 1065,
};

class AvPicturePageTest : public OperationTabTest {
protected:
    // Numbers in chosen count from 1 as in the monitor tree, while monitors[] and Received() count
    // from 0: {1, 3} means monitors[0] and monitors[2]. The log is not cleared here, so in single
    // mode it still holds the lines sent while the page came up; a test that compares exact lines
    // after a click clears it first.
    void OpenPicture(const Strings& models, bool multi, const std::vector<int>& chosen, int input = kAvHdmi) {
        AddMonitorModels(models);
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(input, true);
        ShowPictureTab();
    }
    // Single mode on the first monitor's AV HDMI input; the log holds what showing the PICTURE tab sent.
    void ShowToFirstMonitor() {
        // The caller adds the monitors and sets their values beforehand, because the page reads
        // them as the tab comes up. Clearing the log between the input selection and the tab click
        // leaves only the page's own read in it.
        OpenTabs(false);
        Select(1);
        ShowSelection(kAvHdmi, true);
        hub.clearLog();
        ShowPictureTab();
    }
    // Clicks the PICTURE tab; the AV page must come up.
    void ShowPictureTab() {
        // The tab is found by its label, so the helper holds wherever PICTURE stands among the
        // tabs. ASSERT macros need a function returning void, which is why the checks are made
        // here and nothing is handed back.
        const Strings labels = TabLabels();
        const auto tab = std::find(labels.begin(), labels.end(), "PICTURE");
        ASSERT_NE(tab, labels.end());
        ClickTab(static_cast<int>(tab - labels.begin()));
        ASSERT_EQ(tabs->CurrentPage(), &tabs->AvPicturePage());
    }
    CAVPictureOperation& Page() { return tabs->AvPicturePage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
    std::string EditText(int id) { return ui::ToStdString(ui::FindControl<QLineEdit>(&Page(), id)->text()); }
    QSlider* SliderOf(int id) { return ui::FindControl<QSlider>(&Page(), id); }
    QComboBox* Combo(int id) { return ui::FindControl<QComboBox>(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    // For the page's latching buttons, whose state is IsPushed and not the isChecked that Ticked
    // reads. The id must name a CPushButton, because the cast gives null for any other widget.
    bool Latched(int id) { return dynamic_cast<CPushButton*>(Control(id))->IsPushed(); }
    // Works by key events on the selected text, because setText would raise neither textEdited nor
    // returnPressed. Selecting everything first makes the typed text replace the old value instead
    // of joining it, and Return ends the entry.
    void TypeInto(int editId, const std::string& text) {
        auto* edit = ui::FindControl<QLineEdit>(&Page(), editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // setCurrentIndex alone does not raise activated, which Qt keeps for a choice made by the
    // operator, so the signal is emitted by hand after the index is in place.
    void Choose(int comboId, int position) {
        QComboBox* combo = Combo(comboId);
        combo->setCurrentIndex(position);
        emit combo->activated(position);
    }
    Strings ComboItems(int comboId) {
        Strings items;
        for (int i = 0; i < Combo(comboId)->count(); ++i)
            items.push_back(ui::ToStdString(Combo(comboId)->itemText(i)));
        return items;
    }
};

TEST(AvPictureValues, RangeCommandsAndFirmwareNumbers) {
    // Positions 0, 7 and 13 have no range command and must give null. EXPECT_STREQ takes a null
    // pointer as equal only to another null, so these rows can share the loop with the named
    // commands.
    const struct {
        int position;
        const char* command;
    } ranges[] = {{0, nullptr}, {1, "PDVR"}, {2, "PHDR"},  {3, "PDSR"},  {4, "PBRR"},
                  {5, "ADVR"},  {6, "AHDR"}, {7, nullptr}, {13, nullptr}};
    for (const auto& r : ranges)
        EXPECT_STREQ(CAVPictureOperation::GetRgbRangeCommand(r.position), r.command) << r.position;
    // The number is made of the version's digits with the point dropped, so "VER 1.05" is 105 but
    // "VER 2.1" is 21, which ranks below it. Text made of letters only gives 0.
    const struct {
        const char* text;
        int number;
    } versions[] = {{"VER 1.05", 105}, {"VER 1.04", 104}, {"", 0}, {"VER 2.1", 21}, {"ABCDEFGH", 0}};
    for (const auto& v : versions)
        EXPECT_EQ(CAVPictureOperation::GetFirmwareNumber(v.text), v.number) << v.text;
}

// Follows one page through a whole session: the read on showing, then value, button and list
// changes, with the record, the simulated monitor and the enabled controls compared after each
// group. Later steps build on the state left by earlier ones, so their order matters.
TEST_F(AvPicturePageTest, SingleModeReadsThePageAndSendsEachChangeAtOnce) {
    // Model 9: its "2.2" (STD) gamma button sends 6, which model 9 accepts.
    AddMonitorModels({"QVR-7709", "QVR-7709"});
    monitors[0].sim->set("CONT", 17);
    monitors[0].sim->set("CTMP", 99);
    monitors[0].sim->set("OFSR", 4);
    monitors[0].sim->set("SHRP", 20);
    // Starting from 0 makes the later clicks real changes: flesh tone LOW and range FULL both send
    // 1, and a button that is already latched would send nothing.
    for (const char* code : {"GAMM", "AHDR", "FLES", "TDNR"})
        monitors[0].sim->set(code, 0);
    // The second monitor holds another contrast, so a page that read the wrong one would show 50
    // instead of 17.
    monitors[1].sim->set("CONT", 50);
    ShowToFirstMonitor();
    const Strings read = Received(0);
    // The whole list is compared, so a query that is added, dropped or moved fails the test. AHDR
    // is in it because the input is AV HDMI, and the answer to FMVR is the text Firmware() returns
    // below.
    const Strings expectedRead{"CONT????", "BLVL????", "TINT????", "COLR????", "SHRP????", "BMOD????", "GAMM????",
                               "CTMP????", "CRTR????", "CRTG????", "CRTB????", "OFSR????", "OFSG????", "OFSB????",
                               "VLMP????", "FLES????", "TDNR????", "MPNR????", "LODI????", "PTDF????", "PTDR????",
                               "PTDG????", "PTDB????", "AHDR????", "PWSV????", "FMVR????"};
    EXPECT_EQ(read, expectedRead);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(settings.picture.received, 1);
    EXPECT_EQ(EditText(kContrastEdit), "17");
    EXPECT_EQ(EditText(kSharpnessEdit), "20");
    EXPECT_EQ(EditText(kOffsetREdit), "4");
    EXPECT_STREQ(Page().Firmware(), "VER 1.05");
    EXPECT_TRUE(Latched(kUserButton)) << "CTMP 99 is the USER white balance";
    EXPECT_EQ(Combo(Id::kPresetComboId)->currentIndex(), 12) << "the 9000K item while USER";
    EXPECT_EQ(ComboItems(Id::kPresetComboId).back(), "18: 3200K");
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QAbstractButton>(&Page(), kGamma22)->text()), "STD");
    EXPECT_FALSE(Control(Id::kSendId)->isVisible()) << "Send is a multi-mode button";

    // Value rows, mode buttons, lists: each goes out at once to the caret monitor only.
    hub.clearLog();
    TypeInto(kContrastEdit, "45");
    TypeInto(kOffsetREdit, "-5");
    Click(kFleshLow);
    Click(kFleshLow); // already latched: nothing sent
    Click(kRangeFull);
    Click(kGamma22);
    // Values travel as four characters with the sign counted among them: 45 becomes 0045 and -5
    // becomes -005. Contrast, offset, flesh tone and range go out alone, while a gamma change is
    // followed by queries for the mode, gamma, white balance, gains and offsets that may have
    // changed with it.
    EXPECT_EQ(Received(0),
              (Strings{"CONT0045", "OFSR-005", "FLES0001", "AHDR0001", "GAMM0006", "BMOD????", "GAMM????", "CTMP????",
                       "CRTR????", "CRTG????", "CRTB????", "OFSR????", "OFSG????", "OFSB????"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(monitors[0].sim->get("CONT"), 45);
    EXPECT_EQ(monitors[0].sim->get("OFSR"), -5);
    EXPECT_EQ(settings.picture.FLES, 1);
    // The range is kept per input position, not once for the page.
    EXPECT_EQ(settings.picture.rgbRange[kAvHdmi], 1);
    EXPECT_FALSE(Enabled(Id::kHueId)) << "flesh tone LOW closes the C.M.S. entry";

    // The USER pattern: PTDF 99, the pattern rows open, sharpness, 3D-NR and the range row close.
    hub.clearLog();
    // Position 5 is the USER item, and its command value is 99, not the list position.
    Choose(Id::kPatternComboId, 5);
    EXPECT_EQ(Received(0), Strings{"PTDF0099"});
    EXPECT_TRUE(Enabled(kPatternREdit));
    EXPECT_FALSE(Enabled(kSharpnessEdit));
    EXPECT_FALSE(Enabled(kTdnrLow));
    EXPECT_FALSE(Enabled(kRangeFull));

    // VIVID: the colour mode goes with its read-back; gamma closes.
    hub.clearLog();
    Click(kVivid);
    // Only the head of the log is compared: the set has to come first, and the read-back starts
    // with the same code.
    EXPECT_EQ(Received(0).front(), "BMOD0002");
    EXPECT_EQ(Received(0)[1], "BMOD????");
    EXPECT_EQ(settings.control.BMOD, 2);
    EXPECT_FALSE(Enabled(kGamma18));
    EXPECT_TRUE(prompts_.Calls().empty());
}

// A plain button whose command fails has no read-back: the page must fall back to the value in the
// record by itself, which is why the refused line has to be the last one in the log.
TEST_F(AvPicturePageTest, ARefusedButtonCommandKeepsTheOldValueLatched) {
    AddMonitorModels({"QVR-7710"});
    sim::FaultRule refuse;
    refuse.code = "TDNR";
    refuse.dir = "set";
    refuse.fault = "err";
    refuse.count = -1;
    monitors[0].sim->addFault(refuse);
    monitors[0].sim->set("TDNR", 0);
    OpenTabs(false);
    Select(1);
    ShowSelection(kAvHdmi, true);
    ShowPictureTab();
    // Taken after the page has read the monitor, so it is the value the latched OFF button stands
    // for.
    const int before = settings.picture.TDNR;
    // The answer is queued before the click because the box comes up while the click is still
    // being handled.
    boxes.Answer(dispatchtest::Choice::SkipCommand);
    Click(kTdnrLow);
    EXPECT_EQ(Received(0).back(), "TDNR0001");
    EXPECT_EQ(settings.picture.TDNR, before);
    EXPECT_TRUE(Latched(kTdnrOff));
    EXPECT_FALSE(Latched(kTdnrLow));
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

// A COLOR MODE, GAMMA or WHITE BALANCE change the monitor refuses, whether the operator aborts or leaves the
// command out (the read-back then runs): the record, the page's latched button and the monitor keep the old mode,
// and a later send of every item carries the old mode, not the refused one.
TEST_F(AvPicturePageTest, ARefusedModeLeavesPageRecordAndMonitorOnTheOldMode) {
    // Each row gives the command code, the button clicked, the button that must stay latched, the
    // line the monitor refuses and the line a full send must still carry. The kept values match
    // what the monitor is given below: BMOD 0, GAMM 6 and CTMP 13.
    const struct {
        const char* code;
        int button;
        int oldButton;
        const char* refused;
        const char* kept;
    } modes[] = {
        {"BMOD", kVivid, kStd, "BMOD0002", "BMOD0000"},
        {"GAMM", 1104, kGamma22, "GAMM0002", "GAMM0006"},
        {"CTMP", kUserButton, 1106, "CTMP0099", "CTMP0013"},
    };
    AddMonitorModels({"QVR-7710"});
    sim::Monitor& monitor = *monitors[0].sim;
    // The three modes together with the gains and offsets that are read back after a mode change;
    // none of them may move on the monitor when the mode is refused.
    const char* touched[] = {"BMOD", "GAMM", "CTMP", "CRTR", "CRTG", "CRTB", "OFSR", "OFSG", "OFSB"};
    // Only the first element spells out std::pair. The list's element type is deduced from it, and
    // the others can then be plain braces.
    for (const auto& [code, value] : {std::pair{"BMOD", 0}, {"GAMM", 6}, {"CTMP", 13}, {"CRTR", 200}})
        monitor.set(code, value);
    OpenTabs(false);
    Select(1);
    ShowSelection(kAvHdmi, true);
    ShowPictureTab();
    for (const auto& mode : modes) {
        // Three modes with two answers each make six rounds, and with one box per round that gives
        // the six boxes counted after the loops.
        for (const dispatchtest::Choice answer : {dispatchtest::Choice::Abort, dispatchtest::Choice::SkipCommand}) {
            const std::string what =
                std::string(mode.code) + (answer == dispatchtest::Choice::Abort ? " aborted" : " left out");
            monitor.addFault(RefuseSets(mode.code));
            std::vector<int> before;
            for (const char* code : touched)
                before.push_back(monitor.get(code));
            // The copy is compared byte for byte after the click, so a change to any field of the
            // record counts, not just one to the mode under test.
            const ST_MONITOR_SETTING record = settings;
            hub.clearLog();
            boxes.Answer(answer);
            Click(mode.button);
            // Stops the test before front() is called on an empty log.
            ASSERT_FALSE(Received(0).empty()) << what;
            EXPECT_EQ(Received(0).front(), mode.refused) << what;
            EXPECT_EQ(std::memcmp(&settings, &record, sizeof settings), 0) << what;
            for (size_t i = 0; i < std::size(touched); ++i)
                EXPECT_EQ(monitor.get(touched[i]), before[i]) << what << " " << touched[i];
            EXPECT_TRUE(Latched(mode.oldButton)) << what;
            EXPECT_FALSE(Latched(mode.button)) << what;
            // BuildSendRecords gets a pointer and no size, so the array must have room for every
            // record the page can build. The return value tells how many were filled.
            std::vector<ST_MONITOR_COMMAND> all(64);
            const int count = Page().BuildSendRecords(true, all.data());
            Strings commands;
            for (int i = 0; i < count; ++i)
                commands.emplace_back(all[static_cast<size_t>(i)].command);
            EXPECT_TRUE(std::find(commands.begin(), commands.end(), mode.kept) != commands.end()) << what;
            EXPECT_TRUE(std::find(commands.begin(), commands.end(), mode.refused) == commands.end()) << what;
            // The refusal must not outlive its round: the next mode adds its own, and the last
            // click of the test needs a monitor that accepts CTMP.
            hub.clearFaults();
        }
    }
    EXPECT_EQ(boxes.Seen().size(), 6u);

    // A mode the monitor takes stays, and the values that follow from it are read back in the same batch.
    monitor.set("CRTR", 180);
    hub.clearLog();
    Click(kUserButton);
    EXPECT_EQ(settings.picture.CTMP, 99);
    EXPECT_EQ(monitor.get("CTMP"), 99);
    EXPECT_EQ(settings.picture.CRTR, 180);
    EXPECT_TRUE(Latched(kUserButton));
}

// Monitors 1 and 3 are chosen and 2 is left out, so the middle one shows whether a send strays
// beyond the selection.
TEST_F(AvPicturePageTest, MultiModeTicksAndSendsToEveryChosenMonitor) {
    OpenPicture({"QVR-7710", "QVR-7710", "QVR-7710"}, true, {1, 3});
    // Multi mode reads nothing, so the test fills the record itself and lets Refresh carry it to
    // the controls. With the range at 0, the click on FULL is a real change to 1.
    settings.picture.rgbRange[kAvHdmi] = 0;
    Page().Refresh();
    EXPECT_TRUE(Received(0).empty()) << "no read in multi mode";
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());
    TypeInto(kContrastEdit, "40");
    Click(kRangeFull);
    EXPECT_TRUE(Received(0).empty());
    // Changing a value ticks its item without a separate click, and Send then carries the ticked
    // items only, here contrast and range.
    EXPECT_TRUE(Ticked(kContrastCheck));
    Click(Id::kSendId);
    for (int monitor : {0, 2})
        EXPECT_EQ(Received(monitor), (Strings{"CONT0040", "AHDR0001"})) << monitor;
    EXPECT_TRUE(Received(1).empty());

    // Entering multi mode again unticks every item; Send then warns.
    hub.clearLog();
    Page().SetMultiMode(true);
    EXPECT_FALSE(Ticked(kContrastCheck));
    prompts_.AnswerMessage(ui::IDOK);
    Click(Id::kSendId);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, kIdsCheckItemToSend);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(AvPicturePageTest, ReceiveReadsTheChosenMonitorWithItsColourManagement) {
    OpenPicture({"QVR-7710", "QVR-7710"}, true, {1, 2});
    monitors[1].sim->set("CONT", 33);
    // Two monitors are chosen, so Receive has to ask which one to read. The script must exist
    // before the click, and its argument 1 leads to the second monitor, as the two logs show.
    ChooserScript chooser(1);
    Click(Id::kReceiveId);
    EXPECT_TRUE(chooser.Ran());
    EXPECT_TRUE(Received(0).empty());
    const Strings read = Received(1);
    EXPECT_EQ(read.front(), "CONT????");
    EXPECT_EQ(EditText(kContrastEdit), "33");
    EXPECT_EQ(settings.picture.received, 1);
    // The extra blocks are expected only where the model knows the command. None of the page's own
    // codes starts with CM, so the prefix count covers the colour management queries alone.
    if (CModelCode("QVR-7710", 0).IsCommandSupported("CMHR????", nullptr)) {
        EXPECT_EQ(std::count_if(read.begin(), read.end(), [](const std::string& l) { return l.rfind("CM", 0) == 0; }),
                  18)
            << "the three C.M.S. blocks follow";
    }
}

TEST_F(AvPicturePageTest, ResetAndCopyToUserGoToTheMonitors) {
    OpenPicture({"QVR-7710"}, false, {1});
    // A value other than 0 makes it visible that RESET also clears the colour management part of
    // the record.
    settings.cmsHue.red = 5;
    hub.clearLog();
    Click(Id::kResetId);
    const Strings afterReset = Received(0);
    ASSERT_FALSE(afterReset.empty());
    EXPECT_EQ(afterReset.front(), "ARST0002");
    EXPECT_EQ(std::count(afterReset.begin(), afterReset.end(), "CONT????"), 1) << "read back in single mode";
    EXPECT_EQ(settings.cmsHue.red, 0);

    hub.clearLog();
    Click(Id::kCopyToUserId);
    EXPECT_EQ(Received(0), Strings{"CPTU0000"});
}

TEST_F(AvPicturePageTest, NoMonitorIsReportedForTheMonitorButtons) {
    OpenPicture({"QVR-7710"}, true, {1});
    // Unticking the only monitor while the page is up gives the state under test: buttons that can
    // be clicked and nothing to send to.
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    for (int button : {Id::kSendId, Id::kReceiveId, Id::kResetId, Id::kCopyToUserId}) {
        prompts_.AnswerMessage(ui::IDOK);
        Click(button);
    }
    ASSERT_EQ(prompts_.Calls().size(), 4u);
    for (const auto& call : prompts_.Calls()) {
        EXPECT_EQ(call.message.textId, kIdsSelectMonitor);
        EXPECT_EQ(call.Icon(), ui::MB_ICONERROR);
    }
    Click(Id::kPictureCopyId); // silent without a monitor
    Click(Id::kHueId);
    EXPECT_EQ(prompts_.Calls().size(), 4u);
}

TEST_F(AvPicturePageTest, RangesAndEnablesFollowTheFamily) {
    // One model per family. The gain limit, for example, is 128, 512 or 256, and ticks says
    // whether the gain slider shows tick marks at all.
    const struct {
        const char* model;
        int sharpnessMax;
        int gainMax;
        bool ticks;
        bool reset;
        bool whiteBalance;
        bool pictureCopy;
    } cases[] = {
        {"QVR-3101", 20, 128, false, false, false, false},
        {"QVR-4401", 24, 512, true, true, true, false},
        {"QVR-7710", 24, 256, false, true, true, true},
    };
    Strings models;
    for (const auto& c : cases)
        models.push_back(c.model);
    OpenPicture(models, true, {1});
    // Monitor 1 was needed only to bring the page up. It is unticked so that each pass of the loop
    // has exactly one monitor selected.
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.model);
        Select(i + 1);
        ShowSelection(kAvHdmi, true);
        Page().Refresh();
        EXPECT_EQ(SliderOf(kSharpnessSlider)->maximum(), c.sharpnessMax);
        EXPECT_EQ(SliderOf(kGainRSlider)->maximum(), c.gainMax);
        EXPECT_EQ(SliderOf(kGainRSlider)->tickPosition() != QSlider::NoTicks, c.ticks);
        EXPECT_EQ(SliderOf(kOffsetRSlider)->minimum(), -127);
        EXPECT_EQ(Enabled(Id::kResetId), c.reset);
        EXPECT_EQ(Enabled(kWhiteBalanceCheck), c.whiteBalance);
        EXPECT_EQ(Enabled(Id::kPictureCopyId), c.pictureCopy);
        // Without this the next pass would have two models selected, and the page would no longer
        // follow one family.
        tree->SetCheck(tree->FindItemByNumber(i + 1, false), false);
    }
}

TEST_F(AvPicturePageTest, UserGammaOnModelSixLocksTheWhiteBalance) {
    AddMonitorModels({"QVR-7706"});
    monitors[0].sim->set("BMOD", 0);
    monitors[0].sim->set("GAMM", 4);
    // The monitor holds 99 while the record must end at 13, so the value cannot have come from the
    // monitor.
    monitors[0].sim->set("CTMP", 99);
    ShowToFirstMonitor();
    const Strings read = Received(0);
    EXPECT_NE(std::find(read.begin(), read.end(), "GAMM????"), read.end());
    EXPECT_EQ(std::find(read.begin(), read.end(), "CTMP????"), read.end()) << "CTMP is taken as 13 unasked";
    EXPECT_EQ(settings.picture.CTMP, 13);
    EXPECT_FALSE(Enabled(kWhiteBalanceCheck));
    EXPECT_FALSE(Enabled(kUserButton));
    EXPECT_FALSE(Enabled(Id::kCopyToUserId));
}

} // namespace
