#pragma once
// The "Mail Address" page of the configuration sheet (template 150): the addresses the companion server sends its
// periodical and error mails to, kept in EMailAddress.csv and saved at once on every change, and a test mail to
// the selected address.

#include "Stellwarden/kit/PropertyPage.h"
#include "Stellwarden/schedule/MailAddressFile.h"

#include <cstdint>
#include <string>
#include <vector>

class QTableWidget;

class CConfigMailPage : public PropertyPage {
public:
    static constexpr int IDD = 150;
    static constexpr int IDC_LIST = 1065;
    static constexpr int IDC_SEND_TEST_MAIL = 1293;
    static constexpr int IDC_ADD = 1289;
    static constexpr int IDC_EDIT = 1290;
    static constexpr int IDC_DELETE = 1291;
    // How long the test mail waits for the mail system before it gives up.
    static constexpr std::uint32_t kMailTimeoutMs = 60000;

    CConfigMailPage();
    ~CConfigMailPage() override;

    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnSendTestMail();
    // Rewrites EMailAddress.csv from the list; string 206 when it cannot be written (the list keeps the change).
    bool SaveAddresses();

    const std::vector<MailAddressEntry>& Addresses() const { return addresses_; }

protected:
    void OnInitDialog() override;

private:
    void FillList(int selectedRow);
    void UpdateButtons();
    // After an edit: buttons and file.
    void AddressesChanged(int selectedRow);

    QTableWidget* list_;
    std::string path_;
    std::vector<MailAddressEntry> addresses_;
};
