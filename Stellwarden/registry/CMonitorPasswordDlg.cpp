#include "Stellwarden/registry/CMonitorPasswordDlg.h"

#include "Stellwarden/shell/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/text.h"

#include <QLineEdit>

namespace {

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, "User name :", 8, 10, 50, 10},
    {ControlKind::Edit, CMonitorPasswordDlg::IDC_USER_NAME, "", 60, 8, 80, 14},
    {ControlKind::Label, kNoControlId, "Password :", 8, 30, 50, 10},
    {ControlKind::PasswordEdit, CMonitorPasswordDlg::IDC_PASSWORD, "", 60, 28, 80, 14},
    {ControlKind::PushButton, CMonitorPasswordDlg::IDC_CLEAR, "Clear", 8, 52, 44, 14},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 56, 52, 44, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 104, 52, 44, 14},
};
constexpr DialogTemplate kTemplate{"Register Monitor's Password", 156, 74, kControls};

} // namespace

CMonitorPasswordDlg::CMonitorPasswordDlg(const char* userName, const char* password, QWidget* parent)
    : QDialog(parent), userName_(userName ? userName : ""), password_(password ? password : "") {
    BuildDialogControls(this, kTemplate);
    userEdit_ = ui::FindControl<QLineEdit>(this, IDC_USER_NAME);
    passwordEdit_ = ui::FindControl<QLineEdit>(this, IDC_PASSWORD);
    // Longer texts cannot be typed; a longer stored text is cut when it is shown.
    userEdit_->setMaxLength(kMaxLength);
    passwordEdit_->setMaxLength(kMaxLength);
    userEdit_->setText(ui::ToQString(userName_));
    passwordEdit_->setText(ui::ToQString(password_));
    OnCommand(this, IDC_CLEAR, [this] {
        userEdit_->clear();
        passwordEdit_->clear();
    });
}

int CMonitorPasswordDlg::DoModal() {
    return exec();
}

void CMonitorPasswordDlg::accept() {
    userName_ = ui::ToStdString(userEdit_->text());
    password_ = ui::ToStdString(passwordEdit_->text());
    done(ui::IDOK);
}

void CMonitorPasswordDlg::reject() {
    done(ui::IDCANCEL);
}
