/*
 * Asks whether to quit a run and returns the answer as a ui:: button value. The constructor builds
 * every button from one template, and DoModal then shows those that fit the situation before it
 * starts the modal loop. Each answer ends the dialog through done, whose value exec returns.
 */
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QPushButton>

namespace {

constexpr int kIdsCalibration = 306; // "Calibration"
constexpr int kIdsMeasurement = 307; // "Measurement"

// "OK" and "Quit all" occupy the same place at 7, 28, so just one of them may be visible;
// OnInitDialog decides by severalMonitors.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "Are you sure to quit?", 7, 7, 150, 10},
    {ControlKind::PushButton, CMultiCalibrationCancelDlg::kOkId, "OK", 7, 28, 50, 14},
    {ControlKind::DefPushButton, CMultiCalibrationCancelDlg::kCancelId, "Cancel", 163, 28, 50, 14},
    {ControlKind::PushButton, CMultiCalibrationCancelDlg::kQuitAllId, "Quit all", 7, 28, 50, 14},
    {ControlKind::PushButton, CMultiCalibrationCancelDlg::kQuitThisId, "Quit only this monitor", 62, 28, 96, 14},
};
constexpr DialogTemplate kTemplate{"Calibration", 220, 49, kControls};

} // namespace

CMultiCalibrationCancelDlg::CMultiCalibrationCancelDlg(int mode, bool severalMonitors, bool allowContinue,
                                                       QWidget* parent)
    : QDialog(parent), mode(mode), severalMonitors(severalMonitors), allowContinue(allowContinue) {
    BuildDialogControls(this, kTemplate);
    OnCommand(this, kQuitAllId, [this] { done(ui::IDYES); });
    OnCommand(this, kQuitThisId, [this] { done(ui::IDNO); });
}

int CMultiCalibrationCancelDlg::DoModal() {
    // The public fields are read at each run, so changes made before DoModal still take effect.
    OnInitDialog();
    return exec();
}

void CMultiCalibrationCancelDlg::OnInitDialog() {
    // Any non-zero mode gives the measurement title.
    setWindowTitle(ui::LoadResQString(mode != 0 ? kIdsMeasurement : kIdsCalibration));
    ui::FindControl<QPushButton>(this, kOkId)->setVisible(!severalMonitors);
    ui::FindControl<QPushButton>(this, kQuitAllId)->setVisible(severalMonitors);
    ui::FindControl<QPushButton>(this, kQuitThisId)->setVisible(severalMonitors);
    ui::FindControl<QPushButton>(this, kCancelId)->setVisible(allowContinue);
}

// QDialog's own accept and reject would end with 1 and 0; calling done directly keeps the answers
// in the ui:: values.
void CMultiCalibrationCancelDlg::accept() {
    done(ui::IDOK);
}

// Esc and the close box answer as Cancel does, shown or not; the caller decides what that means.
void CMultiCalibrationCancelDlg::reject() {
    done(ui::IDCANCEL);
}
