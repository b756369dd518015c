/*
 * Runs a measurement on the selected monitor, or on each ticked one in multi mode, and shows and
 * stores the outcome. The constructor builds the controls from a table and OnInitDialog gives them
 * their starting state. Both kinds of run check the monitors first and then ask about the picture
 * reset, and both share resultRecord_, whose pAllowCancel they clear afterwards. A single run goes
 * on to TakeSingleRunResult, which displays the figures, saves them and restores the monitor,
 * while a multi run ends with a summary text. Save Result works later from the same record.
 */
#include "Stellwarden/calibration/pages/CCalibrationMeasureTab.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CalibrationResultFiles.h"
#include "Stellwarden/calibration/pages/CalibrationResultTexts.h"
#include "Stellwarden/calibration/pages/CalibrationRunChecks.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/MultiCalibrationRun.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/WaitCursor.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <ctime>

namespace {

using Tab = CCalibrationMeasureTab;

// The summary in the last row spans 14 to 350 across and 90 to 260 down, the area the single
// result's fields and diagram also use, so only one of the two views can be visible at a time. It
// ends above Save Result, which starts at 264. Keep both facts in mind when moving a row.
constexpr ControlTemplate kControls[] = {
    {ControlKind::GroupBox, Tab::kPatternGroupId, "Pattern", 7, 4, 350, 40},
    {ControlKind::Label, Tab::kPatternLabelId, "Select an image pattern for Measurement", 14, 14, 330, 10},
    {ControlKind::RadioButton, Tab::kPatternInPcId, "Pattern in this PC", 14, 28, 130, 10},
    {ControlKind::RadioButton, Tab::kPatternInDisplayId, "Pattern in this display", 150, 28, 130, 10},
    {ControlKind::PushButton, Tab::kRunId, "Run Measurement", 7, 50, 90, 16},
    {ControlKind::CheckBox, Tab::kSaveFilesId, "Save measurement result files", 104, 48, 200, 10},
    {ControlKind::Edit, Tab::kFolderId, "", 104, 60, 226, 12},
    {ControlKind::PushButton, Tab::kBrowseId, "...", 334, 60, 20, 12},
    {ControlKind::GroupBox, Tab::kResultGroupId, "Measurement result", 7, 78, 350, 206},
    {ControlKind::Label, Tab::kBrightnessLabelId, "Brightness", 14, 90, 120, 10},
    {ControlKind::Edit, Tab::kWhiteBrightnessId, "", 14, 101, 130, 12},
    {ControlKind::Edit, Tab::kBlackBrightnessId, "", 14, 115, 130, 12},
    {ControlKind::Label, Tab::kCoordinateLabelId, "Color Coordinate CIE(x, y)", 14, 133, 130, 10},
    {ControlKind::Edit, Tab::kRedId, "", 14, 144, 130, 12},
    {ControlKind::Edit, Tab::kGreenId, "", 14, 158, 130, 12},
    {ControlKind::Edit, Tab::kBlueId, "", 14, 172, 130, 12},
    {ControlKind::Edit, Tab::kWhiteId, "", 14, 186, 130, 12},
    {ControlKind::Label, Tab::kColorTempLabelId, "Color Temperature", 14, 204, 130, 10},
    {ControlKind::Edit, Tab::kColorTempId, "", 14, 215, 130, 12},
    {ControlKind::Label, Tab::kGammaLabelId, "Gamma", 14, 233, 130, 10},
    {ControlKind::Edit, Tab::kGammaId, "", 14, 244, 130, 12},
    {ControlKind::Label, Tab::kDiagramYAxisId, "", 156, 90, 8, 160},
    {ControlKind::Label, Tab::kDiagramId, "", 166, 90, 160, 160},
    {ControlKind::Label, Tab::kDiagramXAxisId, "", 166, 252, 160, 8},
    {ControlKind::PushButton, Tab::kSaveResultId, "Save Result", 262, 264, 88, 14},
    {ControlKind::ReadOnlyText, Tab::kSummaryId, "", 14, 90, 336, 170},
};
constexpr DialogTemplate kTemplate{"", 360, 340, kControls};

// Shown while the selection can be measured.
constexpr int kPageControlIds[] = {
    Tab::kRunId,          Tab::kSaveResultId,   Tab::kPatternInPcId, Tab::kPatternInDisplayId,
    Tab::kPatternGroupId, Tab::kPatternLabelId, Tab::kResultGroupId};

// The result of a single measurement.
constexpr int kSingleResultIds[] = {
    Tab::kWhiteBrightnessId, Tab::kBlackBrightnessId, Tab::kRedId,     Tab::kGreenId,           Tab::kBlueId,
    Tab::kWhiteId,           Tab::kColorTempId,       Tab::kGammaId,   Tab::kBrightnessLabelId, Tab::kCoordinateLabelId,
    Tab::kGammaLabelId,      Tab::kColorTempLabelId,  Tab::kDiagramId, Tab::kDiagramYAxisId,    Tab::kDiagramXAxisId,
};

constexpr int kResultButtonIds[] = {Tab::kSaveResultId};

// Gathers ids rather than widgets, because the constructor passes this to the base class before
// BuildDialogControls has created a single control.
CalibrationResultControls ResultControls() {
    CalibrationResultControls controls;
    controls.status = Tab::kStatusId;
    controls.pageControls = kPageControlIds;
    controls.singleResult = kSingleResultIds;
    controls.resultButtons = kResultButtonIds;
    controls.texts = {Tab::kWhiteBrightnessId, Tab::kBlackBrightnessId, Tab::kRedId,  Tab::kGreenId, Tab::kBlueId,
                      Tab::kWhiteId,           Tab::kColorTempId,       Tab::kGammaId};
    controls.diagram = Tab::kDiagramId;
    controls.diagramYAxis = Tab::kDiagramYAxisId;
    controls.diagramXAxis = Tab::kDiagramXAxisId;
    return controls;
}

// Texts of the tab.
constexpr int kIdsSelectMonitor = 183;  // "Please select monitor."
constexpr int kIdsRunTip = 1847;        // "Measurement dose not start automatically ..."
constexpr int kIdsResetQuestion = 7705; // "Before selecting measurement, it is suggested ..."
constexpr int kIdsCancelled = 7156;     // "Measurement has been cancelled."
constexpr int kIdsCompleted = 1831;     // "Measurement has been completed. ..."
constexpr int kIdsHistoryHint = 1844;   // "* To check more detailed data ..."

constexpr char kResultFileSuffix[] = "_M.ini";

// How long the run button's tip stays, in milliseconds.
constexpr int kToolTipDuration = 10000;

} // namespace

CCalibrationMeasureTab::CCalibrationMeasureTab(QWidget* parent)
    : CCalibrationResultTab(IDD, parent, kStatusId, kRunId, ResultControls()) {
    // The controls must exist before the lines below look them up by id. The guide label is not
    // among them: the base class creates it in OnInitDialog.
    BuildDialogControls(this, kTemplate);
    // The page fills the tab control's display area rather than keeping its template size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resultView_.SetUpControls();

    // A QButtonGroup is exclusive by default, so checking one radio unchecks the other and
    // IsPatternInDisplay can read one radio alone. The group is a child of the tab and is deleted
    // with it.
    auto* radios = new QButtonGroup(this);
    radios->addButton(ui::FindControl<QAbstractButton>(this, kPatternInPcId));
    radios->addButton(ui::FindControl<QAbstractButton>(this, kPatternInDisplayId));
    OnCommand(this, kRunId, [this] { OnRunMeasurement(); });
    OnCommand(this, kSaveResultId, [this] { OnSaveResult(); });
}

bool CCalibrationMeasureTab::OnInitDialog() {
    // Has to come first: it creates the guide label, and SetStatusText does nothing while there is
    // none.
    CCalibrationResultTab::OnInitDialog();
    SetStatusText(kIdsSelectMonitor);
    QWidget* run = Control(kRunId);
    run->setToolTip(ui::LoadResQString(kIdsRunTip));
    run->setToolTipDuration(kToolTipDuration);
    // With neither radio checked, IsPatternInDisplay would return false and a run would count as
    // using the PC's pattern.
    ui::FindControl<QAbstractButton>(this, kPatternInDisplayId)->setChecked(true);
    EnableRunButton();
    ShowMonitorState(0);
    ClearResult();
    resultView_.InitFolderControls(PanelTreeApp().GetCalibrationUserDataFolder());
    return true;
}

QWidget* CCalibrationMeasureTab::Control(int id) const {
    return ui::FindControlWidget(this, id);
}

// Reads the radio afresh at each call; nothing remembers the choice for the length of a run.
// ShowMeasurementResult, for instance, asks again after the measurement.
bool CCalibrationMeasureTab::IsPatternInDisplay() const {
    return ui::FindControl<QAbstractButton>(this, kPatternInDisplayId)->isChecked();
}

// ---- Run Measurement ----

void CCalibrationMeasureTab::OnRunMeasurement() {
    // The mode is the monitor tree's at the moment of the press. Without a tree IsMultiMode is
    // false and the single run is taken.
    if (IsMultiMode())
        RunMultiMeasurement();
    else
        RunSingleMeasurement();
}

// The return value says whether to go on, not what was answered. Yes gives true with *resetPicture
// true, No gives true with *resetPicture false, and any other answer gives false and leaves
// *resetPicture untouched.
bool CCalibrationMeasureTab::AskPictureReset(bool* resetPicture) {
    const int answer = ui::MessageBox(kIdsResetQuestion, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION, this);
    if (answer != ui::IDYES && answer != ui::IDNO)
        return false;
    *resetPicture = answer == ui::IDYES;
    return true;
}

void CCalibrationMeasureTab::RunSingleMeasurement() {
    CCalibrationDlg* page = Page();
    if (page == nullptr || page->ModelMonitors().empty())
        return;
    // Saving, restoring and the number of the last measured monitor all use this copy of the list,
    // so they stay with the same monitors even if the page's own list changes during the run.
    PanelDataArray monitors = page->ModelMonitors();
    bool resetPicture = false;
    // The order matters: the reset question appears only once the monitors have passed the check.
    if (!CheckMonitorsReadyForRun(monitors, !IsPatternInDisplay(), false, this) || !AskPictureReset(&resetPicture))
        return;
    // RunMeasurement is given nothing but the monitor list, so the answer is left in the page's
    // state before it is called. The multi run puts it in its request instead.
    page->PrepareState().resetPicture = resetPicture ? 1 : 0;
    // The outcome is kept in a variable instead of returning at once, so that pAllowCancel is
    // cleared after a failure too.
    const bool ready =
        EnsureCurrentDataFile(&resultRecord_, page->Communication(), page->CalibrationType(), &monitors, this);
    // The flag the record's batches pointed at belongs to the check; the run's own batches offer Cancel.
    resultRecord_.pAllowCancel = nullptr;
    if (!ready)
        return;
    TakeSingleRunResult(page->RunMeasurement(&monitors), &monitors);
}

// Relies on RunSingleMeasurement having found a page and at least one monitor: neither page nor
// monitors->front() is tested here. A run without a result is neither saved nor restored from
// here, and -1 replaces the monitor number that a successful run would set.
void CCalibrationMeasureTab::TakeSingleRunResult(bool produced, PanelDataArray* monitors) {
    CCalibrationDlg* page = Page();
    if (!produced) {
        ui::MessageBox(kIdsCancelled, ui::MB_OK, this);
        resultView_.SetLastMonitorNumber(-1);
        return;
    }
    ShowMeasurementResult();
    const CDisplayCommunication& communication = page->Communication();
    // The record must carry the monitor's identity and usage time before SaveCalibrationData
    // receives it below.
    resultRecord_.ModelName = communication.GetMonitorModel();
    resultRecord_.Serial = communication.GetSerial();
    resultRecord_.UsageTime = communication.GetUsageTime();
    {
        // The inner braces end the wait cursor with the save, before the monitor is restored.
        WaitCursor wait;
        // A file that could not be saved has told the operator so; the monitor goes back all the same.
        SaveCalibrationData(kCalibrationTypeMeasurement, page->CalibrationType(), &resultRecord_, monitors, nullptr,
                            page->GetModelInfo().GetCalibPointNum());
    }
    page->RestoreAfterResult(true, monitors);
    resultView_.SetLastMonitorNumber(monitors->front()->number);
}

void CCalibrationMeasureTab::ShowMeasurementResult() {
    const PANEL_DATA* monitor = ModelMonitor();
    // The null test comes first because PrimariesUnknown takes the monitor by reference. Without a
    // monitor the primaries count as known.
    const bool primariesUnknown = monitor != nullptr && PrimariesUnknown(IsPatternInDisplay(), *monitor);
    const CCalibrationResult& result = resultRecord_.GetResult();
    resultView_.ShowSingleResult(FormatResultTexts(result, primariesUnknown), result, IsMultiMode());
}

// ---- Run over several monitors ----

void CCalibrationMeasureTab::RunMultiMeasurement() {
    CCalibrationDlg* page = Page();
    if (page == nullptr || MonitorTree() == nullptr || page->ModelMonitors().empty())
        return;
    // The monitors to measure are the tree's, not the page's; the page's list only had to be
    // non-empty. The old result is cleared before the check, so a failed check or a Cancel leaves
    // the result area empty.
    PanelDataArray monitors;
    MonitorTree()->GetSelectedMonitors(&monitors);
    ClearResult();
    if (!CheckMonitorsReadyForRun(monitors, !IsPatternInDisplay(), true, this))
        return;
    bool resetPicture = false;
    if (!AskPictureReset(&resetPicture))
        return;

    // patternSource is 1 for the pattern in the display and 0 for the one in the PC. resultRecord
    // points at the tab's own record, so Save Result works from the same record after this run.
    MultiCalibrationRequest request;
    request.measuring = true;
    request.patternSource = IsPatternInDisplay() ? 1 : 0;
    request.resetPicture = resetPicture ? 1 : 0;
    request.resultRecord = &resultRecord_;
    // The result files' folder is made only for a run that goes ahead.
    if (resultView_.SaveFilesTicked())
        request.logFolder = MakeResultLogFolder(resultView_.FolderText(), std::time(nullptr));
    const MultiCalibrationOutcome outcome = RunOverMonitors(*page, &monitors, request, this);
    // The record is a member and outlives the run, so the pointer to the run's cancel flag is
    // dropped here.
    resultRecord_.pAllowCancel = nullptr;
    // A run that did not reach its end is never called completed.
    const bool completed = outcome.ended && !outcome.quitAll;
    // The first argument is the inverse of completed. A run with ended true and quitAll also true
    // gives completed = false, so true is passed.
    resultView_.ShowSummary(MultiRunSummary(!completed, outcome.logText, kIdsCompleted, kIdsHistoryHint));
}

// ---- Save Result ----

void CCalibrationMeasureTab::OnSaveResult() {
    SaveResultFile(&resultRecord_, kResultFileSuffix, this);
}
