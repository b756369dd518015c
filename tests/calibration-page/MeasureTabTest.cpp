// The measurement tab on the calibration page, offscreen, against simulated LAN monitors: what it shows for the
// selection, the checks and the question before a run, and the current-data file.
#include "CalibrationPageTestSupport.h"
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/pages/CCalibrationMeasureTab.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/calibration/pages/CMultiCalibrationSimpleDlg.h"
#include "Stellwarden/calibration/pages/CMultiInstSetPosSimpleDlg.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "outside/instruments/InstrumentBackends.h"
#include "platform/clock.h"
#include "tests/calibration-data/GammaFaults.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "ui/text.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <gmock/gmock.h>

namespace {

using Tab = CCalibrationMeasureTab;

// The wording is held here in full because the stop tests compare whole box texts, line breaks and
// the leading space before the asterisk included.
const std::string kResetQuestion =
    "Before selecting measurement, it is suggested that the panel Picture setting values be reset to default.\n"
    "This is recommended for proper adjustments of the panels.\n\nIf you select [YES], Panel Picture settings will be "
    "reset to default.\nIf you select [NO], measurements will be done using the current Picture settings.\n\n *Please "
    "save the current setting if you need to restore after reset.";
constexpr unsigned kQuestionIcon = ui::MB_ICONQUESTION;

// Everything here works on the measurement tab of the open page, so one of the Open methods has to
// run before the controls are looked up.
class MeasureTabTest : public CalibrationPageTest {
protected:
    // The page open in single mode on monitor 1 of the gamma model, the measurement tab shown.
    void OpenOnOneMonitor(bool calibrationModeOn, bool patternOn) {
        AddMonitors({{kGammaModel}});
        OpenCalibrationPage();
        // The preset comes after the page is open, since WritePreset finds the monitor in the
        // page's tree, and before the monitor is chosen. With no preset file the monitor counts as
        // out of calibration mode, and patternOn then has no effect.
        if (calibrationModeOn)
            WritePreset(1, patternOn);
        Choose(1);
        page->Tabs().ShowPage(CCalibrationTabCtrl::kMeasurementTab);
        // Drops the traffic caused by choosing the monitor and showing the tab, so that an empty
        // Received(0) later speaks of the run alone.
        hub.clearLog();
    }
    Tab& MeasureTab() { return page->Tabs().MeasurementTab(); }
    QWidget* TabControl(int id) { return ui::FindControlWidget(&MeasureTab(), id); }
    // Hides the base fixture's ClickTab, which takes the same int but switches to the tab at that
    // index. Here the number is the id of a button inside the measurement tab.
    void ClickTab(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&MeasureTab(), id), Qt::LeftButton); }
    bool Checked(int id) { return ui::FindControl<QAbstractButton>(&MeasureTab(), id)->isChecked(); }
    // isHidden reads the control's own hidden state, so the answer does not depend on whether the
    // page or window around it is on screen.
    bool Shown(int id) { return !TabControl(id)->isHidden(); }
    // The texts of the boxes shown, in order.
    std::vector<std::string> BoxTexts() {
        // A box may carry a ready text or just a string id. An empty text is replaced by the
        // string of its id, so both sorts compare as plain text.
        std::vector<std::string> texts;
        for (const ui::PromptCall& call : prompts_.Calls())
            texts.push_back(call.message.text.empty() ? Text(call.message.textId) : call.message.text);
        return texts;
    }
    // SN001 is the serial AddMonitors gives monitor 1 when its spec names none, so this path fits
    // the monitor of OpenOnOneMonitor.
    std::string CurrentDataFile() {
        return GetCalibrationDataFolderPath() + "/" +
               CalibrationDataFileName(kCalibrationTypeCurrent, kGammaModel, "SN001");
    }
};

TEST_F(MeasureTabTest, MultiModeMeasuresWithTheDisplaysPatternAndOffersTheResultFiles) {
    AddMonitors({{kGammaModel}, {kGammaModel}});
    OpenCalibrationPage();
    page->Tabs().ShowPage(CCalibrationTabCtrl::kMeasurementTab);
    // With no monitor chosen the tab shows a status text in place of its run controls; choosing
    // one swaps the two.
    EXPECT_TRUE(Shown(Tab::kStatusId));
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QLabel>(&MeasureTab(), Tab::kStatusId)->text()), Text(183));
    EXPECT_FALSE(Shown(Tab::kRunId));

    Choose(1);
    EXPECT_FALSE(Shown(Tab::kStatusId));
    EXPECT_TRUE(Shown(Tab::kRunId));
    EXPECT_TRUE(TabControl(Tab::kRunId)->isEnabled());
    EXPECT_FALSE(TabControl(Tab::kSaveResultId)->isEnabled());
    EXPECT_TRUE(Checked(Tab::kPatternInDisplayId)) << "the display's own pattern at first";
    for (const int id : {Tab::kSaveFilesId, Tab::kFolderId, Tab::kBrowseId})
        EXPECT_FALSE(Shown(id)) << id;
    // The PC pattern is picked in single mode on purpose: the check after the switch to multi mode
    // then proves that the mode itself brings the display's pattern back.
    ClickTab(Tab::kPatternInPcId);
    EXPECT_FALSE(MeasureTab().IsPatternInDisplay());

    Click(CCalibrationDlg::kMultiModeId);
    Choose(1);
    Choose(2);
    // In multi mode the display's pattern is forced and the PC choice is disabled, so the earlier
    // click on it no longer counts.
    EXPECT_TRUE(MeasureTab().IsPatternInDisplay());
    EXPECT_FALSE(TabControl(Tab::kPatternInPcId)->isEnabled());
    for (const int id : {Tab::kSaveFilesId, Tab::kFolderId, Tab::kBrowseId})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_TRUE(Checked(Tab::kSaveFilesId));
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QLineEdit>(&MeasureTab(), Tab::kFolderId)->text()),
              PanelTreeApp().GetCalibrationUserDataFolder());

    // The folder follows the check box.
    for (const bool ticked : {false, true}) {
        // The box starts ticked, so the first click clears it and the second ticks it again; the
        // loop values are the states expected after the click.
        ClickTab(Tab::kSaveFilesId);
        EXPECT_EQ(Checked(Tab::kSaveFilesId), ticked);
        EXPECT_EQ(TabControl(Tab::kFolderId)->isEnabled(), ticked);
        EXPECT_EQ(TabControl(Tab::kBrowseId)->isEnabled(), ticked);
    }
}

// One way for a run to stop early. The three lists run in parallel: the box at position i has the
// text boxes[i] and the icon icons[i], and gets answers[i].
struct StopCase {
    const char* name;
    bool modeOn;
    bool patternOn;
    bool patternInPc;
    std::vector<int> answers;       // to the boxes, in turn
    std::vector<std::string> boxes; // their texts
    std::vector<unsigned> icons;
};

class MeasureStopTest : public MeasureTabTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MeasureStopTest, ARunThatEndsBeforeTheMonitorSendsItNothing) {
    const StopCase& c = GetParam();
    OpenOnOneMonitor(c.modeOn, c.patternOn);
    if (c.patternInPc)
        ClickTab(Tab::kPatternInPcId);
    // Answers are queued before the click because the run asks its questions inside it; by the
    // time the click returns, the run is over.
    for (const int answer : c.answers)
        prompts_.AnswerMessage(answer);

    ClickTab(Tab::kRunId);

    EXPECT_EQ(BoxTexts(), c.boxes);
    std::vector<unsigned> icons;
    for (const ui::PromptCall& call : prompts_.Calls()) {
        icons.push_back(call.Icon());
        // The reset question is the one box here that must offer Yes, No and Cancel; the others
        // are checked by text and icon.
        if (call.message.textId == 7705) {
            EXPECT_EQ(call.Buttons(), ui::MB_YESNOCANCEL);
        }
    }
    EXPECT_EQ(icons, c.icons);
    // A stopped run may leave no trace in three places: no command at the monitor, no current-data
    // file and no result in the tab.
    EXPECT_TRUE(Received(0).empty());
    EXPECT_FALSE(std::filesystem::exists(CurrentDataFile()));
    EXPECT_FALSE(MeasureTab().ResultView().HasResult());
}

// The last three cases share a monitor in calibration mode. With the preset's pattern on and the
// PC pattern picked, the run stops at the error box before the reset question. The same preset
// with the display's pattern passes that check, reaches the question and is cancelled there.
INSTANTIATE_TEST_SUITE_P(
    Stops, MeasureStopTest,
    ::testing::Values(
        StopCase{"CalibrationModeOff",
                 false,
                 false,
                 false,
                 {ui::IDOK},
                 {"Calibration mode for Monitor[001] is NOT ON. \nPlease set Calibration mode ON."},
                 {ui::MB_ICONWARNING}},
        StopCase{"PatternOnWithThePcPattern",
                 true,
                 true,
                 true,
                 {ui::IDOK},
                 {"Display Pattern is ON. Please set to OFF before calibrate."},
                 {ui::MB_ICONERROR}},
        StopCase{"CancelAtTheResetQuestion", true, false, false, {ui::IDCANCEL}, {kResetQuestion}, {kQuestionIcon}},
        // The display's own pattern may be on while the display shows the pattern.
        StopCase{
            "PatternOnWithTheDisplayPattern", true, true, false, {ui::IDCANCEL}, {kResetQuestion}, {kQuestionIcon}}),
    [](const auto& info) { return info.param.name; });

// A current-data file that cannot be made ends the run with one box for its one failure: the batch sender's for a
// refused read, 7814 for user-gamma replies that stay damaged.
TEST_F(MeasureTabTest, ACurrentDataFileThatCannotBeReadEndsTheRunWithOneBox) {
    // messages are the ids expected from the prompts; batchBoxes counts the batch sender's own
    // boxes, which are recorded apart from them in boxes.
    struct Case {
        const char* name;
        bool refused;
        std::vector<int> messages;
        std::size_t batchBoxes;
    };
    const Case cases[] = {{"refused read", true, {7705}, 1}, {"damaged replies", false, {7705, 7814}, 0}};
    OpenOnOneMonitor(true, false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases run on one open page. The second expects no batch sender box, so the refusal
        // of the first must be gone before it starts.
        hub.clearFaults();
        if (c.refused)
            monitors[0].sim->addFault(RefuseQueries("UGRR"));
        else
            hub.addFault(GammaQueryFault("UGBR", "gammaNonDigit", -1));
        // The prompt and box records keep growing over the two cases, so these counts mark where
        // the present case begins.
        const std::size_t promptsBefore = prompts_.Calls().size();
        const std::size_t boxesBefore = boxes.Seen().size();
        // No at the reset question lets the run go on with the current picture settings to the
        // step that makes the current-data file.
        prompts_.AnswerMessage(ui::IDNO);
        if (c.messages.size() > 1)
            prompts_.AnswerMessage(ui::IDOK);
        if (c.batchBoxes > 0)
            boxes.Answer(dispatchtest::Choice::Abort);

        ClickTab(Tab::kRunId);

        std::vector<int> ids;
        const auto calls = prompts_.Calls();
        for (std::size_t i = promptsBefore; i < calls.size(); ++i)
            ids.push_back(calls[i].message.textId);
        EXPECT_EQ(ids, c.messages);
        if (c.messages.size() > 1) {
            EXPECT_EQ(calls.back().Icon(), ui::MB_ICONWARNING);
        }
        EXPECT_EQ(boxes.Seen().size() - boxesBefore, c.batchBoxes);
        EXPECT_FALSE(std::filesystem::exists(CurrentDataFile()));
        // The record stays with the tab after the run, so this pointer must not be left set when
        // the run ends by a failure.
        EXPECT_EQ(MeasureTab().ResultRecord().pAllowCancel, nullptr);
    }
}

// ---- Runs against the simulated monitor and colorimeter ----

class MeasureRunTest : public MeasureTabTest {
protected:
    // Prepares what a complete run needs beyond the page. The setting changed here is a global
    // that outlives the test, so its old value is kept for TearDown.
    void SetUp() override {
        MeasureTabTest::SetUp();
        savedCommunicateNP_ = theAppSettings.CommunicateNP;
        theAppSettings.CommunicateNP = 0;
        LINWA_Initialize(nullptr);
        operator_.setInterval(5);
        // The click on the run button does not return until the run has ended, so the test cannot
        // press Start itself. The timer fires while a positioning window waits for input and does
        // it from there.
        QObject::connect(&operator_, &QTimer::timeout, [this] { PressStart(); });
        operator_.start();
    }
    void TearDown() override {
        // The timer stops first, so that no press comes while the page is taken down.
        // g_pCalibrator is cleared because it points into instrument_, which dies with the
        // fixture, and the base class goes last.
        operator_.stop();
        g_pCalibrator = nullptr;
        ::unsetenv(instruments::kBackendSetting);
        theAppSettings.CommunicateNP = savedCommunicateNP_;
        MeasureTabTest::TearDown();
    }

    // Monitors of the points model, each on, on its PC input, with multi-window on (which the preparation switches
    // off and the restoration brings back), in calibration mode; the colorimeter on the first.
    void OpenOnMonitors(int count) {
        std::vector<MonitorSpec> specs(static_cast<std::size_t>(count), MonitorSpec{kPointsModel});
        // The profile has to be complete before AddMonitors, which passes newProfile on for each
        // monitor it adds.
        newProfile.model = kPointsModel;
        newProfile.optionSlot = true;
        AddMonitors(specs);
        for (const SimMonitor& monitor : monitors) {
            monitor.sim->setPower(true);
            monitor.sim->setSignal(1, true);
            monitor.sim->set("INPS", 1);
            // Multi-window on is the mark of restoration: the tests read MWIN after the run and
            // expect 1 again.
            monitor.sim->set("MWIN", 1, 1);
            sim::DisplayParams params = monitor.sim->displayParams();
            // Just the white point is changed and the other display parameters are written back as
            // read. The reset test expects these coordinates in the shown result, within 0.002.
            params.white = {0.3000, 0.3200};
            monitor.sim->setDisplayParams(params);
        }
        OpenCalibrationPage();
        // The instrument the operator initialised: the program's kind reading the simulated colorimeter.
        colorimeter_ = &hub.addColorimeter(*monitors[0].sim);
        ::setenv(instruments::kBackendSetting, colorimeter_->setting().c_str(), 1);
        // Made and opened once the backend setting is in the environment, so that it finds the
        // simulated colorimeter. instrument_ keeps ownership; g_pCalibrator gets a plain pointer.
        instrument_ = std::make_unique<CCalibratorI1Xrite>();
        ASSERT_TRUE(instrument_->Open());
        g_pCalibrator = instrument_.get();
        // Without these presets a run would end at the calibration mode box. They are written
        // after the page is open because WritePreset looks the monitors up in its tree.
        for (int number = 1; number <= count; ++number)
            WritePreset(number, false);
        page->Tabs().SetCurSel(CCalibrationTabCtrl::kMeasurementTab);
        page->Tabs().ShowPage(CCalibrationTabCtrl::kMeasurementTab);
    }
    // The operator puts the sensor on the monitor measured now and presses "Start" in every positioning window.
    void PressStart() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            const bool positioning = dynamic_cast<CInstrumentSetPositionSimpleDlg*>(widget) != nullptr ||
                                     dynamic_cast<CInstrumentSetPositionDlg*>(widget) != nullptr ||
                                     dynamic_cast<CMultiInstSetPosSimpleDlg*>(widget) != nullptr;
            // The timer comes round every 5 ms, so a window that has had its press may still be
            // visible; the property keeps it from being pressed and counted twice.
            if (!positioning || !widget->isVisible() || widget->property("answered").toBool())
                continue;
            // Set before the click, since the click may run an event loop in which the timer fires
            // again and finds the same window.
            widget->setProperty("answered", true);
            // The sensor is moved before Start is pressed, because the measurement follows the
            // press. In a run on one monitor there is no progress window, so the sensor stays as
            // the test left it: on the first monitor, or on none after unbind.
            if (sim::Monitor* monitor = MeasuredInMultiRun())
                colorimeter_->bind(*monitor);
            ++positioned_;
            QTest::mouseClick(ui::FindControl<QPushButton>(widget, ui::IDOK), Qt::LeftButton);
        }
    }
    // The monitor the progress window of a run over several monitors names ("Measuring monitor [00n]."), if any.
    sim::Monitor* MeasuredInMultiRun() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (dynamic_cast<CMultiCalibrationSimpleDlg*>(widget) == nullptr || !widget->isVisible())
                continue;
            const std::string text =
                ui::ToStdString(ui::FindControl<QLabel>(widget, CMultiCalibrationSimpleDlg::kMonitorId)->text());
            for (const SimMonitor& monitor : monitors) {
                // The number is matched with its zeros and brackets: "Measuring monitor [002]."
                // contains "[002]" and gives the monitor numbered 2. The pattern fits numbers 1 to
                // 9.
                if (text.find("[00" + std::to_string(monitor.number) + "]") != std::string::npos)
                    return monitor.sim;
            }
        }
        return nullptr;
    }
    // The folders in the result-file folder.
    std::vector<std::string> ResultFolders() {
        std::vector<std::string> folders;
        const std::string parent = PanelTreeApp().GetCalibrationUserDataFolder();
        // The folder need not exist before a run has saved something, and directory_iterator
        // throws on a missing path. Each entry is listed, whatever its kind, so an empty list
        // means that nothing was put there.
        if (std::filesystem::is_directory(parent)) {
            for (const auto& entry : std::filesystem::directory_iterator(parent))
                folders.push_back(entry.path().string());
        }
        return folders;
    }
    std::string Summary() {
        return ui::ToStdString(ui::FindControl<QPlainTextEdit>(&MeasureTab(), Tab::kSummaryId)->toPlainText());
    }
    // type tells the current-data file from the measurement file of the same monitor. The serial
    // follows the default of AddMonitors, so number 3 gives SN003.
    std::string DataFile(int type, int number = 1) {
        return GetCalibrationDataFolderPath() + "/" +
               CalibrationDataFileName(type, kPointsModel, "SN00" + std::to_string(number));
    }
    std::string ResultText(int id) { return ui::ToStdString(ui::FindControl<QLineEdit>(&MeasureTab(), id)->text()); }
    // index counts from 0 while monitor numbers start at 1, so monitor 3 is asked for as 2. The
    // line has to match as a whole.
    bool ReceivedLine(int index, const std::string& line) {
        const std::vector<std::string> lines = Received(index);
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Declared ahead of useClock_, which is built on it: members are constructed in this order and
    // destroyed in reverse.
    platform::FakeClock clock_;
    platform::ScopedClock useClock_{clock_};
    sim::ColorimeterPort* colorimeter_ = nullptr;
    std::unique_ptr<CCalibrator> instrument_;
    QTimer operator_;
    // The number of positioning windows answered so far; 0 after a run means it ended before the
    // sensor was asked for.
    int positioned_ = 0;

private:
    int savedCommunicateNP_ = 0;
};

struct ResetCase {
    const char* name;
    int answer;
    bool pictureReset;
};

class MeasureResetTest : public MeasureRunTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(MeasureResetTest, AMeasurementShowsItsResultKeepsItsFileAndRestoresTheMonitor) {
    const ResetCase& c = GetParam();
    OpenOnMonitors(1);
    Choose(1);
    hub.clearLog();
    prompts_.AnswerMessage(c.answer);

    ClickTab(Tab::kRunId);

    EXPECT_EQ(positioned_, 1);
    // The picture reset command must reach the monitor after Yes and must be absent after No.
    EXPECT_EQ(ReceivedLine(0, "PRST0001"), c.pictureReset);
    // The result: the simulated white, about 450 cd/m2 at (0.300, 0.320) with full backlight.
    double white = 0;
    double x = 0;
    double y = 0;
    // sscanf returns the number of values it read. Asserting it stops the test on an unexpected
    // text, before the zeros the variables start with are compared.
    ASSERT_EQ(std::sscanf(ResultText(Tab::kWhiteBrightnessId).c_str(), "White  : %lf cd/m2", &white), 1);
    ASSERT_EQ(std::sscanf(ResultText(Tab::kWhiteId).c_str(), "White  : ( %lf, %lf )", &x, &y), 2);
    EXPECT_NEAR(white, 450, 10);
    EXPECT_NEAR(x, 0.300, 0.002);
    EXPECT_NEAR(y, 0.320, 0.002);
    for (const int id : {Tab::kWhiteBrightnessId, Tab::kRedId, Tab::kDiagramId, Tab::kColorTempLabelId})
        EXPECT_TRUE(Shown(id)) << id;
    EXPECT_FALSE(Shown(Tab::kSummaryId));
    EXPECT_TRUE(TabControl(Tab::kSaveResultId)->isEnabled());
    EXPECT_EQ(MeasureTab().ResultView().LastMonitorNumber(), 1);

    // The current-data file first, then the measurement file with its results.
    EXPECT_TRUE(std::filesystem::exists(DataFile(kCalibrationTypeCurrent)));
    CCalibrationData saved;
    ASSERT_EQ(saved.Load(DataFile(kCalibrationTypeMeasurement)), 1);
    EXPECT_EQ(saved.Type, kCalibrationTypeMeasurement);
    EXPECT_EQ(saved.Serial, "SN001");
    // The wider tolerance leaves room for rounding in the shown text, from which white was read
    // back.
    EXPECT_NEAR(saved.GetResult().BrightnessWhite, white, 0.1);
    // The tab shows gamma with two decimals, so the saved value is formatted likewise before
    // comparing; 2.2 would have to read "2.20".
    char gamma[16];
    std::snprintf(gamma, sizeof gamma, "%.2f", saved.GetResult().Gamma);
    EXPECT_EQ(ResultText(Tab::kGammaId), gamma);
    // The monitor is put back as it was.
    EXPECT_EQ(monitors[0].sim->get("MWIN", 1), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, MeasureResetTest,
                         ::testing::Values(ResetCase{"NoKeepsThePictureSettings", ui::IDNO, false},
                                           ResetCase{"YesResetsThem", ui::IDYES, true}),
                         [](const auto& info) { return info.param.name; });

TEST_F(MeasureRunTest, AMeasurementFileThatCannotBeSavedStillLeavesTheMonitorRestored) {
    OpenOnMonitors(1);
    Choose(1);
    // The monitor has its current-data file; the measurement file's point read then fails.
    CCalibrationData current;
    // With this file in place the run need not read the monitor's points for it, so the refusal
    // below strikes at the measurement file, after the measuring. Without it the run would end
    // earlier, as in the multi run with the same refusal.
    current.SetMonitor(kPointsModel, "SN001", kCalibrationTypeCurrent);
    std::filesystem::create_directories(GetCalibrationDataFolderPath());
    ASSERT_TRUE(current.SaveAs(DataFile(kCalibrationTypeCurrent), false));
    monitors[0].sim->addFault(RefuseQueries("WBLP"));
    prompts_.AnswerMessage(ui::IDNO);
    boxes.Answer(dispatchtest::Choice::Abort);

    ClickTab(Tab::kRunId);

    // One box from the batch sender is the whole report of the failure; the monitor is still put
    // back and the result is kept.
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(DataFile(kCalibrationTypeMeasurement)));
    EXPECT_EQ(monitors[0].sim->get("MWIN", 1), 1);
    EXPECT_TRUE(Shown(Tab::kWhiteBrightnessId)) << "the measured result stays on screen";
}

TEST_F(MeasureRunTest, AFailedMeasurementSaysSoAndKeepsNoFile) {
    OpenOnMonitors(1);
    Choose(1);
    // The sensor sees no monitor from here on. PressStart does not bind it again, because it does
    // so just for runs over several monitors.
    colorimeter_->unbind();
    prompts_.AnswerMessage(ui::IDNO);
    // The engine reports the sensor; the tab then says the measurement ended without a result.
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);

    ClickTab(Tab::kRunId);

    // In order: the reset question, the engine's report about the sensor, and the tab's message
    // that no result came of it.
    EXPECT_THAT(MessageIds(), ::testing::ElementsAre(7705, 7650, 7156));
    EXPECT_EQ(prompts_.Calls().back().Buttons(), ui::MB_OK);
    EXPECT_FALSE(std::filesystem::exists(DataFile(kCalibrationTypeMeasurement)));
    // -1 stands for no monitor, so no result is tied to one after the failure.
    EXPECT_EQ(MeasureTab().ResultView().LastMonitorNumber(), -1);
    EXPECT_FALSE(Shown(Tab::kWhiteBrightnessId));
    EXPECT_EQ(monitors[0].sim->get("MWIN", 1), 1);
}

TEST_F(MeasureRunTest, TheResultStaysWithItsMonitorAndCanBeSavedAsAFile) {
    OpenOnMonitors(2);
    Choose(1);
    prompts_.AnswerMessage(ui::IDNO);
    ClickTab(Tab::kRunId);
    ASSERT_EQ(MeasureTab().ResultView().LastMonitorNumber(), 1);

    // Another monitor hides the result and disables saving; going back to the first shows it again
    // without a new measurement.
    Choose(2);
    EXPECT_FALSE(Shown(Tab::kWhiteBrightnessId));
    EXPECT_FALSE(TabControl(Tab::kSaveResultId)->isEnabled());
    Choose(1);
    EXPECT_TRUE(Shown(Tab::kWhiteBrightnessId));
    ASSERT_TRUE(TabControl(Tab::kSaveResultId)->isEnabled());

    // Differs from the name the dialog offers, so loading it proves that the operator's choice is
    // used and not the suggestion.
    const std::string path = folder_ / "chosen.ini";
    prompts_.AnswerSaveFile(path);
    ClickTab(Tab::kSaveResultId);
    const ui::PromptCall offered = prompts_.Calls().back();
    EXPECT_EQ(offered.file.fileName,
              PanelTreeApp().GetCalibrationUserDataFolder() + std::string("/QVR-3917_SN001_M.ini"));
    EXPECT_EQ(offered.file.filter, "Calibration File (*.ini)|*.ini||");
    CCalibrationData saved;
    ASSERT_EQ(saved.Load(path), 1);
    EXPECT_NEAR(saved.GetResult().BrightnessWhite, MeasureTab().ResultRecord().GetResult().BrightnessWhite, 0.01);
}

// ---- Runs over several monitors ----

TEST_F(MeasureRunTest, AMultiMeasurementMeasuresEveryTickedMonitorAndKeepsTheirFiles) {
    OpenOnMonitors(3);
    Click(CCalibrationDlg::kMultiModeId);
    for (const int number : {1, 2, 3})
        Choose(number);
    hub.clearLog();
    // A single answer serves three monitors: the question is put once for the run, and Yes then
    // resets the picture on each of them.
    prompts_.AnswerMessage(ui::IDYES);

    ClickTab(Tab::kRunId);

    EXPECT_EQ(positioned_, 3);
    EXPECT_TRUE(Shown(Tab::kSummaryId));
    EXPECT_FALSE(Shown(Tab::kWhiteBrightnessId));
    const std::string summary = Summary();
    EXPECT_THAT(summary, ::testing::StartsWith("Measurement has been completed.\n\nThe results are as below.\n"));
    EXPECT_THAT(summary, ::testing::EndsWith("please click and see [Calibration History]."));
    const std::vector<std::string> folders = ResultFolders();
    // The run makes one folder for its result files, and the loop below expects a file of each
    // ticked monitor in it, beside the data folder's own files.
    ASSERT_EQ(folders.size(), 1u);
    for (int number = 1; number <= 3; ++number) {
        SCOPED_TRACE(number);
        const std::string prefix = "[00" + std::to_string(number) + "] ";
        EXPECT_THAT(summary, ::testing::HasSubstr(prefix)) << "a line of the monitor";
        EXPECT_THAT(summary, ::testing::Not(::testing::HasSubstr(prefix + "CANCEL")));
        EXPECT_TRUE(ReceivedLine(number - 1, "PRST0001")) << "the picture is reset on every monitor";
        EXPECT_TRUE(std::filesystem::exists(DataFile(kCalibrationTypeCurrent, number)));
        CCalibrationData saved;
        ASSERT_EQ(saved.Load(DataFile(kCalibrationTypeMeasurement, number)), 1);
        EXPECT_NEAR(saved.GetResult().BrightnessWhite, 450, 10);
        CCalibrationData result;
        EXPECT_EQ(result.Load(folders[0] + "/QVR-3917_SN00" + std::to_string(number) + "_M.ini"), 1);
        EXPECT_EQ(monitors[static_cast<std::size_t>(number - 1)].sim->get("MWIN", 1), 1);
    }
}

TEST_F(MeasureRunTest, WithoutResultFilesTheRunMakesNoFolder) {
    OpenOnMonitors(2);
    Click(CCalibrationDlg::kMultiModeId);
    Choose(1);
    Choose(2);
    // The box is ticked at first, so this click clears it.
    ClickTab(Tab::kSaveFilesId);
    prompts_.AnswerMessage(ui::IDNO);

    ClickTab(Tab::kRunId);

    EXPECT_EQ(positioned_, 2);
    // Clearing the box drops the result folder alone; the measurement files in the data folder are
    // still written, as the check on monitor 2 shows.
    EXPECT_TRUE(ResultFolders().empty());
    EXPECT_TRUE(std::filesystem::exists(DataFile(kCalibrationTypeMeasurement, 2)));
    EXPECT_FALSE(ReceivedLine(0, "PRST0001"));
}

TEST_F(MeasureRunTest, AMultiRunThatCouldNotMakeACurrentDataFileIsNotCalledCompleted) {
    OpenOnMonitors(2);
    Click(CCalibrationDlg::kMultiModeId);
    Choose(1);
    Choose(2);
    // No current-data file exists yet, so the refused read hits the making of that file and the
    // run ends before a positioning window opens.
    monitors[0].sim->addFault(RefuseQueries("WBLP"));
    boxes.Answer(dispatchtest::Choice::Abort);
    prompts_.AnswerMessage(ui::IDNO);

    ClickTab(Tab::kRunId);

    // The refused read had the batch sender's box; nothing names user gamma.
    EXPECT_EQ(MessageIds().back(), 7705);
    EXPECT_TRUE(Shown(Tab::kSummaryId));
    // The summary is shown even for a broken-off run, but it starts with the monitor that stopped
    // it and must not speak of completion.
    EXPECT_THAT(Summary(), ::testing::StartsWith("[001] CANCEL"));
    EXPECT_THAT(Summary(), ::testing::Not(::testing::HasSubstr("completed")));
    EXPECT_EQ(positioned_, 0);
}

// modeOn[i] belongs to monitor i + 1.
struct MultiStopCase {
    const char* name;
    std::vector<bool> modeOn; // monitors 1-3
    int answer;
    std::string box;
    unsigned icon;
};

class MultiStopTest : public MeasureRunTest, public ::testing::WithParamInterface<MultiStopCase> {};

TEST_P(MultiStopTest, ARunOverSeveralMonitorsThatEndsBeforeThemSendsNothing) {
    const MultiStopCase& c = GetParam();
    OpenOnMonitors(3);
    // OpenOnMonitors gave all three monitors a preset; deleting the file takes a monitor out of
    // calibration mode again.
    for (int i = 0; i < 3; ++i) {
        if (!c.modeOn[static_cast<std::size_t>(i)])
            std::filesystem::remove(
                CalibrationPresetPath(*page->Tree().GetItemData(page->Tree().FindItemByNumber(i + 1, false))));
    }
    Click(CCalibrationDlg::kMultiModeId);
    for (const int number : {1, 2, 3})
        Choose(number);
    hub.clearLog();
    prompts_.AnswerMessage(c.answer);

    ClickTab(Tab::kRunId);

    // Asserted rather than expected, since the lines below index the first box.
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0], c.box);
    EXPECT_EQ(prompts_.Calls()[0].Icon(), c.icon);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Received(i).empty());
    EXPECT_TRUE(ResultFolders().empty());
    EXPECT_EQ(positioned_, 0);
}

// In the first case monitors 2 and 3 lose their presets, and a single box names both as
// ",[002],[003]". In the second all three pass that check and the run ends by Cancel at the reset
// question.
INSTANTIATE_TEST_SUITE_P(
    Stops, MultiStopTest,
    ::testing::Values(
        MultiStopCase{"TwoNotInCalibrationMode",
                      {true, false, false},
                      ui::IDOK,
                      "Calibration mode for Monitor,[002],[003] is NOT ON. \nPlease set Calibration mode ON.",
                      ui::MB_ICONWARNING},
        MultiStopCase{"CancelAtTheResetQuestion", {true, true, true}, ui::IDCANCEL, kResetQuestion, kQuestionIcon}),
    [](const auto& info) { return info.param.name; });

} // namespace
