/*
 * Prompts for the sensor to be placed and keeps a mark on the monitors for as long as the window
 * object exists. DoModal runs OnInitDialog before the event loop; that step covers the work area,
 * fixes the patch size used by painting and sends the mark-on command. Whether that command
 * succeeded is remembered, and the destructor relies on it to decide about the mark-off command.
 * Both buttons end the dialog with a control id as the result.
 */
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/pages/PatchScreen.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QLabel>
#include <string>
#include <vector>

namespace {

using Dlg = CInstrumentSetPositionDlg;

constexpr int kIdsStartCalibrating = 304; // "Start calibrating."
constexpr int kIdsStartMeasuring = 305;   // "Start measuring."
constexpr int kIdsCommunicating = 242;    // "Communicating"

constexpr char kSensorMarkOn[] = "WBPD0000";
constexpr char kSensorMarkOff[] = "WBPD9999";

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kPictureId, "", 7, 7, 60, 40},
    {ControlKind::Label, Dlg::kStartTextId, "", 74, 9, 160, 10},
    {ControlKind::Label, Dlg::kGuideId, "Click [Start] after putting a sensor in the center of screen.", 74, 23, 160,
     20},
    {ControlKind::DefPushButton, ui::IDOK, "Start", 130, 52, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 184, 52, 50, 14},
    {ControlKind::Label, Dlg::kHiddenId, "", 7, 52, 10, 10},
};
constexpr DialogTemplate kTemplate{"", 241, 73, kControls};

bool SendToMonitors(const char* command, PanelDataArray* monitors, bool allowCancel) {
    const std::vector<std::string> commands{command};
    return RunCommandStrings(&commands, monitors, kIdsCommunicating, 0, &allowCancel, false);
}

} // namespace

CInstrumentSetPositionDlg::CInstrumentSetPositionDlg(PanelDataArray* monitors, bool measuring, QWidget* parent)
    : QDialog(parent), monitors_(monitors), measuring_(measuring) {
    BuildDialogControls(this, kTemplate);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui::FindControlWidget(this, kHiddenId)->hide();
    auto* picture = ui::FindControl<QLabel>(this, kPictureId);
    picture->setPixmap(SensorOnScreenPicture(picture->size()));
}

// Sending the off command here covers every way of closing the window. The monitor list must
// therefore outlive the object, not just the DoModal call.
CInstrumentSetPositionDlg::~CInstrumentSetPositionDlg() {
    if (sensorMarkShown_)
        SendToMonitors(kSensorMarkOff, monitors_, true);
}

int CInstrumentSetPositionDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CInstrumentSetPositionDlg::OnInitDialog() {
    CoverWorkArea(this);
    KeepLabelsOnDefaultBackground(this);
    patchSize_ = ConfiguredPatchSize();
    ui::FindControl<QLabel>(this, kStartTextId)
        ->setText(ui::LoadResQString(measuring_ ? kIdsStartMeasuring : kIdsStartCalibrating));
    sensorMarkShown_ = SendToMonitors(kSensorMarkOn, monitors_, false);
}

// Worked out from the current window size at each call, so no stored rectangle can go stale after
// a resize.
QRect CInstrumentSetPositionDlg::PatchRect() const {
    return CentredPatch(size(), patchSize_);
}

void CInstrumentSetPositionDlg::paintEvent(QPaintEvent*) {
    PaintPatchScreen(this, PatchRect(), Qt::black);
}

void CInstrumentSetPositionDlg::accept() {
    done(ui::IDOK);
}

// Esc arrives here as well. QDialog's own version would end with 0, while DoModal promises
// IDCANCEL.
void CInstrumentSetPositionDlg::reject() {
    done(ui::IDCANCEL);
}
