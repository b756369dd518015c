#include "Stellwarden/calibration/pages/CCalibrationWriteTab.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CGammaCalibration.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationRecordFit.h"
#include "Stellwarden/calibration/engine/CalibrationTime.h"
#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"
#include "Stellwarden/calibration/engine/NumberFormat.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"
#include "Stellwarden/calibration/pages/CGammaCorrectionDlg.h"
#include "Stellwarden/calibration/pages/CalibrationUserFiles.h"
#include "Stellwarden/calibration/pages/ChromaticityScale.h"
#include "Stellwarden/registry/CCalibrationSetting.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using Tab = CCalibrationWriteTab;

constexpr ControlTemplate kControls[] = {
    {ControlKind::PushButton, Tab::kReadFilesId, "Read files", 14, 10, 70, 14},
    {ControlKind::PushButton, Tab::kSendId, "Send", 90, 10, 70, 14},
    {ControlKind::PushButton, Tab::kFactoryResetId, "Factory Reset", 280, 10, 70, 14},
    {ControlKind::PushButton, Tab::kGammaEditorId, "Manual adjustment for gamma value", 14, 30, 146, 14},
    {ControlKind::GroupBox, Tab::kDataGroupId, "Previous Calibration Data", 7, 52, 346, 190},
    {ControlKind::Label, Tab::kFileLabelId, "File:", 14, 68, 44, 10},
    {ControlKind::Edit, Tab::kFileId, "", 60, 66, 286, 13},
    {ControlKind::Label, Tab::kBrightnessLabelId, "Brightness:", 14, 88, 44, 10},
    {ControlKind::Edit, Tab::kBrightnessId, "", 60, 86, 116, 13},
    {ControlKind::Label, Tab::kWhitePointLabelId, "White point:", 14, 106, 44, 10},
    {ControlKind::Edit, Tab::kWhitePointId, "", 60, 104, 116, 13},
    {ControlKind::Label, Tab::kGammaLabelId, "Gamma:", 14, 124, 44, 10},
    {ControlKind::Edit, Tab::kGammaId, "", 60, 122, 116, 13},
    {ControlKind::Label, Tab::kDateLabelId, "Date:", 14, 142, 44, 10},
    {ControlKind::Edit, Tab::kDateId, "", 60, 140, 116, 13},
    {ControlKind::Label, Tab::kScaleYId, "", 184, 86, 8, 140},
    {ControlKind::Label, Tab::kDiagramId, "", 194, 86, 140, 140},
    {ControlKind::Label, Tab::kScaleXId, "", 194, 228, 140, 8},
};
constexpr DialogTemplate kTemplate{"", 360, 340, kControls};

// What state 1 shows; the diagram and its scales follow the diagram flag besides.
constexpr int kStateControls[] = {
    Tab::kReadFilesId,  Tab::kSendId,       Tab::kGammaEditorId,     Tab::kFactoryResetId, Tab::kDataGroupId,
    Tab::kFileLabelId,  Tab::kFileId,       Tab::kBrightnessLabelId, Tab::kBrightnessId,   Tab::kWhitePointLabelId,
    Tab::kWhitePointId, Tab::kGammaLabelId, Tab::kGammaId,           Tab::kDateLabelId,    Tab::kDateId,
};
constexpr int kDiagramControls[] = {Tab::kDiagramId, Tab::kScaleYId, Tab::kScaleXId};
constexpr int kValueEdits[] = {Tab::kFileId, Tab::kBrightnessId, Tab::kWhitePointId, Tab::kGammaId, Tab::kDateId};

constexpr int kIdsSelectMonitor = 183;       // "Please select monitor."
constexpr int kIdsFactoryReset = 297;        // "All calibration data will be revert to factory default."
constexpr int kIdsColorModeQuestion = 474;   // "Currently, COLOR MODE of LCD Monitor is set as "%s". ..."
constexpr int kIdsModeVivid = 475;           // "Vivid"
constexpr int kIdsModeSrgb = 476;            // "sRGB"
constexpr int kIdsModeHighIlluminance = 477; // "High Illuminance"
constexpr int kIdsModelNotFound = 7125;      // "Can not find the information of selected monitor for calibration."
constexpr int kIdsWhiteBrightness = 7111;    // "White  : %3.1f cd/m2"
constexpr int kIdsWhitePoint = 7117;         // "White  : ( %.4f, %.4f )"
constexpr int kIdsGamma = 7153;              // "%.2f"
constexpr int kIdsLoadOtherType = 7247;      // other model and calibration type: not loaded
constexpr int kIdsLoadOtherModel = 7248;     // other model: load anyway?
constexpr int kIdsLoadOtherSerial = 7249;    // other serial number: load anyway?
constexpr int kIdsCannotRead = 7250;         // "Can not read the file "%s"."
constexpr int kIdsNoValue = 7251;            // "---"
constexpr int kIdsSendOtherType = 7319;      // other model and calibration type: not sent
constexpr int kIdsSendOtherModel = 7320;     // other model: send anyway?
constexpr int kIdsSendOtherSerial = 7321;    // other serial number: send anyway?
constexpr int kIdsSendConfirm = 7322;        // "Are you sure to send the calibration data to the monitor%s? ..."
constexpr int kIdsKeyNotFound = 7323;        // ""%s" was not found. ..."
constexpr int kIdsValueMismatch = 7324;      // ""%s" does not match. ..."
constexpr int kIdsLoadTypeDiffers = 7332;    // same monitor, other calibration type: not loaded
constexpr int kIdsSendTypeDiffers = 7333;    // same monitor, other calibration type: not sent
constexpr int kIdsFailToGetUserGamma = 7814; // "Fail to get user gamma data."
constexpr int kIdsDataDoesNotFit = 61350;    // the data cannot go to the monitor as it stands

constexpr char kDataFileFilter[] = "Target File (*.ini)|*.ini||";
constexpr char kCalibrationSection[] = "CalibrationSection";
constexpr char kResultsSection[] = "ResultsSection";

// The colour modes of "BMOD" that the question names.
constexpr int kModeStandard = 0;
constexpr int kModeSrgb = 3;
constexpr int kModeHighIlluminance = 4;

constexpr unsigned kErrorBox = ui::MB_OK | ui::MB_ICONERROR;
constexpr unsigned kWarningBox = ui::MB_OK | ui::MB_ICONWARNING;
constexpr unsigned kQuestion = ui::MB_YESNO | ui::MB_ICONQUESTION | ui::MB_DEFBUTTON2;

// The Cancel button of the progress window is withheld.
constexpr bool kNoCancel = false;

// A box of the string textId with its conversions filled.
int Box(QWidget* owner, int textId, std::initializer_list<ui::FormatArg> args, unsigned type) {
    ui::MessageRequest request;
    request.textId = textId;
    request.text = ui::FormatResString(textId, args);
    request.type = type;
    request.owner = owner;
    return ui::Prompt(request);
}

// Whether the file has a value for the key; an empty value is none, as the data reader ignores it too.
bool Carries(const std::string& path, const char* section, const char* key) {
    return !platform::ReadProfileString(section, key, "", path).empty();
}

// The model's entry of display.ini, read afresh.
bool FindDisplayModel(const std::string& modelName, CDisplayModelInfo* entry) {
    CCalibrationSetting settings;
    CDisplayModelList models;
    models.Load(settings.GetDisplayIniPath().c_str());
    return models.Find(modelName.c_str(), entry) != 0;
}

// The monitor's name up to and including its first "]"; empty when it holds none.
std::string MonitorLabel(const PANEL_DATA& monitor) {
    const std::string name = monitor.name.Str();
    const std::size_t bracket = name.find(']');
    return bracket == std::string::npos ? std::string() : name.substr(0, bracket + 1);
}

} // namespace

CCalibrationWriteTab::CCalibrationWriteTab(QWidget* parent) : CCalibrationStatusTab(IDD, parent) {
    BuildDialogControls(this, kTemplate);
    // The page fills the tab control's display area rather than keeping its template size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    for (const int id : kValueEdits)
        ui::FindControl<QLineEdit>(this, id)->setReadOnly(true);
    diagram_ = PlaceChromaticityDiagram(this, kDiagramId, kScaleYId, kScaleXId);

    OnCommand(this, kReadFilesId, [this] { OnReadFiles(); });
    OnCommand(this, kSendId, [this] { OnSend(); });
    OnCommand(this, kGammaEditorId, [this] { OnManualGamma(); });
    OnCommand(this, kFactoryResetId, [this] { OnFactoryReset(); });
}

bool CCalibrationWriteTab::OnInitDialog() {
    CCalibrationStatusTab::OnInitDialog();
    // The guide text carries this page's own id.
    if (QWidget* status = ui::FindControlWidget(this, kStatusTextId))
        ui::SetControlId(status, kStatusId);
    SetStatusText(kIdsSelectMonitor);
    diagramFlag_ = 0;
    ShowMonitorState(0);
    ui::FindControlWidget(this, kSendId)->setEnabled(false);
    EnableManualGamma();
    WriteControls();
    return true;
}

// ---- The page ----

PanelDataArray CCalibrationWriteTab::PageMonitors() const {
    const CCalibrationDlg* page = Page();
    return page != nullptr ? page->ModelMonitors() : PanelDataArray();
}

// ---- States ----

void CCalibrationWriteTab::SetAvailable(bool available) {
    ShowMonitorState(available ? 1 : 0);
}

void CCalibrationWriteTab::ShowMonitorState(int state) {
    state_ = state;
    CCalibrationStatusTab::SetAvailable(state == 1);
    for (const int id : kStateControls) {
        if (QWidget* control = ui::FindControlWidget(this, id))
            control->setVisible(state == 1);
    }
    ShowDiagram(diagramFlag_ != 0);
}

void CCalibrationWriteTab::ShowDiagram(bool shown) {
    for (const int id : kDiagramControls) {
        if (QWidget* control = ui::FindControlWidget(this, id))
            control->setVisible(shown && state_ == 1);
    }
}

void CCalibrationWriteTab::EnableManualGamma() {
    const bool userGamma = !PageMonitors().empty() && PageCalibrationType() == kCalibKindUserGamma;
    ui::FindControlWidget(this, kGammaEditorId)->setEnabled(userGamma);
}

void CCalibrationWriteTab::WriteControls() {
    const std::pair<int, const std::string*> texts[] = {{kFileId, &filePath_},
                                                        {kBrightnessId, &brightness_},
                                                        {kWhitePointId, &whitePoint_},
                                                        {kGammaId, &gamma_},
                                                        {kDateId, &date_}};
    for (const auto& [id, text] : texts)
        ui::FindControl<QLineEdit>(this, id)->setText(ui::ToQString(*text));
}

std::string CCalibrationWriteTab::Text(int id) const {
    QWidget* control = ui::FindControlWidget(this, id);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return ui::ToStdString(edit->text());
    if (auto* label = qobject_cast<QLabel*>(control))
        return ui::ToStdString(label->text());
    return {};
}

// ---- Read files ----

void CCalibrationWriteTab::OnReadFiles() {
    PANEL_DATA* monitor = ModelMonitor();
    std::string folder;
    // A folder that cannot be made leaves the file dialog to start elsewhere.
    MakeCalibrationUserDataFolder(&folder);
    ui::FileRequest request;
    request.filter = kDataFileFilter;
    request.defaultExtension = "ini";
    request.fileName = OfferedWriteDataPath(folder, monitor);
    request.overwritePrompt = false;
    request.owner = this;
    const std::optional<std::string> path = ui::PromptOpenFile(request);
    if (!path || path->empty())
        return;

    const std::string fileName = std::filesystem::path(*path).filename().string();
    // The file is read where the symbolic links the operator chose lead.
    const std::string readFrom = platform::ResolvePickedPath(*path);
    CCalibrationData loaded;
    // A file that is not read or not taken leaves the tab empty: what it shows and sends is always one file's.
    if (loaded.Load(readFrom) != 1) {
        ClearReadFile();
        Box(this, kIdsCannotRead, {fileName}, kErrorBox);
        return;
    }
    if (monitor == nullptr || monitor->kind != kPanelKindMonitor) {
        ClearReadFile();
        Box(this, kIdsSelectMonitor, {}, kErrorBox);
        return;
    }
    if (!AcceptFile(loaded, readFrom, fileName, *monitor)) {
        ClearReadFile();
        return;
    }
    record_.Copy(loaded);
    fileName_ = fileName;
    ShowRecord(*path);
}

bool CCalibrationWriteTab::AcceptFile(const CCalibrationData& loaded, const std::string& path,
                                      const std::string& fileName, const PANEL_DATA& monitor) {
    CDisplayModelInfo model;
    if (!FindDisplayModel(loaded.ModelName, &model)) {
        Box(this, kIdsModelNotFound, {}, kWarningBox);
        return false;
    }
    const bool sameModel = loaded.ModelName == monitor.modelName.Str();
    const bool sameType = model.GetCalibType() == PageCalibrationType();
    if (!sameModel && !sameType) {
        Box(this, kIdsLoadOtherType, {fileName, fileName}, kErrorBox);
        return false;
    }
    if (!sameModel) {
        if (Box(this, kIdsLoadOtherModel, {fileName, fileName}, kQuestion) != ui::IDYES)
            return false;
    } else if (loaded.Serial != monitor.serialNo.Str()) {
        if (Box(this, kIdsLoadOtherSerial, {fileName, fileName}, kQuestion) != ui::IDYES)
            return false;
    } else if (!sameType) {
        Box(this, kIdsLoadTypeDiffers, {fileName, fileName}, kErrorBox);
        return false;
    }

    if (!Carries(path, kCalibrationSection, "Type")) {
        Box(this, kIdsKeyNotFound, {std::string("Type"), fileName}, kErrorBox);
        return false;
    }
    if (platform::ReadProfileInt(kCalibrationSection, "Type", 0, path) > kCalibrationTypeManualGamma) {
        Box(this, kIdsValueMismatch, {std::string("Type"), fileName}, kErrorBox);
        return false;
    }
    // A table that the file's model cannot take whole is refused here rather than at the send.
    if (const char* key = UnsendableCalibrationKey(loaded, model)) {
        Box(this, kIdsValueMismatch, {std::string(key), fileName}, kErrorBox);
        return false;
    }
    return true;
}

void CCalibrationWriteTab::ClearReadFile() {
    record_.Copy(CCalibrationData());
    filePath_.clear();
    fileName_.clear();
    brightness_.clear();
    whitePoint_.clear();
    gamma_.clear();
    date_.clear();
    ui::FindControlWidget(this, kSendId)->setEnabled(false);
    diagramFlag_ = 0;
    diagram_->Clear();
    ShowDiagram(false);
    WriteControls();
}

void CCalibrationWriteTab::ShowRecord(const std::string& path) {
    const CCalibrationResult& result = record_.GetResult();
    const bool hasBrightness = Carries(path, kResultsSection, "BrightnessWhite");
    const bool hasWhite = Carries(path, kResultsSection, "CIE_WX") && Carries(path, kResultsSection, "CIE_WY");
    const std::string none = ui::LoadResString(kIdsNoValue);
    brightness_ =
        hasBrightness ? FormatNumbers(ui::LoadResString(kIdsWhiteBrightness), {result.BrightnessWhite}) : none;
    whitePoint_ = hasWhite ? FormatNumbers(ui::LoadResString(kIdsWhitePoint), {result.CIE_WX, result.CIE_WY}) : none;
    gamma_ = hasBrightness ? FormatNumbers(ui::LoadResString(kIdsGamma), {result.Gamma}) : none;
    date_ = record_.SaveTime != 0 ? FormatCalibrationTime(record_.SaveTime) : none;
    filePath_ = path;
    ui::FindControlWidget(this, kSendId)->setEnabled(true);
    if (hasWhite) {
        diagramFlag_ = 1;
        diagram_->Clear();
        ShowDiagram(true);
        diagram_->SetPoints(result);
    } else {
        ShowDiagram(false);
    }
    WriteControls();
}

// ---- Send ----

void CCalibrationWriteTab::OnSend() {
    CCalibrationDlg* page = Page();
    if (page == nullptr)
        return;
    PANEL_DATA* monitor = ModelMonitor();
    if (monitor == nullptr || monitor->kind != kPanelKindMonitor) {
        Box(this, kIdsSelectMonitor, {}, kErrorBox);
        return;
    }
    if (!ConfirmSend(*monitor))
        return;

    PanelDataArray monitors = PageMonitors();
    const int calibrationType = page->CalibrationType();
    const int pointCount = page->GetModelInfo().GetCalibPointNum();
    TakeMonitorIdentity();
    if (!CalibrationDataFileExists(&record_)) {
        // The monitor's data as it stands before the write, in its current-data file.
        CCalibrationData current;
        current.Copy(record_);
        int failed = 0;
        if (!SaveCalibrationData(kCalibrationTypeCurrent, calibrationType, &current, &monitors, &failed, pointCount)) {
            if (failed != 0)
                Box(this, kIdsFailToGetUserGamma, {}, kWarningBox);
            return;
        }
    }
    if (!page->WriteCalibration(&monitors, &record_))
        return;

    int usage = 0;
    std::vector<ST_MONITOR_COMMAND> records{CalibrationNumberRecord("UTIM????", &usage)};
    page->Communication().SetUsageTime(RunCalibrationBatch(records, &monitors, &kNoCancel) ? usage : 0);
    TakeMonitorIdentity();
    int failed = 0;
    if (!SaveCalibrationData(kCalibrationTypeWritten, calibrationType, &record_, &monitors, &failed, pointCount) &&
        failed != 0)
        Box(this, kIdsFailToGetUserGamma, {}, kWarningBox);
}

bool CCalibrationWriteTab::ConfirmSend(const PANEL_DATA& monitor) {
    CDisplayModelInfo model;
    if (!FindDisplayModel(record_.ModelName, &model)) {
        Box(this, kIdsModelNotFound, {}, kWarningBox);
        return false;
    }
    const std::string label = MonitorLabel(monitor);
    const bool sameModel = record_.ModelName == monitor.modelName.Str();
    const bool sameType = model.GetCalibType() == PageCalibrationType();
    int question = kIdsSendConfirm;
    if (!sameModel && !sameType) {
        Box(this, kIdsSendOtherType, {fileName_, label}, kErrorBox);
        return false;
    }
    if (!sameModel) {
        question = kIdsSendOtherModel;
    } else if (record_.Serial != monitor.serialNo.Str()) {
        question = kIdsSendOtherSerial;
    } else if (!sameType) {
        Box(this, kIdsSendTypeDiffers, {fileName_, label}, kErrorBox);
        return false;
    }
    // The monitor's own model decides what its transfer can take; a record it would refuse is not offered.
    if (const char* key = UnsendableCalibrationKey(record_, Page()->GetModelInfo())) {
        Box(this, kIdsDataDoesNotFit, {std::string(key), fileName_, label}, kErrorBox);
        return false;
    }
    const int answer = question == kIdsSendConfirm ? Box(this, question, {label}, kQuestion)
                                                   : Box(this, question, {fileName_, label}, kQuestion);
    return answer == ui::IDYES;
}

void CCalibrationWriteTab::TakeMonitorIdentity() {
    const CDisplayCommunication& communication = Page()->Communication();
    record_.ModelName = communication.GetMonitorModel();
    record_.Serial = communication.GetSerial();
    record_.SetUsageTime(communication.GetUsageTime());
}

// ---- Manual adjustment for gamma value ----

void CCalibrationWriteTab::OnManualGamma() {
    PanelDataArray monitors = PageMonitors();
    if (monitors.empty())
        return;
    int mode = kModeStandard;
    std::vector<ST_MONITOR_COMMAND> query{CalibrationNumberRecord("BMOD????", &mode)};
    if (!RunCalibrationBatch(query, &monitors, nullptr))
        mode = kModeStandard;
    if (mode != kModeStandard) {
        const int nameId = mode == kModeSrgb              ? kIdsModeSrgb
                           : mode == kModeHighIlluminance ? kIdsModeHighIlluminance
                                                          : kIdsModeVivid;
        const std::string name = ui::LoadResString(nameId);
        if (Box(this, kIdsColorModeQuestion, {name, name}, ui::MB_YESNO | ui::MB_ICONQUESTION) != ui::IDYES)
            return;
        // Without the standard mode the user gamma does not apply; the batch sender has told why.
        if (!RunCalibrationSetting("BMOD0000", &monitors, nullptr))
            return;
    }
    PANEL_DATA* monitor = monitors.front();
    if (monitor == nullptr || monitor->kind != kPanelKindMonitor) {
        Box(this, kIdsModelNotFound, {}, kWarningBox);
        return;
    }

    // The file read is handed over only when it holds a user-gamma table the editor can show and send.
    const bool dataGiven = !filePath_.empty() && CGammaCalibration::CanWrite(record_);
    CCalibrationData working;
    if (dataGiven)
        working.Copy(record_);
    else
        working.SetGammaRange(kUserGammaEntries);
    working.ModelName = monitor->modelName.Str();
    working.Serial = monitor->serialNo.Str();
    working.Type = kCalibrationTypeManualGamma;
    CGammaCorrectionDlg dialog(dataGiven, &working, &monitors, this);
    dialog.DoModal();
}

// ---- Factory Reset ----

void CCalibrationWriteTab::OnFactoryReset() {
    PanelDataArray monitors = PageMonitors();
    if (monitors.empty())
        return;
    if (Box(this, kIdsFactoryReset, {}, ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDOK)
        return;
    // The batch sender reports a failure itself.
    std::vector<ST_MONITOR_COMMAND> records{CalibrationSetRecord("BCLM0000"), CalibrationSetRecord("PRST0001"),
                                            CalibrationSetRecord("UGRS0000")};
    RunCalibrationBatch(records, &monitors, &kNoCancel);
}
