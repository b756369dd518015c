// The lower half of the calibration tab: the run, its result and the result files.
#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/pages/CCalibrationCalibTab.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CalibrationCopyDlg.h"
#include "Stellwarden/calibration/pages/CalibrationResultFiles.h"
#include "Stellwarden/calibration/pages/CalibrationRunChecks.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/MultiCalibrationRun.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/WaitCursor.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/clock.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QAbstractButton>

namespace {

constexpr int kIdsSelectMonitor = 183;   // "Please select monitor."
constexpr int kIdsToolTip = 1846;        // "Calibration dose not start automatically ..."
constexpr int kIdsCancelled = 7132;      // "Calibration has been cancelled."
constexpr int kIdsRevertQuestion = 7713; // "[Back to the previous setting] button has been pressed. ..."
constexpr int kIdsMultiHead = 1826;      // "Calibration has been completed. ..."
constexpr int kIdsMultiTail = 1827;      // "* To check more detailed data ..."

constexpr char kResultFileSuffix[] = "_C.ini";

// How long the run button's tip stays, in milliseconds.
constexpr int kToolTipDuration = 10000;

// The type of the calibration file among a monitor's data files.
constexpr int kCalibrationFileType = 1;

} // namespace

void CCalibrationCalibTab::BuildResultArea() {
    resultView_.SetUpControls();
    // Nothing on the page shows the button; the handler stays for the operator's keyboard.
    Control(kBackId)->hide();

    OnCommand(this, kRunId, [this] { OnRunCalibration(); });
    OnCommand(this, kSaveResultId, [this] { OnSaveResult(); });
    OnCommand(this, kApplyId, [this] { OnApplyToOtherInputs(); });
    OnCommand(this, kBackId, [this] { OnBackToPreviousSetting(); });
}

void CCalibrationCalibTab::InitResultArea() {
    QWidget* run = Control(kRunId);
    run->setToolTip(ui::LoadResQString(kIdsToolTip));
    run->setToolTipDuration(kToolTipDuration);
    ShowMonitorState(0);
    ClearResult();
    resultView_.InitFolderControls(PanelTreeApp().GetCalibrationUserDataFolder());
}

// ---- What the page tells the tab ----

void CCalibrationCalibTab::ShowMonitorState(int state) {
    const bool patternInDisplay = IsPatternInDisplay();
    CCalibrationResultTab::ShowMonitorState(state);
    // A pattern source changed for the multi mode offers its own grey steps, as the operator's choice does.
    if (IsPatternInDisplay() != patternInDisplay)
        OnPatternSourceChosen();
}

// ---- The run ----

void CCalibrationCalibTab::OnRunCalibration() {
    if (IsMultiMode())
        RunMultiCalibration();
    else
        RunSingleCalibration();
}

void CCalibrationCalibTab::RunMultiCalibration() {
    CCalibrationDlg* page = Page();
    if (page == nullptr || MonitorTree() == nullptr)
        return;
    PanelDataArray monitors;
    MonitorTree()->GetSelectedMonitors(&monitors);
    const platform::LocalTime started = platform::GetLocalTime();
    ClearResult();
    if (!CheckMonitorsReadyForRun(monitors, !IsPatternInDisplay(), true, this))
        return;
    MultiCalibrationRequest request;
    request.target = &GetTarget();
    request.grayStepIndex = GetGrayscaleIndex();
    request.patternSource = IsPatternInDisplay() ? 1 : 0;
    request.resultRecord = &resultRecord_;
    request.calibratedList = &calibratedList_;
    // The folder is made only for a run that starts, so that a refused run leaves none behind.
    if (resultView_.SaveFilesTicked())
        request.logFolder = MakeResultLogFolder(resultView_.FolderText(), started);
    const MultiCalibrationOutcome outcome = RunOverMonitors(*page, &monitors, request, this);
    // A run that did not reach its end is never called completed.
    ShowMultiRunResult(!outcome.ended || outcome.quitAll, outcome.logText);
}

void CCalibrationCalibTab::ShowMultiRunResult(bool quitAll, const std::string& logText) {
    resultView_.ShowSummary(MultiRunSummary(quitAll, logText, kIdsMultiHead, kIdsMultiTail));
    Control(kApplyId)->setEnabled(!calibratedList_.empty());
}

void CCalibrationCalibTab::RunSingleCalibration() {
    CCalibrationDlg* page = Page();
    if (page == nullptr || page->ModelMonitors().empty())
        return;
    PanelDataArray monitors = page->ModelMonitors();
    if (!CheckMonitorsReadyForRun(monitors, !IsPatternInDisplay(), false, this))
        return;
    page->PrepareState().resetPicture = 0;
    if (!EnsureCurrentDataFile(&resultRecord_, page->Communication(), page->CalibrationType(), &monitors, this))
        return;
    TakeSingleRunResult(page->RunCalibration(&monitors));
}

void CCalibrationCalibTab::TakeSingleRunResult(bool produced) {
    CCalibrationDlg* page = Page();
    if (!produced || page == nullptr || page->ModelMonitors().empty()) {
        const PANEL_DATA* monitor = ModelMonitor();
        resultView_.ShowCancelled(kIdsCancelled, IsMultiMode(), monitor != nullptr ? monitor->number : -1);
        return;
    }
    PanelDataArray monitors = page->ModelMonitors();
    ShowCalibrationResult();
    {
        WaitCursor wait;
        // A file that could not be saved has told the operator so; the monitor goes back all the same.
        SaveCalibrationData(kCalibrationFileType, page->CalibrationType(), &resultRecord_, &monitors, nullptr,
                            page->GetModelInfo().GetCalibPointNum());
    }
    page->RestoreAfterResult(false, &monitors);
    resultView_.SetLastMonitorNumber(monitors.front()->number);
}

void CCalibrationCalibTab::ShowCalibrationResult() {
    const PANEL_DATA* monitor = ModelMonitor();
    const bool primariesUnknown = monitor != nullptr && PrimariesUnknown(IsPatternInDisplay(), *monitor);
    const CCalibrationResult& result = resultRecord_.GetResult();
    resultView_.ShowSingleResult(FormatResultTexts(result, primariesUnknown), result, IsMultiMode());
    resultRecord_.Judge();
    resultView_.ShowVerdict(resultRecord_.Result, resultRecord_.ResultComment);
}

// ---- The result's buttons ----

void CCalibrationCalibTab::OnSaveResult() {
    SaveResultFile(&resultRecord_, kResultFileSuffix, this);
}

void CCalibrationCalibTab::OnApplyToOtherInputs() {
    if (MonitorTree() == nullptr)
        return;
    PanelDataArray selected;
    if (MonitorTree()->GetSelectedMonitors(&selected) < 1)
        return;
    if (IsMultiMode()) {
        if (calibratedList_.empty())
            return;
        CalibrationCopyDlg(&calibratedList_, -1, this).DoModal();
        return;
    }
    CalibrationCopyDlg(&selected, resultRecord_.INPS, this).DoModal();
}

void CCalibrationCalibTab::OnBackToPreviousSetting() {
    PanelDataArray selected;
    if (MonitorTree() == nullptr || MonitorTree()->GetSelectedMonitors(&selected) != 1) {
        ui::MessageBox(kIdsSelectMonitor, ui::MB_OK | ui::MB_ICONERROR, this);
        return;
    }
    CCalibrationDlg* page = Page();
    if (page == nullptr)
        return;
    const CCalibrationData& working = page->WorkingData();
    if (working.GetPositionNum() < 1 && working.GetRange() < 1)
        return;
    if (ui::MessageBox(kIdsRevertQuestion, ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2, this) != ui::IDYES)
        return;
    PanelDataArray monitors = page->ModelMonitors();
    page->WriteWorkingData(&monitors);
}
