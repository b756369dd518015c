#pragma once
// "Mail Destination" (template 166): one mail address and whether the companion server sends it the periodical
// mail (flag bit 0) and the error mail (flag bit 1).

#include <QDialog>
#include <string>

class CMailAddressDlg : public QDialog {
public:
    static constexpr int IDD = 166;
    static constexpr int IDC_ADDRESS = 1458;
    static constexpr int IDC_PERIODICAL = 1454;
    static constexpr int IDC_ERROR = 1455;

    CMailAddressDlg(const char* address, unsigned flags, QWidget* parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();
    // OK keeps the dialog open until the address is accepted.
    void accept() override;

    // True when address can be stored and mailed to; otherwise shows why not (string 274, or the refusal of a comma
    // or a control character) and gives false.
    static bool IsAddressAccepted(const std::string& address, QWidget* owner);

    const std::string& GetAddress() const { return address_; }
    unsigned GetFlags() const { return (periodical_ ? 1u : 0u) | (error_ ? 1u : 0u) << 1; }

private:
    void OnInitDialog();

    std::string address_;
    bool periodical_;
    bool error_;
};
