#pragma once
// Set Password: the operator types a level's new password twice; after OK the new password is the result.

#include <QDialog>
#include <string>

class QLineEdit;

class CSetPasswordDlg : public QDialog {
public:
    static constexpr int IDD = 147;
    static constexpr int IDC_NEW_PASSWORD = 1284;    // "New Password :"
    static constexpr int IDC_RETYPE_PASSWORD = 1021; // "Retype New Password :"

    // Both fields start with the current password.
    CSetPasswordDlg(const char* currentPassword, QWidget* parent);

    // IDOK with the new password, or IDCANCEL.
    int DoModal();
    const std::string& GetNewPassword() const { return newPassword_; }

    // OK (and Enter) needs both fields equal; Cancel, Esc and the close box end with IDCANCEL.
    void accept() override;
    void reject() override;

private:
    void OnOK();

    std::string newPassword_;
    std::string retypedPassword_;
    QLineEdit* newEdit_;
    QLineEdit* retypeEdit_;
};
