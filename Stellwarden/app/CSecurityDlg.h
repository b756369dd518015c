#pragma once
// Password Setting: the Administrator sets the three passwords, the Customize mask and whether a Restricted
// Operator may change the input mode. Closing the dialog writes HLVCtrl.ini and the password file and tells the
// companion server of what was written; the running program keeps its level and mask until the next start.

#include "Stellwarden/app/PasswordFile.h"

#include <QDialog>
#include <cstdint>

class CStellwardenApp;
class QCheckBox;

class CSecurityDlg : public QDialog {
public:
    static constexpr int IDD = 146;
    static constexpr int IDC_SET_ADMINISTRATOR = 1280;       // "Set Password..."
    static constexpr int IDC_SET_NORMAL_OPERATOR = 1281;     // "Set Password..."
    static constexpr int IDC_SET_RESTRICTED_OPERATOR = 1282; // "Set Password..."
    static constexpr int IDC_CUSTOMIZE_AUTHORITY = 1283;     // "Customize Authority..."
    static constexpr int IDC_INPUT_MODE_AVAILABLE = 1279;    // "Can select Input Mode"
    static constexpr int IDC_CLEAR_PASSWORDS = 1071;         // "Clear Passwords..."

    // The password settings of app: its data folder holds HLVCtrl.ini and the password file.
    explicit CSecurityDlg(CStellwardenApp& app, QWidget* parent = nullptr);

    // Runs the dialog; its result is not used.
    int DoModal();

    // Each of the three passwords from the line the password file has for it.
    void LoadPasswords();
    // [Config] Customize (kept in 16 bits) and InputModeAvailable, each with the current value as default.
    void LoadAuthoritySettings();
    // Writes [Config] Customize and InputModeAvailable as "%d"; false when HLVCtrl.ini cannot be written.
    bool SaveAuthoritySettings();
    // Takes the check box's state, writes HLVCtrl.ini (string 62610 naming it when it cannot be written) and then
    // the password file (string 160 when it cannot be written; the old file stays), and posts
    // WM_SVR_SETTINGS_CHANGED to the companion server when at least one of them was written.
    void SavePasswords();

    const Passwords& GetPasswords() const { return passwords_; }
    std::uint16_t GetCustomize() const { return customize_; }
    int GetInputModeAvailable() const { return inputModeAvailable_; }

    // Close, Esc and the close box all save and end the dialog.
    void accept() override;
    void reject() override;

private:
    void OnInitDialog();
    void OnSetPassword(int level);
    void OnCustomizeAuthority();
    void OnClearPasswords();
    void OnClose(int result);

    CStellwardenApp& app_;
    Passwords passwords_;
    std::uint16_t customize_ = 0;
    int inputModeAvailable_ = 0;
    QCheckBox* inputModeBox_;
};
