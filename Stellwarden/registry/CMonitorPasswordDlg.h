// CMonitorPasswordDlg: "Register Monitor's Password", the LAN log-in of one monitor. The password is typed into a
// password edit only; it is never shown in the clear.
#pragma once

#include "TOLVEX/TOLVEX.h"

#include <QDialog>
#include <string>

class QLineEdit;

class CMonitorPasswordDlg : public QDialog {
public:
    static constexpr int IDD = 163;
    static constexpr int IDC_USER_NAME = 1020;
    static constexpr int IDC_PASSWORD = 1021;
    static constexpr int IDC_CLEAR = 3;
    // The longest user name and password the monitor record keeps, in bytes (its text fields less the terminator):
    // an edit takes no more, so that what is stored is exactly what was typed.
    static constexpr int kMaxUserNameBytes = static_cast<int>(sizeof(TOLVEX_PANEL_DATA::userName)) - 1;
    static constexpr int kMaxPasswordBytes = static_cast<int>(sizeof(TOLVEX_PANEL_DATA::password)) - 1;

    CMonitorPasswordDlg(const char* userName, const char* password, QWidget* parent = nullptr);

    int DoModal();
    // After OK: the texts entered.
    const std::string& UserName() const { return userName_; }
    const std::string& Password() const { return password_; }

    void accept() override;
    void reject() override;

private:
    std::string userName_;
    std::string password_;
    QLineEdit* userEdit_;
    QLineEdit* passwordEdit_;
};
