/*
 * Takes the operator from the saved level and the password file to the level that DoModal returns.
 * DoModal loads the last level and the passwords, then either returns at once or fills the
 * controls and runs the dialog. OnOK moves the chosen level and the typed text into the members
 * that CheckPassword compares, and on a match saves the level and ends the dialog with it. These
 * steps share level_, so it must be read from the list before it is checked and saved.
 */
#include "Stellwarden/app/CAuthentificationDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/app/LogonStrings.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <algorithm>

namespace {

constexpr ControlTemplate kControls[] = {
    {ControlKind::DropDownList, CAuthentificationDlg::IDC_LEVEL, "", 10, 10, 120, 60},
    {ControlKind::PasswordEdit, CAuthentificationDlg::IDC_PASSWORD, "", 10, 30, 120, 14},
    {ControlKind::DefPushButton, ui::IDOK, "OK", 140, 10, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 140, 30, 50, 14},
};
constexpr DialogTemplate kTemplate{"Authentification", 200, 54, kControls};

} // namespace

CAuthentificationDlg::CAuthentificationDlg(CStellwardenApp& app, QWidget* parent) : QDialog(parent), app_(app) {
    BuildDialogControls(this, kTemplate);
    levelCombo_ = ui::FindControl<QComboBox>(this, IDC_LEVEL);
    passwordEdit_ = ui::FindControl<QLineEdit>(this, IDC_PASSWORD);
}

int CAuthentificationDlg::DoModal() {
    LoadAuthority();
    if (!LoadPasswords())
        return kAuthorityAdministrator;
    for (const int id : {kIdsAdministrator, kIdsNormalOperator, kIdsRestrictedOperator})
        levelCombo_->addItem(ui::LoadResQString(id));
    // The items stand in the order of the levels, so level 2 is index 1. The number from the ini
    // file may lie outside 1 to 3; index -1 then leaves the list without a selection.
    levelCombo_->setCurrentIndex(level_ >= 1 && level_ <= kPasswordCount ? level_ - 1 : -1);
    passwordEdit_->setFocus();
    return exec();
}

void CAuthentificationDlg::LoadAuthority() {
    level_ = ReadConfigInt(app_, kAuthorityKey, kAuthorityAdministrator);
}

bool CAuthentificationDlg::SaveAuthority() {
    return WriteConfigInt(app_, kAuthorityKey, level_);
}

bool CAuthentificationDlg::LoadPasswords() {
    passwords_ = {};
    passwordsKnown_ = ReadPasswordFile(PasswordFilePath(app_), passwords_) != PasswordFileState::Unreadable;
    const bool anySet = std::any_of(passwords_.begin(), passwords_.end(), [](const auto& p) { return !p.empty(); });
    if (anySet || !passwordsKnown_)
        return true;
    level_ = kAuthorityAdministrator;
    SaveAuthority();
    return false;
}

bool CAuthentificationDlg::CheckPassword() {
    // The range is tested before the index is used: with no item selected OnOK computes level -1 +
    // 1 = 0, which would reach in front of the array.
    if (!passwordsKnown_ || level_ < 1 || level_ > kPasswordCount)
        return false;
    return typedPassword_ == passwords_[static_cast<std::size_t>(level_ - 1)];
}

void CAuthentificationDlg::OnOK() {
    typedPassword_ = ui::ToStdString(passwordEdit_->text());
    level_ = levelCombo_->currentIndex() + 1;
    if (!passwordsKnown_) {
        // Not the operator's fault: name the file that could not be read.
        ui::MessageBox(ui::LoadResString(kIdsCannotReadPasswordFile) + "\n\n" + PasswordFilePath(app_),
                       ui::MB_OK | ui::MB_ICONERROR, this);
        return;
    }
    if (!CheckPassword()) {
        ui::MessageBox(kIdsWrongPassword, ui::MB_OK | ui::MB_ICONWARNING, this);
        return;
    }
    SaveAuthority();
    done(level_);
}

// QDialog's own accept would end with QDialog::Accepted, which is 1 and so reads as the
// Administrator level; the password check has to stand in its place.
void CAuthentificationDlg::accept() {
    OnOK();
}

void CAuthentificationDlg::reject() {
    done(kAuthorityNone);
}
