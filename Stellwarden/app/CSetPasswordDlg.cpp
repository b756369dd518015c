/*
 * Takes a password typed twice and ends with IDOK only when both entries agree. The constructor
 * puts the current password into both fields, so OK without typing gives the old one back. OnOK
 * copies the fields into the members before it compares them; after a mismatch and a cancel
 * GetNewPassword therefore holds the rejected text, and callers must look at it only after IDOK.
 */
#include "Stellwarden/app/CSetPasswordDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/app/LogonStrings.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/text.h"

#include <QLineEdit>

namespace {

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "New Password :", 8, 10, 80, 10},
    {ControlKind::PasswordEdit, CSetPasswordDlg::IDC_NEW_PASSWORD, "", 90, 8, 100, 14},
    {ControlKind::Label, kNoControlId, "Retype New Password :", 8, 30, 80, 10},
    {ControlKind::PasswordEdit, CSetPasswordDlg::IDC_RETYPE_PASSWORD, "", 90, 28, 100, 14},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 86, 50, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 140, 50, 50, 14},
};
constexpr DialogTemplate kTemplate{"Set Password", 198, 72, kControls};

} // namespace

// A null pointer counts as an empty password. retypedPassword_ is copied from newPassword_, which
// works because newPassword_ is declared first in the class.
CSetPasswordDlg::CSetPasswordDlg(const char* currentPassword, QWidget* parent)
    : QDialog(parent), newPassword_(currentPassword ? currentPassword : ""), retypedPassword_(newPassword_) {
    BuildDialogControls(this, kTemplate);
    newEdit_ = ui::FindControl<QLineEdit>(this, IDC_NEW_PASSWORD);
    retypeEdit_ = ui::FindControl<QLineEdit>(this, IDC_RETYPE_PASSWORD);
    newEdit_->setText(ui::ToQString(newPassword_));
    retypeEdit_->setText(ui::ToQString(retypedPassword_));
}

int CSetPasswordDlg::DoModal() {
    newEdit_->setFocus();
    // With the whole text selected, the first key typed replaces the old password instead of
    // adding to it.
    newEdit_->selectAll();
    return exec();
}

void CSetPasswordDlg::OnOK() {
    newPassword_ = ui::ToStdString(newEdit_->text());
    retypedPassword_ = ui::ToStdString(retypeEdit_->text());
    if (newPassword_ != retypedPassword_) {
        ui::MessageBox(kIdsPasswordsDiffer, ui::MB_OK | ui::MB_ICONWARNING, this);
        newEdit_->setFocus();
        return;
    }
    done(ui::IDOK);
}

void CSetPasswordDlg::accept() {
    OnOK();
}

void CSetPasswordDlg::reject() {
    done(ui::IDCANCEL);
}
