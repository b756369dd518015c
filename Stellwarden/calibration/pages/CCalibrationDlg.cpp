#include "Stellwarden/calibration/pages/CCalibrationDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 559, 363, {}};
} // namespace

CCalibrationDlg::CCalibrationDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

CCalibrationDlg::~CCalibrationDlg() = default;

bool CCalibrationDlg::WarnIfDisplayPatternOn() {
    return false;
}

bool CCalibrationDlg::ConfirmClose() {
    return true;
}

void CCalibrationDlg::RefreshPage() {}

bool CCalibrationDlg::CanLeavePage() {
    hide();
    return true;
}

void CCalibrationDlg::SelectLayoutCell(int /*cell*/, bool /*selectInTree*/, bool /*force*/) {}
