/*
 * Asks for one line of text and hands it back through GetName after OK. The mode chooses the texts
 * shown and how strict the check is. DoModal prepares the controls and runs the dialog; accept
 * reads the field, lets IsNameAccepted judge it and only then stores it in name_.
 */
#include "Stellwarden/schedule/CEnterNameDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "platform/file_text.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>
#include <QLineEdit>
#include <array>

namespace {

const std::array kControls = {
    ControlTemplate{ControlKind::Label, CEnterNameDlg::IDC_NAME_LABEL, "Name :", 7, 9, 60, 8},
    ControlTemplate{ControlKind::Edit, CEnterNameDlg::IDC_NAME, "", 7, 20, 186, 12},
    ControlTemplate{ControlKind::DefPushButton, ui::IDOK, "OK", 87, 40, 50, 14},
    ControlTemplate{ControlKind::PushButton, ui::IDCANCEL, "Cancel", 143, 40, 50, 14},
};
constexpr DialogTemplate kTemplate{"Enter Name", 200, 61, kControls};

} // namespace

CEnterNameDlg::CEnterNameDlg(int mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    BuildDialogControls(this, kTemplate);
}

int CEnterNameDlg::DoModal() {
    // Runs on every call, so the field starts with the name from SetName or, on a second run, with
    // the last one accepted.
    OnInitDialog();
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

void CEnterNameDlg::OnInitDialog() {
    // Other modes keep the caption and label of the template.
    if (mode_ == kModeScheduleName) {
        setWindowTitle(ui::LoadResQString(IDS_NEW_SCHEDULE_CAPTION));
        ui::FindControl<QLabel>(this, IDC_NAME_LABEL)->setText(ui::LoadResQString(IDS_SCHEDULE_NAME_LABEL));
    }
    ui::FindControl<QLineEdit>(this, IDC_NAME)->setText(ui::ToQString(name_));
}

bool CEnterNameDlg::IsNameAccepted(const std::string& name) {
    if (name.empty()) {
        // In other modes an empty name is refused without a message.
        if (mode_ == kModeScheduleName) {
            ui::MessageBox(IDS_ENTER_SCHEDULE_NAME, ui::MB_OK, this);
        }
        return false;
    }
    // The schedule list keeps "number,name" lines, which the companion server reads: a comma or a line break
    // would split the name, and no other control character belongs in a file line or a name shown.
    if (mode_ == kModeScheduleName && (name.find(',') != std::string::npos || platform::HasControlCharacter(name))) {
        ui::MessageBox(IDS_SCHEDULE_NAME_SEPARATOR, ui::MB_OK, this);
        return false;
    }
    return true;
}

void CEnterNameDlg::accept() {
    const std::string name = ui::ToStdString(ui::FindControl<QLineEdit>(this, IDC_NAME)->text());
    // Returning without the base call keeps the dialog open for a correction, with name_
    // unchanged.
    if (!IsNameAccepted(name)) {
        return;
    }
    name_ = name;
    QDialog::accept();
}
