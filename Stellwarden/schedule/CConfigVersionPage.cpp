/*
 * Builds a page of three labels and fills the middle one with the program's version when the page
 * is initialised.
 */
#include "Stellwarden/schedule/CConfigVersionPage.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/kit/ModuleFileVersion.h"
#include "ui/control_id.h"
#include "ui/text.h"

#include <QLabel>
#include <array>

namespace {

const std::array kControls = {
    ControlTemplate{ControlKind::Label, kNoControlId, "(Zellan) Quennet", 40, 20, 220, 10},
    ControlTemplate{ControlKind::Label, CConfigVersionPage::IDC_VERSION, "", 40, 34, 220, 10},
    ControlTemplate{ControlKind::Label, kNoControlId, "Monitor setting and calibration tool", 40, 48, 220, 10},
};
constexpr DialogTemplate kTemplate{"Version", 280, 200, kControls};

} // namespace

CConfigVersionPage::CConfigVersionPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
}

CConfigVersionPage::~CConfigVersionPage() = default;

void CConfigVersionPage::OnInitDialog() {
    std::string version = "???";
    GetModuleFileVersion(version);
    ui::FindControl<QLabel>(this, IDC_VERSION)->setText(ui::ToQString("Ver. " + version));
}
