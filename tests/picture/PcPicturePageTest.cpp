// The PC PICTURE page end to end: shown by the operation tab control in its host, offscreen, against simulated LAN
// monitors through the real batch sender, dispatcher and link libraries. Single mode reads the page when it is
// shown and sends each change at once; multi mode ticks and sends with Send, where the colour temperature record
// carries gamma and white balance in the order the monitor's gamma needs; the colour-mode, gamma, firmware and
// pattern rules; AUTO, RESET and the no-monitor messages; which pages the PICTURE and SCREEN tabs show.
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CPCPictureOperation.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "tests/picture/PictureTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <algorithm>

namespace {

using Strings = std::vector<std::string>;
using Id = CPCPictureOperation;

// Input-list positions.
constexpr int kPcDvi = 1;
// These positions also index settings.picture.rgbRange and decide the range command: 2 goes with
// PHDR and 3 with PDSR.
constexpr int kPcHdmi = 2;
constexpr int kPcDsub = 3;
constexpr int kAvHdmi = 6;

enum : int {
    kContrastEdit = 1096,
    kContrastSlider = 1095,
    kContrastCheck = 1014,
    kBlackLevelEdit = 1031,
    kTintEdit = 1056,
    kOffsetREdit = 366,
    kAnalogGainEdit = 1062,
    kSharpnessEdit = 1053,
    kPatternREdit = 375,
    kGammaCheck = 1036,
    kWhiteBalanceCheck = 1037,
    kStdMode = 1085,
    kSrgb = 1088,
    kGamma18 = 1034,
    kGamma22 = 1035,
    kGamma24 = 1087,
    kPreset = 1043,
    kUserBalance = 1051,
    kThru = 1042,
    kDimmingOff = 1073,
    kDimmingLow = 1074,
    kRangeAuto = 1069,
    kRangeFull = 1070,
    kRangeLimited = 1071,
    kRangeCheck = 1041,
};

class PcPicturePageTest : public OperationTabTest {
protected:
    // The log is cleared before the input is selected, so it holds what bringing the page up sent.
    // input must be one that shows the PC page, or the last check fails.
    void OpenPicture(const Strings& models, bool multi, const std::vector<int>& chosen, int input) {
        AddMonitorModels(models);
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        hub.clearLog();
        ShowSelection(input, true);
        ShowTab("PICTURE");
        ASSERT_EQ(tabs->CurrentPage(), &tabs->PcPicturePage());
    }
    // Also used to leave the page: going to CONTROL and back makes PICTURE come up anew, with a
    // new read in single mode.
    void ShowTab(const std::string& label) {
        const Strings labels = TabLabels();
        const auto tab = std::find(labels.begin(), labels.end(), label);
        ASSERT_NE(tab, labels.end());
        ClickTab(static_cast<int>(tab - labels.begin()));
    }
    CPCPictureOperation& Page() { return tabs->PcPicturePage(); }
    QWidget* Control(int id) { return ui::FindControlWidget(&Page(), id); }
    bool Enabled(int id) { return Control(id)->isEnabled(); }
    std::string EditText(int id) { return ui::ToStdString(ui::FindControl<QLineEdit>(&Page(), id)->text()); }
    QComboBox* Combo(int id) { return ui::FindControl<QComboBox>(&Page(), id); }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&Page(), id), Qt::LeftButton); }
    bool Ticked(int id) { return ui::FindControl<QAbstractButton>(&Page(), id)->isChecked(); }
    bool Latched(int id) { return dynamic_cast<CPushButton*>(Control(id))->IsPushed(); }
    // Real key events replace the selected text and Return ends the entry, as when an operator
    // types; setText would not raise the same signals.
    void TypeInto(int editId, const std::string& text) {
        auto* edit = ui::FindControl<QLineEdit>(&Page(), editId);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, ui::ToQString(text));
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Qt raises activated only for an operator's own choice, so it is emitted here after the index
    // is set.
    void Choose(int comboId, int position) {
        QComboBox* combo = Combo(comboId);
        combo->setCurrentIndex(position);
        emit combo->activated(position);
    }
    // dir says whether setting or asking for the code is affected, and text is the answer given by
    // the "value" fault, as used for firmware versions below.
    static sim::FaultRule Fault(const std::string& code, const std::string& dir, const std::string& fault,
                                const std::string& text = {}) {
        sim::FaultRule rule;
        rule.code = code;
        rule.dir = dir;
        rule.fault = fault;
        rule.text = text;
        rule.count = -1;
        return rule;
    }
};

// Covers an analogue input in single mode from the first read to AUTO. The steps share one page,
// so each expects the state the previous one left behind.
TEST_F(PcPicturePageTest, AnalogueInputIsReadWhenShownAndEachChangeGoesOutAtOnce) {
    AddMonitorModels({"QVR-7709", "QVR-7709"});
    sim::Monitor& first = *monitors[0].sim;
    // Each value is chosen to show up in one control: CTMP 99 latches USER, GAMM 0 latches 1.8 and
    // PDSR 2 latches LIMITED. The list's element type is deduced from the first entry, the only
    // one that names std::pair.
    for (const auto& [code, value] : {std::pair{"BMOD", 0},
                                      {"CTMP", 99},
                                      {"GAMM", 0},
                                      {"CONT", 17},
                                      {"ANGA", 70},
                                      {"OFSR", 4},
                                      {"PDSR", 2},
                                      {"PTDF", 0},
                                      {"LODI", 0}})
        first.set(code, value);
    OpenTabs(false);
    Select(1);
    ShowSelection(kPcDsub, true);
    hub.clearLog();
    ShowTab("PICTURE");
    ASSERT_EQ(tabs->CurrentPage(), &tabs->PcPicturePage());
    EXPECT_EQ(Received(0), (Strings{"SHRP????", "BMOD????", "CTMP????", "GAMM????", "CONT????", "BLVL????", "TINT????",
                                    "COLR????", "CRTR????", "CRTG????", "CRTB????", "OFSR????", "OFSG????", "OFSB????",
                                    "VLMP????", "ANGA????", "ANOF????", "LODI????", "PTDF????", "PTDR????", "PTDG????",
                                    "PTDB????", "PDSR????", "PWSV????", "FMVR????"}))
        << "the analogue input's range is a plain query";
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(settings.picture.received, 1);
    EXPECT_EQ(EditText(kContrastEdit), "17");
    EXPECT_EQ(EditText(kAnalogGainEdit), "70");
    EXPECT_EQ(EditText(kOffsetREdit), "4");
    EXPECT_EQ(settings.picture.rgbRange[kPcDsub], 2);
    EXPECT_TRUE(Latched(kRangeLimited));
    EXPECT_TRUE(Latched(kUserBalance));
    EXPECT_TRUE(Latched(kGamma18));
    EXPECT_STREQ(Page().Firmware(), "VER 1.05");
    EXPECT_TRUE(Enabled(Id::kAutoId)) << "AUTO adjusts analogue inputs";
    EXPECT_FALSE(Enabled(kThru)) << "no THRU for an analogue input";
    EXPECT_TRUE(Enabled(kAnalogGainEdit));
    EXPECT_FALSE(Enabled(kRangeAuto));
    EXPECT_TRUE(Enabled(kRangeFull));
    // The limit of 60 belongs to this model on an analogue input; the QVR-4401 further down gets
    // 127 there.
    EXPECT_EQ(ui::FindControl<QSlider>(&Page(), kContrastSlider)->maximum(), 60);
    EXPECT_FALSE(Control(Id::kSendId)->isVisible());

    hub.clearLog();
    TypeInto(kContrastEdit, "45");
    TypeInto(kOffsetREdit, "-5");
    Click(kRangeFull);
    Click(kDimmingLow);
    Click(kDimmingLow); // already latched: nothing goes out
    Click(kGamma22);
    // Gamma 2.2 sends 1 on this page. Its read-back also takes in contrast, black level, tint and
    // colour, while the four commands before it go out without any query.
    EXPECT_EQ(Received(0), (Strings{"CONT0045", "OFSR-005", "PDSR0001", "LODI0001", "GAMM0001", "BMOD????", "CTMP????",
                                    "GAMM????", "CONT????", "BLVL????", "TINT????", "COLR????", "CRTR????", "CRTG????",
                                    "CRTB????", "OFSR????", "OFSG????", "OFSB????"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(first.get("CONT"), 45);
    EXPECT_EQ(first.get("OFSR"), -5);
    EXPECT_EQ(first.get("PDSR"), 1);
    EXPECT_EQ(settings.picture.rgbRange[kPcDsub], 1);
    EXPECT_EQ(settings.picture.LODI, 1);
    EXPECT_TRUE(Latched(kGamma22));

    // AUTO: the gain adjustment, then contrast, black level and the analogue pair read back.
    first.set("CONT", 33);
    hub.clearLog();
    Click(Id::kAutoId);
    EXPECT_EQ(Received(0), (Strings{"AGIN0001", "BLVL????", "CONT????", "ANGA????", "ANOF????"}));
    EXPECT_EQ(EditText(kContrastEdit), "33");
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(PcPicturePageTest, MultiModeSendsGammaBeforeOrAfterTheWhiteBalanceByTheMonitorsGamma) {
    OpenPicture({"QVR-7709", "QVR-7709", "QVR-7709"}, true, {1, 2, 3}, kPcHdmi);
    monitors[0].sim->set("GAMM", 4); // USER gamma: the new gamma goes first
    // Any gamma other than USER lets the white balance go first, as the expected lines below show.
    monitors[1].sim->set("GAMM", 0);
    monitors[2].sim->addFault(Fault("GAMM", "query", "err")); // ERR counts as gamma 1
    EXPECT_TRUE(Received(0).empty()) << "no read in multi mode";
    EXPECT_TRUE(Control(Id::kSendId)->isVisible());
    // Nothing has been read, so the record is filled by hand with a mode and a preset under which
    // the gamma and white balance buttons can be clicked, and Refresh puts it on the page.
    settings.control.BMOD = 0;
    settings.picture.CTMP = 13;
    Page().Refresh();
    TypeInto(kContrastEdit, "40");
    Click(kUserBalance);
    Click(kGamma24);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_TRUE(Ticked(kContrastCheck) && Ticked(kWhiteBalanceCheck) && Ticked(kGammaCheck));
    EXPECT_EQ(settings.picture.CTMP, 99) << "the mode is stored before it is sent";
    Click(Id::kSendId);
    // Each monitor is asked for its gamma before it gets anything. The answer 4 puts GAMM0002
    // ahead of CTMP0099, while 0 or an error turns the two round. Contrast follows in both cases,
    // so one send gives different orders on different monitors.
    EXPECT_EQ(Received(0), (Strings{"GAMM????", "GAMM0002", "CTMP0099", "CONT0040"}));
    EXPECT_EQ(Received(1), (Strings{"GAMM????", "CTMP0099", "GAMM0002", "CONT0040"}));
    EXPECT_EQ(Received(2), (Strings{"GAMM????", "CTMP0099", "GAMM0002", "CONT0040"}));
    // Both parts of the colour temperature record are flagged, for both the white balance and the
    // gamma item were ticked.
    EXPECT_EQ(Page().SendFlags(), Id::kSendColourTemperature | Id::kSendGamma);
    EXPECT_TRUE(boxes.Seen().empty());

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

TEST_F(PcPicturePageTest, ColourModesDecideWhatIsReadAndWhatIsOpen) {
    // BMOD is looked at first: 3 is sRGB, where neither CTMP nor GAMM is asked. With BMOD 0 the
    // white balance decides, and CTMP 0 is THRU, which ends the colour queries early, while CTMP 5
    // is a preset and reads them all.
    const struct {
        const char* name;
        int bmod;
        int ctmp;
        Strings reads; // after "SHRP????", up to "VLMP????"
        bool gamma;
        bool contrast;
        bool whiteBalance;
        bool range;
    } cases[] = {
        {"THRU", 0, 0, {"BMOD????", "CTMP????"}, false, false, true, false},
        {"sRGB", 3, 0, {"BMOD????", "CONT????", "BLVL????", "TINT????", "COLR????"}, false, true, false, true},
        {"PRESET",
         0,
         5,
         {"BMOD????", "CTMP????", "GAMM????", "CONT????", "BLVL????", "TINT????", "COLR????"},
         true,
         true,
         true,
         true},
    };
    AddMonitorModels({"QVR-7709"});
    OpenTabs(false);
    Select(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        monitors[0].sim->set("BMOD", c.bmod);
        monitors[0].sim->set("CTMP", c.ctmp);
        // Gamma is 2 on the monitor in all three cases, so the 1 expected under THRU must come
        // from the page and not from a query.
        monitors[0].sim->set("GAMM", 2);
        ShowSelection(kPcHdmi, true);
        hub.clearLog();
        ShowTab("PICTURE");
        const Strings read = Received(0);
        const auto vlmp = std::find(read.begin(), read.end(), "VLMP????");
        // The slice below runs from the second line up to VLMP, so VLMP has to be present before
        // the slice is built.
        ASSERT_NE(vlmp, read.end());
        EXPECT_EQ(Strings(read.begin() + 1, vlmp), c.reads);
        if (c.ctmp == 0 && c.bmod == 0) {
            EXPECT_EQ(settings.picture.GAMM, 1) << "THRU takes gamma 2.2 unasked";
        }
        EXPECT_EQ(Enabled(kGamma18), c.gamma);
        EXPECT_EQ(Enabled(kContrastEdit), c.contrast);
        EXPECT_EQ(Enabled(kTintEdit), c.contrast);
        EXPECT_EQ(Enabled(kPreset), c.whiteBalance);
        EXPECT_EQ(Enabled(kRangeFull), c.range);
        EXPECT_EQ(Enabled(kRangeAuto), c.range) << "PC HDMI also offers AUTO";
        // Leaves the page so that the next case reads it afresh with the new mode.
        ShowTab("CONTROL");
    }
}

TEST_F(PcPicturePageTest, UserGammaAndFirmwareCloseCopyToUser) {
    // Gamma is USER throughout. On the 7706 that alone closes white balance and COPY TO USER; on
    // the 7709 white balance stays open and the firmware decides about the copy, closed at 1.04
    // and open at 1.05.
    const struct {
        const char* model;
        const char* firmware;
        bool whiteBalance;
        bool copyToUser;
    } cases[] = {
        {"QVR-7706", "VER 1.05", false, false},
        {"QVR-7709", "VER 1.04", true, false},
        {"QVR-7709", "VER 1.05", true, true},
    };
    Strings models;
    for (const auto& c : cases)
        models.push_back(c.model);
    AddMonitorModels(models);
    for (size_t i = 0; i < std::size(cases); ++i) {
        sim::Monitor& monitor = *monitors[i].sim;
        monitor.set("BMOD", 0);
        monitor.set("GAMM", 4);
        monitor.set("CTMP", 5);
        // The firmware is set through a fault that replaces the answer to FMVR, so two monitors of
        // the same model can report different versions.
        monitor.addFault(Fault("FMVR", "query", "value", cases[i].firmware));
    }
    OpenTabs(false);
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].model + std::string(" ") + cases[i].firmware);
        Select(i + 1);
        ShowSelection(kPcDvi, true);
        ShowTab("PICTURE");
        EXPECT_STREQ(Page().Firmware(), cases[i].firmware);
        EXPECT_EQ(Enabled(kWhiteBalanceCheck), cases[i].whiteBalance);
        EXPECT_EQ(Enabled(Id::kPresetComboId), cases[i].whiteBalance);
        EXPECT_EQ(Enabled(Id::kCopyToUserId), cases[i].copyToUser);
        EXPECT_FALSE(Enabled(kRangeAuto)) << "PC DVI offers FULL and LIMITED only";
        EXPECT_EQ(Enabled(kRangeLimited), cases[i].whiteBalance) << "family 7 model 9 has the range";
        ShowTab("CONTROL");
    }
}

TEST_F(PcPicturePageTest, RefusedSendsPutTheStoredValueBack) {
    OpenPicture({"QVR-7709"}, false, {1}, kPcDsub);
    monitors[0].sim->addFault(RefuseSets("PTDF"));
    monitors[0].sim->addFault(RefuseSets("LODI"));
    monitors[0].sim->addFault(RefuseSets("CTMP"));
    // The page has already read the monitor, so these values replace what it found, and Refresh
    // shows them. They are the ones that must come back after each refusal.
    settings.picture.PTDF = 99;
    settings.picture.LODI = 0;
    settings.picture.CTMP = 5;
    Page().Refresh();
    EXPECT_TRUE(Enabled(kPatternREdit)) << "USER pattern opens R, G and B";
    EXPECT_FALSE(Enabled(kSharpnessEdit));
    EXPECT_FALSE(Enabled(Id::kAutoId)) << "no AUTO while a pattern shows";
    // One answer for each of the three refused commands, queued ahead because the boxes open
    // during the clicks.
    for (int i = 0; i < 3; ++i)
        boxes.Answer(dispatchtest::Choice::SkipCommand);
    hub.clearLog();
    Choose(Id::kPatternComboId, 1);
    Click(kDimmingLow);
    // The list starts at CTMP 1, so position 8 sends 9, and the stored 5 is shown at position 4
    // again. The pattern list differs: position 1 sends 1, but USER at position 5 stands for 99.
    Choose(Id::kPresetComboId, 8);
    // The exact comparison also shows that no read-back follows a refused white balance on this
    // page.
    EXPECT_EQ(Received(0), (Strings{"PTDF0001", "LODI0001", "CTMP0009"}));
    EXPECT_EQ(boxes.Seen().size(), 3u);
    EXPECT_EQ(settings.picture.PTDF, 99);
    EXPECT_EQ(Combo(Id::kPatternComboId)->currentIndex(), 5) << "the USER item again";
    EXPECT_EQ(settings.picture.LODI, 0);
    EXPECT_TRUE(Latched(kDimmingOff));
    EXPECT_EQ(settings.picture.CTMP, 5);
    EXPECT_EQ(Combo(Id::kPresetComboId)->currentIndex(), 4);

    // A pattern switched off opens sharpness, AUTO and the analogue rows again.
    hub.clearLog();
    settings.picture.PTDF = 0;
    Page().Refresh();
    EXPECT_TRUE(Enabled(kSharpnessEdit));
    EXPECT_TRUE(Enabled(Id::kAutoId));
    EXPECT_TRUE(Enabled(kAnalogGainEdit));
    EXPECT_FALSE(Enabled(kPatternREdit));
}

TEST_F(PcPicturePageTest, ResetLoadsTheDefaultsAndReadsBack) {
    OpenPicture({"QVR-7709"}, false, {1}, kPcHdmi);
    monitors[0].sim->set("LODI", 1); // not among the values the monitor's picture reset restores
    // The record says 0 and the monitor 1, and the reset leaves the monitor's value alone, so the
    // record can reach 1 only by being read again.
    settings.picture.LODI = 0;
    settings.picture.CONT = 55;
    settings.picture.rgbRange[kPcHdmi] = 2;
    settings.control.BMOD = 2;
    hub.clearLog();
    Click(Id::kResetId);
    const Strings lines = Received(0);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "ARST0002");
    EXPECT_EQ(lines[1], "SHRP????") << "the page is read again in single mode";
    EXPECT_EQ(settings.picture.LODI, 1);
    // Compared with the simulated monitor and not with a fixed number, so the check holds whatever
    // defaults the reset loads there.
    EXPECT_EQ(settings.picture.CONT, monitors[0].sim->get("CONT"));
    EXPECT_EQ(settings.picture.rgbRange[kPcHdmi], monitors[0].sim->get("PHDR"));
    EXPECT_EQ(settings.picture.received, 1);

    hub.clearLog();
    Click(Id::kCopyToUserId);
    EXPECT_EQ(Received(0), Strings{"CPTU0000"});
}

TEST_F(PcPicturePageTest, MultiModeResetAndAutoChangeTheRecordWithoutReading) {
    OpenPicture({"QVR-4401"}, true, {1}, kPcDsub);
    // Both start well away from 30, so the change AUTO makes to the record can be seen although no
    // value is read.
    settings.picture.CONT = 90;
    settings.picture.BLVL = 90;
    settings.control.BMOD = 2;
    Click(Id::kAutoId);
    EXPECT_EQ(Received(0), Strings{"AGIN0001"});
    EXPECT_EQ(settings.picture.CONT, 30);
    EXPECT_EQ(settings.picture.BLVL, 30);
    EXPECT_EQ(ui::FindControl<QSlider>(&Page(), kContrastSlider)->maximum(), 127)
        << "analogue inputs before family 7 model 9 have 0-127";
    EXPECT_EQ(ui::FindControl<QSlider>(&Page(), kContrastSlider)->tickPosition(), QSlider::NoTicks);
    hub.clearLog();
    // Set to 3 so that the 12 loaded by RESET stands out. In multi mode the record gets its
    // defaults without a query, and received stays 0 because nothing came from a monitor.
    settings.picture.SHRP = 3;
    Click(Id::kResetId);
    EXPECT_EQ(Received(0), Strings{"ARST0002"});
    EXPECT_EQ(settings.control.BMOD, 0);
    EXPECT_EQ(settings.picture.SHRP, 12);
    EXPECT_EQ(settings.picture.received, 0);
}

TEST_F(PcPicturePageTest, MonitorButtonsWithoutAMonitorSaySo) {
    OpenPicture({"QVR-7709"}, true, {1}, kPcDsub);
    // The page stays up with no monitor selected. The buttons must remain enabled, since the
    // message they raise is how the operator learns what is needed.
    tree->SetCheck(tree->FindItemByNumber(1, false), false);
    const int buttons[] = {Id::kSendId, Id::kReceiveId, Id::kAutoId, Id::kResetId, Id::kCopyToUserId};
    for (int button : buttons) {
        EXPECT_TRUE(Enabled(button)) << button;
        prompts_.AnswerMessage(ui::IDOK);
        Click(button);
    }
    // One box per button. The count is taken again after the picture copy button, which must not
    // add to it.
    ASSERT_EQ(prompts_.Calls().size(), std::size(buttons));
    for (const auto& call : prompts_.Calls()) {
        EXPECT_EQ(call.message.textId, kIdsSelectMonitor);
        EXPECT_EQ(call.Icon(), ui::MB_ICONERROR);
    }
    Click(Id::kPictureCopyId); // silent without a monitor
    EXPECT_EQ(prompts_.Calls().size(), std::size(buttons));
    EXPECT_TRUE(Received(0).empty());
}

// Which page the PICTURE and SCREEN tabs show, by model and input.
TEST_F(PcPicturePageTest, TabsShowThePagesOfTheModelAndInput) {
    enum Shown { kPcPicture, kAvPicture, kScreen, kMessage };
    // The input alone decides between the PC and the AV picture page. SCREEN depends on the model
    // as well: the QVR-4401 has it for PC D-SUB only among its three inputs here, while the
    // QVR-5501 has it for all three.
    const struct {
        const char* model;
        int input;
        Shown picture;
        Shown screen;
    } cases[] = {
        {"QVR-4401", kPcDvi, kPcPicture, kMessage},  {"QVR-4401", kPcDsub, kPcPicture, kScreen},
        {"QVR-4401", kAvHdmi, kAvPicture, kMessage}, {"QVR-5501", kPcDvi, kPcPicture, kScreen},
        {"QVR-5501", kPcDsub, kPcPicture, kScreen},  {"QVR-5501", kAvHdmi, kAvPicture, kScreen},
        {"QVR-7709", kPcHdmi, kPcPicture, kScreen},
    };
    Strings models;
    for (const auto& c : cases)
        models.push_back(c.model);
    AddMonitorModels(models);
    OpenTabs(true);
    // Pages are told apart by address, and whatever is not one of the three known pages counts as
    // the message page. Every return gives an enumerator of the same enum, so the lambda's return
    // type can be deduced.
    auto shown = [this]() {
        const CBaseOperation* page = tabs->CurrentPage();
        if (page == &tabs->PcPicturePage())
            return kPcPicture;
        if (page == &tabs->AvPicturePage())
            return kAvPicture;
        if (page == &tabs->ScreenPage())
            return kScreen;
        return kMessage;
    };
    for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(std::string(c.model) + " input " + std::to_string(c.input));
        Select(i + 1);
        ShowSelection(c.input, true);
        ShowTab("PICTURE");
        EXPECT_EQ(shown(), c.picture);
        ShowTab("SCREEN");
        EXPECT_EQ(shown(), c.screen);
        if (c.screen == kMessage) {
            EXPECT_EQ(MessageText(), "No support in this Input Mode.");
        }
        // Keeps a single monitor selected in the next pass, so the tabs follow one model at a
        // time.
        tree->SetCheck(tree->FindItemByNumber(i + 1, false), false);
    }
    EXPECT_TRUE(Received(0).empty()) << "multi mode reads nothing";
}

} // namespace

namespace {

// Single mode shows labels only: no item check box of either picture page stays visible.
TEST_F(PcPicturePageTest, SingleModeShowsNoItemCheckBoxOnEitherPicturePage) {
    AddMonitorModels({"QVR-7709"});
    OpenTabs(false);
    Select(1);
    // One input for each page: PC D-SUB brings up the PC page and AV HDMI the AV page.
    for (int input : {kPcDsub, kAvHdmi}) {
        SCOPED_TRACE(input);
        ShowSelection(input, true);
        ShowTab("PICTURE");
        // The page must be the one on show, because isVisible is false for every child of a hidden
        // page and the check would then pass without testing anything.
        QWidget* page = tabs->CurrentPage();
        ASSERT_TRUE(page == &tabs->PcPicturePage() || page == &tabs->AvPicturePage());
        // findChildren searches all levels, so check boxes inside nested containers are included.
        for (QCheckBox* check : page->findChildren<QCheckBox*>())
            EXPECT_FALSE(check->isVisible()) << ui::ToStdString(check->text());
        ShowTab("CONTROL");
    }
}

} // namespace
