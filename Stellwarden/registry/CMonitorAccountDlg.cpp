#include "Stellwarden/registry/CMonitorAccountDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"Monitor Control", 470, 330, {}};
} // namespace

CMonitorAccountDlg::CMonitorAccountDlg(QWidget* parent) : QDialog(parent) {
    BuildDialogControls(this, kTemplate);
}

CMonitorAccountDlg::~CMonitorAccountDlg() = default;

int CMonitorAccountDlg::DoModal() {
    return exec();
}
