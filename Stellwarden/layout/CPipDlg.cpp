#include "Stellwarden/layout/CPipDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 559, 363, {}};
} // namespace

CPipDlg::CPipDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

CPipDlg::~CPipDlg() = default;

void CPipDlg::RefreshPage() {}

bool CPipDlg::CanLeavePage() {
    hide();
    return true;
}

void CPipDlg::SelectLayoutCell(int /*cell*/, bool /*selectInTree*/, bool /*force*/) {}
