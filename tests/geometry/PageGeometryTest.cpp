// The main window at the default font with its real pages: every page, every tab page of the operation and
// calibration pages in the states that show the most controls (single and multi mode, AV and PC inputs, old and
// new models, a calibration's result, a run's summary), each checked with the geometry rules.
#include "GeometryCheck.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "ui/control_id.h"

#include <initializer_list>

namespace mainwindowtest {
namespace {

// Input positions: PC DVI (digital), PC D-SUB (analogue), AV HDMI, AV composite video.
constexpr int kPcDigitalInput = 1;
constexpr int kPcAnalogueInput = 3;
constexpr int kAvHdmiInput = 6;
constexpr int kAvVideoInput = 9;
// The OFFICE colour-mode buttons of the AV and PC picture pages.
constexpr int kAvOfficeId = 1114;
constexpr int kPcOfficeId = 1092;

class PageGeometryTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        settings_.HLVCtrlSvr = 1;
        settings_.Calibration = 1;
        settings_.RCSimulation = 1;
        window_ = MakeWindow(1);
    }

    // Fails with every fault of the whole main window as it stands.
    void ExpectFits(const std::string& state) const { geometry::ExpectFits(window_.get(), state); }

    // The calibration page's tab at position, chosen as the operator chooses it.
    void ShowTab(int position) const {
        CCalibrationTabCtrl& tabs = pages_.calibration->Tabs();
        tabs.SetCurSel(position);
        tabs.ShowPage(position);
    }

    static void Show(QWidget* page, std::initializer_list<int> ids) {
        for (const int id : ids)
            ui::FindControlWidget(page, id)->show();
    }
};

TEST_F(PageGeometryTest, EveryPageOfTheMainWindowFitsItsArea) {
    for (const int id : kPageButtons) {
        Click(id);
        ExpectFits("page of button " + std::to_string(id));
    }
}

struct OperationState {
    const char* model;
    bool multi;
    int input;
};

TEST_F(PageGeometryTest, EveryOperationTabPageFitsItsTabInEveryMode) {
    COperationTabCtrl& tabs = pages_.operation->Tabs();
    CBaseOperation* const operationPages[] = {&tabs.ControlPage(),      &tabs.AvPicturePage(), &tabs.PcPicturePage(),
                                              &tabs.ScreenPage(),       &tabs.AudioPage(),     &tabs.SetupPage(),
                                              &tabs.OptionPage(),       &tabs.FunctionPage(),  &tabs.BoardPage(),
                                              &tabs.RcSimulationPage(), &tabs.MessagePage()};
    // The newest model captions the gamma buttons with words; an older one offers fewer rows.
    const OperationState states[] = {
        {"QVR-7709", false, kAvVideoInput},   {"QVR-7709", true, kAvVideoInput}, {"QVR-7709", false, kPcAnalogueInput},
        {"QVR-7709", true, kPcAnalogueInput}, {"QVR-4401", false, kAvHdmiInput}, {"QVR-4401", true, kPcDigitalInput},
    };
    for (const OperationState& state : states) {
        CModelCode model(state.model, 0);
        for (CBaseOperation* page : operationPages) {
            for (CBaseOperation* other : operationPages)
                other->setVisible(other == page);
            page->SetModel(&model);
            page->SetMultiMode(state.multi);
            page->SetInputMode(state.input);
            const std::string name = std::string(typeid(*page).name()) + " of " + state.model +
                                     (state.multi ? " in multi mode" : " in single mode") + " on input " +
                                     std::to_string(state.input);
            ExpectFits(name);
            // The template hides OFFICE of the colour modes on both picture pages.
            if (page == &tabs.AvPicturePage() || page == &tabs.PcPicturePage()) {
                const int office = page == &tabs.AvPicturePage() ? kAvOfficeId : kPcOfficeId;
                EXPECT_FALSE(ui::FindControlWidget(page, office)->isVisibleTo(page)) << name;
            }
        }
    }
}

TEST_F(PageGeometryTest, EveryCalibrationTabPageFitsItsTabWithAResultShown) {
    Click(CStellwardenDlg::IDC_CALIBRATION);
    CCalibrationTabCtrl& tabs = pages_.calibration->Tabs();
    CCalibrationCalibTab& calibration = tabs.CalibrationTab();
    CCalibrationMeasureTab& measurement = tabs.MeasurementTab();
    CCalibrationWriteTab& write = tabs.WriteTab();
    ShowTab(CCalibrationTabCtrl::kCalibrationTab);
    calibration.ShowMonitorState(1);
    calibration.ShowCalibrationResult();
    ExpectFits("calibration tab with a single run's result");
    pages_.calibration->SetMultiMode(true);
    calibration.ShowMonitorState(1);
    calibration.ShowMultiRunResult(false, "[001] Lobby : OK\n[002] Hall : NG");
    ExpectFits("calibration tab with a run's summary");

    ShowTab(CCalibrationTabCtrl::kMeasurementTab);
    measurement.ShowMonitorState(1);
    Show(&measurement,
         {CCalibrationMeasureTab::kBrightnessLabelId, CCalibrationMeasureTab::kWhiteBrightnessId,
          CCalibrationMeasureTab::kBlackBrightnessId, CCalibrationMeasureTab::kCoordinateLabelId,
          CCalibrationMeasureTab::kRedId, CCalibrationMeasureTab::kGreenId, CCalibrationMeasureTab::kBlueId,
          CCalibrationMeasureTab::kWhiteId, CCalibrationMeasureTab::kColorTempLabelId,
          CCalibrationMeasureTab::kColorTempId, CCalibrationMeasureTab::kGammaLabelId, CCalibrationMeasureTab::kGammaId,
          CCalibrationMeasureTab::kDiagramYAxisId, CCalibrationMeasureTab::kDiagramId,
          CCalibrationMeasureTab::kDiagramXAxisId});
    ExpectFits("measurement tab with a result");

    ShowTab(CCalibrationTabCtrl::kWriteTab);
    write.ShowMonitorState(1);
    Show(&write, {CCalibrationWriteTab::kDiagramId, CCalibrationWriteTab::kScaleYId, CCalibrationWriteTab::kScaleXId});
    ExpectFits("write tab with a file's diagram");

    ShowTab(CCalibrationTabCtrl::kSensorTab);
    ExpectFits("sensor tab");
}

} // namespace
} // namespace mainwindowtest
