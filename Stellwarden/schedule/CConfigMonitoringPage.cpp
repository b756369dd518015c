#include "Stellwarden/schedule/CConfigMonitoringPage.h"

#include "Stellwarden/shell/DialogControlTable.h"

namespace {
constexpr DialogTemplate kTemplate{"Monitoring", 280, 200, {}};
} // namespace

CConfigMonitoringPage::CConfigMonitoringPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
}

CConfigMonitoringPage::~CConfigMonitoringPage() = default;
