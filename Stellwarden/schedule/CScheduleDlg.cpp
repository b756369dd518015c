#include "Stellwarden/schedule/CScheduleDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 559, 363, {}};
} // namespace

CScheduleDlg::CScheduleDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

CScheduleDlg::~CScheduleDlg() = default;

void CScheduleDlg::RefreshPage() {}

bool CScheduleDlg::CanLeavePage() {
    hide();
    return true;
}
