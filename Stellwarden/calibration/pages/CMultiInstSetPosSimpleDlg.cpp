#include "Stellwarden/calibration/pages/CMultiInstSetPosSimpleDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CalibrationCancel.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>
#include <array>
#include <cstdio>

namespace {

using Dlg = CMultiInstSetPosSimpleDlg;

constexpr int kIdsCalibration = 306;            // "Calibration"
constexpr int kIdsMeasurement = 307;            // "Measurement"
constexpr int kIdsCalibrationGuide = 1824;      // "Start calibration for monitor %s. ..."
constexpr int kIdsMeasurementGuide = 1829;      // "Start measurement for monitor %s. ..."
constexpr std::size_t kMonitorNumberLength = 5; // "[001]"

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kGuideId, "", 7, 7, 286, 80},
    {ControlKind::DefPushButton, ui::IDOK, "Start", 189, 94, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 243, 94, 50, 14},
};
constexpr DialogTemplate kTemplate{"Positioning Sensor", 300, 115, kControls};

// What a tick does.
constexpr int kStepStartSequence = 0;
constexpr int kStepWait = 7;
constexpr int kStepDone = 8;
// The step of each tick 1-18: the sensor mark and cyan twice, then magenta and yellow, each read twice.
constexpr std::array<int, Dlg::kTickCount> kStepOfTick = {7, 1, 2, 7, 0, 7, 1, 2, 7, 3, 4, 7, 4, 5, 6, 7, 6, 8};

// The chromaticity window a colour must lie in, bounds excluded.
struct ChromaticityWindow {
    double xLow;
    double xHigh;
    double yLow;
    double yHigh;
};
constexpr ChromaticityWindow kCyanWindow{0.1, 0.3, 0.21, 0.4};
constexpr ChromaticityWindow kMagentaWindow{0.22, 0.4, 0.09, 0.21};
constexpr ChromaticityWindow kYellowWindow{0.36, 0.53, 0.44, 0.58};

} // namespace

CMultiInstSetPosSimpleDlg::CMultiInstSetPosSimpleDlg(PanelDataArray* monitors, bool measuring, ST_CALIB_JOB* job,
                                                     QWidget* parent)
    : QDialog(parent), monitors_(monitors), monitor_(monitors->front()), measuring_(measuring), job_(job) {
    BuildDialogControls(this, kTemplate);
    const CModelCode model(monitor_->modelName.CStr(), monitor_->optionFlags);
    displayPatternModel_ = model.IsFamily7Model9OrLater();
    factoryModeExempt_ = model.IsFamily7Model6OrLater();
    timer_.setInterval(kTickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
}

CMultiInstSetPosSimpleDlg::~CMultiInstSetPosSimpleDlg() {
    timer_.stop();
    if (lastCommandFailed_)
        return;
    if (sensorMarkOn_ && !SensorMarkOff())
        return;
    if (patchShown_ && !EndPatch())
        return;
    if (factoryModeOn_)
        FactoryModeOff();
}

int CMultiInstSetPosSimpleDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CMultiInstSetPosSimpleDlg::OnInitDialog() {
    setWindowTitle(ui::LoadResQString(measuring_ ? kIdsMeasurement : kIdsCalibration));
    const std::string number = monitor_->name.Str().substr(0, kMonitorNumberLength);
    ui::FindControl<QLabel>(this, kGuideId)
        ->setText(ui::ToQString(
            ui::FormatResString(measuring_ ? kIdsMeasurementGuide : kIdsCalibrationGuide, {number, number})));
    ended_ = false;
    stepCounter_ = 0;
    StartSequence();
    timer_.start();
}

void CMultiInstSetPosSimpleDlg::OnTimer(int timerId) {
    if (timerId != kTimerId)
        return;
    ++stepCounter_;
    timer_.stop();
    const int step = stepCounter_ >= 1 && stepCounter_ <= kTickCount
                         ? kStepOfTick[static_cast<std::size_t>(stepCounter_ - 1)]
                         : kStepDone;
    if (step == kStepDone) {
        done(ui::IDOK);
        return;
    }
    if (step != kStepWait && !RunStep(step)) {
        if (lastCommandFailed_) {
            done(ui::IDCANCEL);
            return;
        }
        RestartDetection();
    }
    // A box of the connection library may have let the operator end the window meanwhile.
    if (!ended_)
        timer_.start();
}

void CMultiInstSetPosSimpleDlg::RestartDetection() {
    stepCounter_ = 0;
    StartSequence();
}

void CMultiInstSetPosSimpleDlg::OnCancel() {
    timer_.stop();
    // Without a cancel flag the worker could not be told: the window simply ends.
    if (!job_ || !job_->pCancelRequest) {
        done(ui::IDCANCEL);
        return;
    }
    job_->pCancelRequest->store(1);
    if (CheckCalibrationCancel(job_, true) != 0) {
        done(ui::IDCANCEL);
        return;
    }
    job_->pCancelRequest->store(0);
    RestartDetection();
    if (!ended_)
        timer_.start();
}

void CMultiInstSetPosSimpleDlg::accept() {
    done(ui::IDOK);
}

void CMultiInstSetPosSimpleDlg::done(int result) {
    ended_ = true;
    timer_.stop();
    QDialog::done(result);
}

void CMultiInstSetPosSimpleDlg::reject() {
    OnCancel();
}

bool CMultiInstSetPosSimpleDlg::SendCommand(const std::string& command) {
    int sent = 0;
    if (LINWA_Connect(monitors_) == 1) {
        sent = LINWA_SetCommandA(command.c_str());
        LINWA_Dissconnect();
    }
    lastCommandFailed_ = sent != 1;
    return sent == 1;
}

bool CMultiInstSetPosSimpleDlg::FactoryModeOn() {
    if (factoryModeExempt_)
        return true;
    const bool sent = SendCommand("FACT0001");
    if (sent)
        factoryModeOn_ = true;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::FactoryModeOff() {
    if (factoryModeExempt_)
        return true;
    const bool sent = SendCommand("FACT0104");
    factoryModeOn_ = false;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::ShowPatch(Patch patch) {
    char command[16] = {};
    if (displayPatternModel_) {
        if (patch == Patch::Black)
            return true; // the display's own patterns have no black
        const int code = patch == Patch::Cyan ? 4 : patch == Patch::Magenta ? 5 : 6;
        std::snprintf(command, sizeof command, "CADP%04d", code);
    } else {
        const int red = patch == Patch::Magenta || patch == Patch::Yellow ? 15 : 0;
        const int green = patch == Patch::Cyan || patch == Patch::Yellow ? 15 : 0;
        const int blue = patch == Patch::Cyan || patch == Patch::Magenta ? 15 : 0;
        std::snprintf(command, sizeof command, "PATC%02d%02d%02d", red, green, blue);
    }
    const bool sent = SendCommand(command);
    if (sent)
        patchShown_ = true;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::EndPatch() {
    const bool sent = SendCommand(displayPatternModel_ ? "CADP9999" : "PATC999999");
    patchShown_ = false;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::SensorMarkOn() {
    const bool sent = SendCommand("WBPD0000");
    if (sent)
        sensorMarkOn_ = true;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::SensorMarkOff() {
    const bool sent = SendCommand("WBPD9999");
    sensorMarkOn_ = false;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::StartSequence() {
    return FactoryModeOn() && ShowPatch(Patch::Black) && SensorMarkOn();
}

bool CMultiInstSetPosSimpleDlg::SensorSees(Check check) {
    if (!g_pCalibrator)
        return false;
    double x = 0;
    double y = 0;
    double Y = 0;
    if (g_pCalibrator->Measure(&x, &y, &Y) != CCalibrator::kMeasureOk)
        return false;
    const ChromaticityWindow& window = check == Check::Cyan      ? kCyanWindow
                                       : check == Check::Magenta ? kMagentaWindow
                                                                 : kYellowWindow;
    return window.xLow < x && x < window.xHigh && window.yLow < y && y < window.yHigh;
}

bool CMultiInstSetPosSimpleDlg::RunStep(int step) {
    switch (step) {
    case kStepStartSequence:
        return StartSequence();
    case 1:
        return SensorMarkOff() && ShowPatch(Patch::Cyan);
    case 2:
        return SensorSees(Check::Cyan);
    case 3:
        return ShowPatch(Patch::Magenta);
    case 4:
        return SensorSees(Check::Magenta);
    case 5:
        return ShowPatch(Patch::Yellow);
    case 6:
        return SensorSees(Check::Yellow);
    default:
        return true;
    }
}
