#include "Stellwarden/schedule/CConfigMailPage.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"Mail Address", 280, 200, {}};
} // namespace

CConfigMailPage::CConfigMailPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
}

CConfigMailPage::~CConfigMailPage() = default;
