/*
 * Edits a user name and password in two line edits and hands them back as UTF-8 strings. The
 * constructor builds and fills the controls, the validators limit what can be typed, and accept
 * copies the edits back to the members. Until then the members keep the texts passed in, so Cancel
 * leaves them as they were.
 */
#include "Stellwarden/registry/CMonitorPasswordDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/text.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Refuses typing or pasting that would make the text longer in UTF-8 than the record can keep.
class Utf8LengthValidator : public QValidator {
public:
    Utf8LengthValidator(int maxBytes, QObject* parent) : QValidator(parent), maxBytes_(maxBytes) {}
    // The limit is in bytes, not characters: with a limit of 3, "abc" fits but two accented
    // letters of two bytes each do not. Returning Invalid rather than Intermediate makes the line
    // edit refuse the change at once.
    State validate(QString& input, int& /*pos*/) const override {
        return input.toUtf8().size() <= maxBytes_ ? Acceptable : Invalid;
    }

private:
    int maxBytes_;
};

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

// A null text counts as empty, since a std::string must not be built from a null pointer.
CMonitorPasswordDlg::CMonitorPasswordDlg(const char* userName, const char* password, QWidget* parent)
    : QDialog(parent), userName_(userName ? userName : ""), password_(password ? password : "") {
    BuildDialogControls(this, kTemplate);
    userEdit_ = ui::FindControl<QLineEdit>(this, IDC_USER_NAME);
    passwordEdit_ = ui::FindControl<QLineEdit>(this, IDC_PASSWORD);
    // Longer texts cannot be entered; a stored text always fits, as it comes from the record.
    userEdit_->setValidator(new Utf8LengthValidator(kMaxUserNameBytes, userEdit_));
    passwordEdit_->setValidator(new Utf8LengthValidator(kMaxPasswordBytes, passwordEdit_));
    userEdit_->setText(ui::ToQString(userName_));
    passwordEdit_->setText(ui::ToQString(password_));
    // Clears the edits alone; the stored texts change when OK is pressed, so Clear followed by
    // Cancel loses nothing.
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
