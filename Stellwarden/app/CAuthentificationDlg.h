#pragma once
// The log-on dialog that the main window runs before anything else: the operator chooses an authority level and
// types its password. Without any password set there is no question and the operator is Administrator.

#include "Stellwarden/app/PasswordFile.h"

#include <QDialog>
#include <string>

class CStellwardenApp;
class QComboBox;
class QLineEdit;

class CAuthentificationDlg : public QDialog {
public:
    static constexpr int IDD = 152;
    static constexpr int IDC_LEVEL = 1044;    // drop-down list of the three levels
    static constexpr int IDC_PASSWORD = 1284; // password edit

    // The log-on of app: its data folder holds HLVCtrl.ini and the password file.
    explicit CAuthentificationDlg(CStellwardenApp& app, QWidget* parent = nullptr);

    // Runs the log-on: the level 1 to 3, or 0 when the operator cancelled. Returns 1 at once, without showing
    // the dialog, when no password is set.
    int DoModal();

    // Level = HLVCtrl.ini [Config] Authority (the last level that logged on), default 1.
    void LoadAuthority();
    // Writes the level as [Config] Authority; false when the file cannot be written (the old one stays).
    bool SaveAuthority();
    // Reads the three passwords. When none is set, the level becomes 1 and is saved, and the result is false:
    // no log-on is needed. A password file that exists but cannot be read sets no password either, yet asks
    // (and then no password matches).
    bool LoadPasswords();
    // True when the typed password equals, byte for byte, the stored password of the level (1 to 3).
    bool CheckPassword();

    int Level() const { return level_; }

    // OK (and Enter) checks the password; Cancel, Esc and the close box end with 0.
    void accept() override;
    void reject() override;

private:
    void OnOK();

    CStellwardenApp& app_;
    int level_ = 1;
    std::string typedPassword_;
    Passwords passwords_;
    bool passwordsKnown_ = true;
    QComboBox* levelCombo_;
    QLineEdit* passwordEdit_;
};
