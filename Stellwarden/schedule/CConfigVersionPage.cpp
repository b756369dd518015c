#include "Stellwarden/schedule/CConfigVersionPage.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"Version", 280, 200, {}};
} // namespace

CConfigVersionPage::CConfigVersionPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
}

CConfigVersionPage::~CConfigVersionPage() = default;
