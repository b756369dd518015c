#include "Stellwarden/schedule/CConfigPeriodicalPage.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"Periodical Mail", 280, 200, {}};
} // namespace

CConfigPeriodicalPage::CConfigPeriodicalPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
}

CConfigPeriodicalPage::~CConfigPeriodicalPage() = default;
