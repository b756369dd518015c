// The measurement tab on the calibration page, offscreen, against simulated LAN monitors: what it shows for the
// selection, the checks and the question before a run, and the current-data file.
#include "CalibrationPageTestSupport.h"
#include "Stellwarden/calibration/engine/CalibrationFileNames.h"
#include "Stellwarden/calibration/pages/CCalibrationMeasureTab.h"
#include "Stellwarden/registry/PanelTreeFiles.h"

#include <QLineEdit>
#include <gmock/gmock.h>

namespace {

using Tab = CCalibrationMeasureTab;

const std::string kResetQuestion =
    "Before selecting measurement, it is suggested that the panel Picture setting values be reset to default.\n"
    "This is recommended for proper adjustments of the panels.\n\nIf you select [YES], Panel Picture settings will be "
    "reset to default.\nIf you select [NO], measurements will be done using the current Picture settings.\n\n *Please "
    "save the current setting if you need to restore after reset.";
constexpr unsigned kQuestionIcon = ui::MB_ICONQUESTION;

class MeasureTabTest : public CalibrationPageTest {
protected:
    // The page open in single mode on monitor 1 of the gamma model, the measurement tab shown.
    void OpenOnOneMonitor(bool calibrationModeOn, bool patternOn) {
        AddMonitors({{kGammaModel}});
        OpenCalibrationPage();
        if (calibrationModeOn)
            WritePreset(1, patternOn);
        Choose(1);
        page->Tabs().ShowPage(CCalibrationTabCtrl::kMeasurementTab);
        hub.clearLog();
    }
    Tab& MeasureTab() { return page->Tabs().MeasurementTab(); }
    QWidget* TabControl(int id) { return ui::FindControlWidget(&MeasureTab(), id); }
    void ClickTab(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(&MeasureTab(), id), Qt::LeftButton); }
    bool Checked(int id) { return ui::FindControl<QAbstractButton>(&MeasureTab(), id)->isChecked(); }
    // The texts of the boxes shown, in order.
    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const ui::PromptCall& call : prompts_.Calls())
            texts.push_back(call.message.text.empty() ? Text(call.message.textId) : call.message.text);
        return texts;
    }
    std::string CurrentDataFile() {
        return GetCalibrationDataFolderPath() + "/" +
               CalibrationDataFileName(kCalibrationTypeCurrent, kGammaModel, "SN001");
    }
};

struct StopCase {
    const char* name;
    bool modeOn;
    bool patternOn;
    bool patternInPc;
    std::vector<int> answers; // to the boxes, in turn
    std::vector<std::string> boxes; // their texts
    std::vector<unsigned> icons;
};

class MeasureStopTest : public MeasureTabTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(MeasureStopTest, ARunThatEndsBeforeTheMonitorSendsItNothing) {
    const StopCase& c = GetParam();
    OpenOnOneMonitor(c.modeOn, c.patternOn);
    if (c.patternInPc)
        ClickTab(Tab::kPatternInPcId);
    for (const int answer : c.answers)
        prompts_.AnswerMessage(answer);

    ClickTab(Tab::kRunId);

    EXPECT_EQ(BoxTexts(), c.boxes);
    std::vector<unsigned> icons;
    for (const ui::PromptCall& call : prompts_.Calls()) {
        icons.push_back(call.Icon());
        if (call.message.textId == 7705) {
            EXPECT_EQ(call.Buttons(), ui::MB_YESNOCANCEL);
        }
    }
    EXPECT_EQ(icons, c.icons);
    EXPECT_TRUE(Received(0).empty());
    EXPECT_FALSE(std::filesystem::exists(CurrentDataFile()));
    EXPECT_FALSE(MeasureTab().ResultView().HasResult());
}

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
        StopCase{"PatternOnWithTheDisplayPattern", true, true, false, {ui::IDCANCEL}, {kResetQuestion}, {kQuestionIcon}}),
    [](const auto& info) { return info.param.name; });

TEST_F(MeasureTabTest, ACurrentDataFileThatCannotBeReadEndsTheRunWithItsWarning) {
    OpenOnOneMonitor(true, false);
    sim::FaultRule refuse;
    refuse.code = "UGRR";
    refuse.dir = "query";
    refuse.fault = "unselected";
    refuse.count = -1;
    monitors[0].sim->addFault(refuse);
    prompts_.AnswerMessage(ui::IDNO).AnswerMessage(ui::IDOK);
    boxes.Answer(dispatchtest::Choice::Abort);

    ClickTab(Tab::kRunId);

    EXPECT_THAT(MessageIds(), ::testing::ElementsAre(7705, 7814));
    EXPECT_EQ(prompts_.Calls()[1].Icon(), ui::MB_ICONWARNING);
    EXPECT_FALSE(std::filesystem::exists(CurrentDataFile()));
    // Only the reads of the current-data file reach the monitor.
    EXPECT_THAT(Received(0), ::testing::ElementsAre("UTIM????", "BCLB????", "UGRR0001"));
    EXPECT_EQ(MeasureTab().ResultRecord().pAllowCancel, nullptr);
}

} // namespace
