#include "Stellwarden/calibration/pages/CAdjustColorDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 559, 363, {}};
} // namespace

CAdjustColorDlg::CAdjustColorDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

CAdjustColorDlg::~CAdjustColorDlg() = default;

bool CAdjustColorDlg::WarnIfDisplayPatternOn() {
    return false;
}

bool CAdjustColorDlg::ConfirmClose() {
    return true;
}

void CAdjustColorDlg::RefreshPage() {}

bool CAdjustColorDlg::CanLeavePage() {
    hide();
    return true;
}

void CAdjustColorDlg::SelectLayoutCell(int /*cell*/, bool /*selectInTree*/, bool /*force*/) {}
