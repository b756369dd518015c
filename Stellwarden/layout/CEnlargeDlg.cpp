#include "Stellwarden/layout/CEnlargeDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"", 559, 363, {}};
} // namespace

CEnlargeDlg::CEnlargeDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
}

CEnlargeDlg::~CEnlargeDlg() = default;

void CEnlargeDlg::GetWallSize(int* columns, int* rows, int* portrait) const {
    *columns = wallColumns_;
    *rows = wallRows_;
    *portrait = wallPortrait_;
}

void CEnlargeDlg::RebuildWallCells() {}

void CEnlargeDlg::FillWallCells() {}

void CEnlargeDlg::RefreshPage() {}

bool CEnlargeDlg::CanLeavePage() {
    hide();
    return true;
}

void CEnlargeDlg::SelectLayoutCell(int /*cell*/, bool /*selectInTree*/, bool /*force*/) {}

void CEnlargeDlg::BeginBlockMark(int /*cell*/) {}

void CEnlargeDlg::EndBlockMark(int /*cell*/) {}

void CEnlargeDlg::AssignSelectedMonitor() {}
