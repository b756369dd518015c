/*
 * Edits the passwords and the authority settings in memory and writes them when the dialog ends.
 * OnInitDialog loads the members from the two files, and the button handlers change just these
 * members, mostly through a dialog of their own. Both accept and reject go through OnClose, which
 * calls SavePasswords before done, so leaving by Esc keeps the changes as well.
 */
#include "Stellwarden/app/CSecurityDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/app/CCustomizeAuthorityDlg.h"
#include "Stellwarden/app/CSetPasswordDlg.h"
#include "Stellwarden/app/LogonStrings.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <QCheckBox>

namespace {

using Dlg = CSecurityDlg;

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, kNoControlId, nullptr, 10, 10, 90, 10, kIdsAdministrator},
    {ControlKind::PushButton, Dlg::IDC_SET_ADMINISTRATOR, "Set Password...", 104, 8, 80, 14},
    {ControlKind::Label, kNoControlId, nullptr, 10, 28, 90, 10, kIdsNormalOperator},
    {ControlKind::PushButton, Dlg::IDC_SET_NORMAL_OPERATOR, "Set Password...", 104, 26, 80, 14},
    {ControlKind::Label, kNoControlId, nullptr, 10, 46, 90, 10, kIdsRestrictedOperator},
    {ControlKind::PushButton, Dlg::IDC_SET_RESTRICTED_OPERATOR, "Set Password...", 104, 44, 80, 14},
    {ControlKind::PushButton, Dlg::IDC_CUSTOMIZE_AUTHORITY, "Customize Authority...", 104, 66, 80, 14},
    {ControlKind::CheckBox, Dlg::IDC_INPUT_MODE_AVAILABLE, "Can select Input Mode", 10, 88, 150, 10},
    {ControlKind::PushButton, Dlg::IDC_CLEAR_PASSWORDS, "Clear Passwords...", 10, 108, 80, 14},
    {ControlKind::DefPushButton, ui::IDOK, "Close", 134, 108, 50, 14},
};
constexpr DialogTemplate kTemplate{"Password Setting", 194, 130, kControls};

// The set buttons in the order of the levels.
constexpr int kSetButtons[kPasswordCount] = {Dlg::IDC_SET_ADMINISTRATOR, Dlg::IDC_SET_NORMAL_OPERATOR,
                                             Dlg::IDC_SET_RESTRICTED_OPERATOR};

} // namespace

CSecurityDlg::CSecurityDlg(CStellwardenApp& app, QWidget* parent) : QDialog(parent), app_(app) {
    BuildDialogControls(this, kTemplate);
    inputModeBox_ = ui::FindControl<QCheckBox>(this, IDC_INPUT_MODE_AVAILABLE);
    // The level is captured by value, since the loop variable is gone when a button is clicked.
    // Level 1 belongs to kSetButtons[0].
    for (int level = 1; level <= kPasswordCount; ++level)
        OnCommand(this, kSetButtons[level - 1], [this, level] { OnSetPassword(level); });
    OnCommand(this, IDC_CUSTOMIZE_AUTHORITY, [this] { OnCustomizeAuthority(); });
    OnCommand(this, IDC_CLEAR_PASSWORDS, [this] { OnClearPasswords(); });
}

int CSecurityDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CSecurityDlg::OnInitDialog() {
    LoadPasswords();
    LoadAuthoritySettings();
    inputModeBox_->setChecked(inputModeAvailable_ != 0);
}

void CSecurityDlg::LoadPasswords() {
    ReadPasswordFile(PasswordFilePath(app_), passwords_);
}

void CSecurityDlg::LoadAuthoritySettings() {
    // The cast keeps the low 16 bits of the number in the file: 65537 becomes 1, and -1 becomes
    // 65535.
    customize_ = static_cast<std::uint16_t>(ReadConfigInt(app_, kCustomizeKey, customize_));
    inputModeAvailable_ = ReadConfigInt(app_, kInputModeAvailableKey, inputModeAvailable_);
}

bool CSecurityDlg::SaveAuthoritySettings() {
    // Both writes are done before their results are joined; writing them directly around && would
    // skip the second key when the first one failed.
    const bool customizeSaved = WriteConfigInt(app_, kCustomizeKey, customize_);
    const bool inputModeSaved = WriteConfigInt(app_, kInputModeAvailableKey, inputModeAvailable_);
    return customizeSaved && inputModeSaved;
}

void CSecurityDlg::SavePasswords() {
    // No handler follows the check box, so its state has to be taken over here, before the
    // settings are written.
    inputModeAvailable_ = inputModeBox_->isChecked() ? 1 : 0;
    const bool settingsSaved = SaveAuthoritySettings();
    if (!settingsSaved)
        ui::MessageBox(ui::FormatResString(kIdsCannotSaveSettings, {ConfigIniPath(app_)}), ui::MB_OK | ui::MB_ICONERROR,
                       this);
    // The passwords are written even when the settings were not; the two files fail independently,
    // each with its own message.
    const bool passwordsSaved = WritePasswordFile(PasswordFilePath(app_), passwords_);
    if (!passwordsSaved)
        ui::MessageBox(kIdsCannotOpenPasswordFile, ui::MB_OK | ui::MB_ICONERROR, this);
    // The server reads the files: it is told only when one of them holds something new.
    if (settingsSaved || passwordsSaved)
        PostServerNotice(WM_SVR_SETTINGS_CHANGED);
}

void CSecurityDlg::OnSetPassword(int level) {
    // A reference into the array, so the assignment after OK changes the stored entry: level 3 is
    // element 2. The dialog works on its own copy of the text, and a cancel changes nothing here.
    std::string& password = passwords_[static_cast<std::size_t>(level - 1)];
    CSetPasswordDlg dialog(password.c_str(), this);
    if (dialog.DoModal() == ui::IDOK)
        password = dialog.GetNewPassword();
}

void CSecurityDlg::OnCustomizeAuthority() {
    CCustomizeAuthorityDlg dialog(app_.Settings(), this);
    // The mask comes from customize_ and not from the application's settings, so a choice made
    // earlier in this same dialog is shown when the button is pressed again.
    dialog.SetMask(customize_);
    if (dialog.DoModal() == ui::IDOK)
        customize_ = dialog.GetMask();
}

void CSecurityDlg::OnClearPasswords() {
    // This empties the passwords in memory; the file follows when the dialog closes. Once it holds
    // none, the next log-on asks no question and gives the Administrator level.
    if (ui::MessageBox(kIdsClearPasswords, ui::MB_OKCANCEL | ui::MB_ICONQUESTION, this) == ui::IDOK)
        passwords_ = {};
}

void CSecurityDlg::OnClose(int result) {
    // Saving comes before done, while the dialog is still open as the parent of the message boxes
    // that a failed write shows.
    SavePasswords();
    done(result);
}

void CSecurityDlg::accept() {
    OnClose(ui::IDOK);
}

void CSecurityDlg::reject() {
    OnClose(ui::IDCANCEL);
}
