#include "Stellwarden/calibration/pages/CCalibrationMeasureTab.h"

#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationFileNames.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/shell/CStellwardenApp.h"
#include "Stellwarden/shell/DialogControlTable.h"
#include "Stellwarden/shell/WaitCursor.h"
#include "platform/profile.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using Tab = CCalibrationMeasureTab;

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
    {ControlKind::Label, Tab::kScaleYId, "", 156, 90, 8, 160},
    {ControlKind::Label, Tab::kDiagramId, "", 166, 90, 160, 160},
    {ControlKind::Label, Tab::kScaleXId, "", 166, 252, 160, 8},
    {ControlKind::PushButton, Tab::kSaveResultId, "Save Result", 262, 264, 88, 14},
    {ControlKind::ReadOnlyText, Tab::kSummaryId, "", 14, 90, 336, 170},
};
constexpr DialogTemplate kTemplate{"", 360, 340, kControls};

// Texts of the tab.
constexpr int kIdsSelectMonitor = 183;     // "Please select monitor."
constexpr int kIdsRunTip = 1847;           // "Measurement dose not start automatically ..."
constexpr int kIdsModeNotOn = 7704;        // "Calibration mode for Monitor%s is NOT ON. ..."
constexpr int kIdsPatternOn = 7709;        // "Display Pattern is ON. Please set to OFF before calibrate."
constexpr int kIdsResetQuestion = 7705;    // "Before selecting measurement, it is suggested ..."
constexpr int kIdsNoUserGamma = 7814;      // "Fail to get user gamma data."
constexpr int kIdsCancelled = 7156;        // "Measurement has been cancelled."

// Monitors are named in messages by their bracketed number, the first five characters of the name.
constexpr std::size_t kNamePrefixLength = 5;

std::string NamePrefix(const PANEL_DATA& monitor) {
    return monitor.name.Str().substr(0, kNamePrefixLength);
}

} // namespace

CCalibrationMeasureTab::CCalibrationMeasureTab(QWidget* parent) : CCalibrationStatusTab(IDD, parent) {
    BuildDialogControls(this, kTemplate);
    // The page fills the tab control's display area rather than keeping its template size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    diagram_ = new CColorGeometry;
    ReplaceControl(this, kDiagramId, diagram_);
    for (const int id : {kWhiteBrightnessId, kBlackBrightnessId, kRedId, kGreenId, kBlueId, kWhiteId, kColorTempId,
                         kGammaId})
        ui::FindControl<QLineEdit>(this, id)->setReadOnly(true);

    auto* radios = new QButtonGroup(this);
    radios->addButton(ui::FindControl<QAbstractButton>(this, kPatternInPcId));
    radios->addButton(ui::FindControl<QAbstractButton>(this, kPatternInDisplayId));
    OnCommand(this, kPatternInPcId, [this] { ReadPatternSource(); });
    OnCommand(this, kPatternInDisplayId, [this] { ReadPatternSource(); });
    OnCommand(this, kRunId, [this] { OnRunMeasurement(); });
    OnCommand(this, kSaveResultId, [this] { OnSaveResult(); });
    OnCommand(this, kSaveFilesId, [this] { OnSaveFilesClicked(); });
    OnCommand(this, kBrowseId, [this] { OnBrowseFolder(); });
}

bool CCalibrationMeasureTab::OnInitDialog() {
    CCalibrationStatusTab::OnInitDialog();
    // The guide text of this page goes by the template's id.
    ui::SetControlId(Control(kStatusTextId), kStatusId);
    SetStatusText(kIdsSelectMonitor);
    Control(kRunId)->setToolTip(ui::LoadResQString(kIdsRunTip));
    hasResult_ = false;
    patternSource_ = 1;
    EnableRunButton();
    ShowMonitorState(0);
    Control(kSaveResultId)->setEnabled(false);
    SetText(kFolderId, PanelTreeApp().GetCalibrationUserDataFolder());
    Check(kSaveFilesId, true);
    WritePatternSource();
    OnSaveFilesClicked();
    return true;
}

// ---- Controls ----

QWidget* CCalibrationMeasureTab::Control(int id) const {
    return ui::FindControlWidget(this, id);
}

bool CCalibrationMeasureTab::Checked(int id) const {
    return ui::FindControl<QAbstractButton>(this, id)->isChecked();
}

void CCalibrationMeasureTab::Check(int id, bool checked) {
    ui::FindControl<QAbstractButton>(this, id)->setChecked(checked);
}

void CCalibrationMeasureTab::SetText(int id, const std::string& text) {
    QWidget* control = Control(id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(ui::ToQString(text));
    else if (auto* box = qobject_cast<QPlainTextEdit*>(control))
        box->setPlainText(ui::ToQString(text));
}

void CCalibrationMeasureTab::ShowNamedBox(int textId, const std::string& names, unsigned type) {
    ui::MessageRequest request;
    request.textId = textId;
    request.text = ui::FormatResString(textId, {names});
    request.type = type;
    request.owner = this;
    ui::Prompt(request);
}

void CCalibrationMeasureTab::ShowControls(std::initializer_list<int> ids, bool shown) {
    for (const int id : ids) {
        if (QWidget* control = Control(id))
            control->setVisible(shown);
    }
}

CCalibrationDlg* CCalibrationMeasureTab::Page() const {
    for (QWidget* ancestor = parentWidget(); ancestor != nullptr; ancestor = ancestor->parentWidget()) {
        if (auto* page = dynamic_cast<CCalibrationDlg*>(ancestor))
            return page;
    }
    return nullptr;
}

bool CCalibrationMeasureTab::IsMultiMode() const {
    return MonitorTree() != nullptr && MonitorTree()->IsCheckMode();
}

void CCalibrationMeasureTab::ReadPatternSource() {
    patternSource_ = Checked(kPatternInDisplayId) ? 1 : 0;
}

void CCalibrationMeasureTab::WritePatternSource() {
    Check(patternSource_ == 0 ? kPatternInPcId : kPatternInDisplayId, true);
}

bool CCalibrationMeasureTab::IsPatternInDisplay() const {
    return Checked(kPatternInDisplayId);
}

void CCalibrationMeasureTab::OnSaveFilesClicked() {
    const bool saving = Checked(kSaveFilesId);
    Control(kFolderId)->setEnabled(saving);
    Control(kBrowseId)->setEnabled(saving);
}

// ---- What the page tells the tab ----

void CCalibrationMeasureTab::SetAvailable(bool available) {
    CCalibrationStatusTab::SetAvailable(available);
    ShowMonitorState(available ? 1 : 0);
}

void CCalibrationMeasureTab::SetSelectedMonitors(const PanelDataArray& monitors) {
    monitors_ = monitors;
    ShowResultForMonitor(monitors);
}

void CCalibrationMeasureTab::EnableRunButton() {
    const CCalibrationDlg* page = Page();
    Control(kRunId)->setEnabled(page != nullptr && !page->ModelMonitors().empty());
}

// ---- Run Measurement ----

void CCalibrationMeasureTab::OnRunMeasurement() {
    if (IsMultiMode())
        return;
    RunSingleMeasurement();
}

bool CCalibrationMeasureTab::PrepareSingleMeasurement(PanelDataArray* monitors) {
    CCalibrationDlg* page = Page();
    PanelDataArray modeOn;
    PanelDataArray patternOn;
    if (!ListMonitorsByCalibrationState(monitors, &modeOn, &patternOn, nullptr) || modeOn.empty()) {
        ShowNamedBox(kIdsModeNotOn, NamePrefix(*monitors->front()), ui::MB_ICONWARNING);
        return false;
    }
    ReadPatternSource();
    if (patternSource_ == 0 && !patternOn.empty()) {
        ui::MessageBox(kIdsPatternOn, ui::MB_ICONERROR, this);
        return false;
    }
    const int answer = ui::MessageBox(kIdsResetQuestion, ui::MB_YESNOCANCEL | ui::MB_ICONQUESTION, this);
    if (answer != ui::IDYES && answer != ui::IDNO)
        return false;
    page->PrepareState().resetPicture = answer == ui::IDYES ? 1 : 0;

    CDisplayCommunication& communication = page->Communication();
    result_.ModelName = communication.GetMonitorModel();
    result_.Serial = communication.GetSerial();
    result_.UsageTime = communication.GetUsageTime();
    allowCancel_ = false;
    result_.pAllowCancel = &allowCancel_;
    if (!CalibrationDataFileExists(&result_) &&
        SaveCalibrationData(kCalibrationTypeCurrent, page->CalibrationType(), &result_, monitors, nullptr,
                            page->GetModelInfo().GetCalibPointNum()) != 1) {
        result_.pAllowCancel = nullptr;
        ui::MessageBox(kIdsNoUserGamma, ui::MB_ICONWARNING, this);
        return false;
    }
    return true;
}

void CCalibrationMeasureTab::RunSingleMeasurement() {
    CCalibrationDlg* page = Page();
    if (page == nullptr || page->ModelMonitors().empty())
        return;
    PanelDataArray monitors = page->ModelMonitors();
    if (!PrepareSingleMeasurement(&monitors))
        return;
    const bool measured = false;
    result_.pAllowCancel = nullptr;
    if (!measured) {
        ui::MessageBox(kIdsCancelled, ui::MB_OK, this);
        lastMeasured_ = -1;
        return;
    }
    ShowSingleResult();
    CDisplayCommunication& communication = page->Communication();
    result_.ModelName = communication.GetMonitorModel();
    result_.Serial = communication.GetSerial();
    result_.UsageTime = communication.GetUsageTime();
    {
        const WaitCursor waitCursor;
        // A failed save has told the operator; the monitor is put back all the same.
        SaveCalibrationData(kCalibrationTypeMeasurement, page->CalibrationType(), &result_, &monitors, nullptr,
                            page->GetModelInfo().GetCalibPointNum());
    }
    RestoreMonitors(true, &monitors, &page->PrepareState());
    lastMeasured_ = monitors.front()->number;
}

// ---- Results ----

void CCalibrationMeasureTab::ShowMonitorState(int /*state*/) {}

void CCalibrationMeasureTab::ShowResultForMonitor(const PanelDataArray& /*monitors*/) {}

void CCalibrationMeasureTab::ClearResult() {
    hasResult_ = false;
}

void CCalibrationMeasureTab::ShowSingleResult() {
    hasResult_ = true;
}

void CCalibrationMeasureTab::OnSaveResult() {}

void CCalibrationMeasureTab::OnBrowseFolder() {}
