#include "Stellwarden/operation/COperationDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 559, 363, {}};
} // namespace

COperationDlg::COperationDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

COperationDlg::~COperationDlg() = default;

void COperationDlg::ShowSimpleLayout(bool /*inputModeAllowed*/) {}

void COperationDlg::RefreshPage() {}

bool COperationDlg::CanLeavePage() {
    hide();
    return true;
}

void COperationDlg::SelectLayoutCell(int /*cell*/, bool /*selectInTree*/, bool /*force*/) {}
