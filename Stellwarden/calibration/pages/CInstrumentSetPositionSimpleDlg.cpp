/*
 * Shows a small prompt whose title and first line say whether a calibration or a measurement is
 * about to start. The constructor builds the controls with empty or default texts, OnInitDialog
 * fills them in, and DoModal calls it before entering the event loop.
 */
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QLabel>

namespace {

using Dlg = CInstrumentSetPositionSimpleDlg;

constexpr int kIdsCalibration = 306;      // "Calibration"
constexpr int kIdsMeasurement = 307;      // "Measurement"
constexpr int kIdsStartCalibrating = 304; // "Start calibrating."
constexpr int kIdsStartMeasuring = 305;   // "Start measuring."

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kStartTextId, "", 7, 7, 200, 10},
    {ControlKind::Label, kNoControlId, "Click [Start] after putting a sensor in the center of screen.", 7, 21, 200, 20},
    {ControlKind::DefPushButton, ui::IDOK, "Start", 103, 46, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 157, 46, 50, 14},
};
constexpr DialogTemplate kTemplate{"Positioning Sensor", 214, 67, kControls};

} // namespace

CInstrumentSetPositionSimpleDlg::CInstrumentSetPositionSimpleDlg(PanelDataArray* monitors, bool measuring,
                                                                 QWidget* parent)
    : QDialog(parent), monitors_(monitors), measuring_(measuring) {
    BuildDialogControls(this, kTemplate);
}

int CInstrumentSetPositionSimpleDlg::DoModal() {
    OnInitDialog();
    return exec();
}

// One flag picks both strings, so title and start line agree: true loads 307 and 305, false loads
// 306 and 304.
void CInstrumentSetPositionSimpleDlg::OnInitDialog() {
    setWindowTitle(ui::LoadResQString(measuring_ ? kIdsMeasurement : kIdsCalibration));
    ui::FindControl<QLabel>(this, kStartTextId)
        ->setText(ui::LoadResQString(measuring_ ? kIdsStartMeasuring : kIdsStartCalibrating));
}

void CInstrumentSetPositionSimpleDlg::accept() {
    done(ui::IDOK);
}

// Esc and the close box come here too, so DoModal returns IDCANCEL for them and not QDialog's own
// 0.
void CInstrumentSetPositionSimpleDlg::reject() {
    done(ui::IDCANCEL);
}
