/*
 * Asks for one mail address and for the two kinds of mail it is to receive. The constructor takes
 * the values into members, DoModal copies them into the controls, and accept copies them back once
 * the address has passed IsAddressAccepted. The getters read the members, not the controls, so
 * after Cancel they still give the earlier values.
 */
#include "Stellwarden/schedule/CMailAddressDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/schedule/ConfigPageStrings.h"
#include "Stellwarden/schedule/MailAddressFile.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QLineEdit>
#include <array>

namespace {

using K = ControlKind;
using Dlg = CMailAddressDlg;

const std::array kControls = {
    ControlTemplate{K::Label, kNoControlId, "Mail Address :", 7, 9, 60, 8},
    ControlTemplate{K::Edit, Dlg::IDC_ADDRESS, "", 7, 20, 226, 12},
    ControlTemplate{K::CheckBox, Dlg::IDC_PERIODICAL, "Send Periodical Mail", 7, 40, 110, 10},
    ControlTemplate{K::CheckBox, Dlg::IDC_ERROR, "Send Error Mail", 7, 54, 110, 10},
    ControlTemplate{K::DefPushButton, ui::IDOK, "OK", 127, 72, 50, 14},
    ControlTemplate{K::PushButton, ui::IDCANCEL, "Cancel", 183, 72, 50, 14},
};
constexpr DialogTemplate kTemplate{"Mail Destination", 240, 93, kControls};

} // namespace

// A null address becomes an empty string, since std::string must not be built from a null pointer.
// Flags of 2 give periodical_ false and error_ true; higher bits are dropped and do not come back
// from GetFlags.
CMailAddressDlg::CMailAddressDlg(const char* address, unsigned flags, QWidget* parent)
    : QDialog(parent), address_(address != nullptr ? address : ""), periodical_((flags & 1u) != 0),
      error_((flags & 2u) != 0) {
    BuildDialogControls(this, kTemplate);
}

int CMailAddressDlg::DoModal() {
    // Filling the controls on each call discards what a cancelled earlier run left in them.
    OnInitDialog();
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

void CMailAddressDlg::OnInitDialog() {
    ui::FindControl<QLineEdit>(this, IDC_ADDRESS)->setText(ui::ToQString(address_));
    ui::FindControl<QCheckBox>(this, IDC_PERIODICAL)->setChecked(periodical_);
    ui::FindControl<QCheckBox>(this, IDC_ERROR)->setChecked(error_);
}

// Static, so an address can be checked without this dialog; owner is only the parent of the
// message box.
bool CMailAddressDlg::IsAddressAccepted(const std::string& address, QWidget* owner) {
    switch (CheckMailAddress(address)) {
    case MailAddressCheck::Malformed:
        ui::MessageBox(IDS_INVALID_MAIL_ADDRESS, ui::MB_OK, owner);
        return false;
    case MailAddressCheck::BadCharacter:
        ui::MessageBox(IDS_MAIL_ADDRESS_CHARACTER, ui::MB_OK, owner);
        return false;
    case MailAddressCheck::Valid:
        break;
    }
    return true;
}

void CMailAddressDlg::accept() {
    const std::string address = ui::ToStdString(ui::FindControl<QLineEdit>(this, IDC_ADDRESS)->text());
    if (!IsAddressAccepted(address, this)) {
        // Returning without QDialog::accept keeps exec running, with the user's text still in the
        // field and no member changed.
        return;
    }
    address_ = address;
    periodical_ = ui::FindControl<QCheckBox>(this, IDC_PERIODICAL)->isChecked();
    error_ = ui::FindControl<QCheckBox>(this, IDC_ERROR)->isChecked();
    QDialog::accept();
}
