/*
 * Shows the mail addresses as a report list and edits them in addresses_, where row n of the list
 * is element n of the vector. OnInitDialog sets path_ and loads the vector before any handler
 * needs them. Adding, editing and deleting change the vector first and then go through
 * AddressesChanged, which redraws the list and writes the whole file. The test mail works on the
 * selected entry alone and changes neither the vector nor the file.
 */
#include "Stellwarden/schedule/CConfigMailPage.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/WaitCursor.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/schedule/CMailAddressDlg.h"
#include "Stellwarden/schedule/ConfigPageStrings.h"
#include "Stellwarden/schedule/ReportList.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "platform/mail_transport.h"
#include "platform/paths.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <array>

namespace {

using K = ControlKind;
using Page = CConfigMailPage;

// The list is not in this table: the constructor creates it at 14, 20 with a size of 252 by 144,
// so it ends at 164, just above the buttons at 170.
const std::array kControls = {
    ControlTemplate{K::GroupBox, kNoControlId, "Mail Address", 7, 7, 266, 186},
    ControlTemplate{K::PushButton, Page::IDC_SEND_TEST_MAIL, "Send test mail", 14, 170, 70, 14},
    ControlTemplate{K::PushButton, Page::IDC_ADD, "Add...", 122, 170, 46, 14},
    ControlTemplate{K::PushButton, Page::IDC_EDIT, "Edit...", 172, 170, 46, 14},
    ControlTemplate{K::PushButton, Page::IDC_DELETE, "Delete", 222, 170, 46, 14},
};
constexpr DialogTemplate kTemplate{"Mail Address", 280, 200, kControls};

// These indexes must follow the order of kColumns; the address is column 0, which FillList writes
// as a plain number.
constexpr int kColumnPeriodical = 1;
constexpr int kColumnError = 2;
const ReportColumn kColumns[] = {
    {IDS_COLUMN_MAIL_ADDRESS, -1, Qt::AlignLeft},
    {IDS_COLUMN_PERIODICAL, 80, Qt::AlignHCenter},
    {IDS_COLUMN_ERROR, 80, Qt::AlignHCenter},
};

// Gives the "on" text when the flags share a bit with the mask, else the "off" text, so other bits
// in flags do not matter.
std::string FlagText(int flags, int bit) {
    return ui::LoadResString((flags & bit) != 0 ? IDS_SCHEDULE_DAY_ON : IDS_SCHEDULE_DAY_OFF);
}

// The places the mail program was looked for, as the box names them.
std::string SendmailPlaces() {
    std::string places;
    for (const std::string& path : platform::SendmailCandidates()) {
        // The line break goes before every path but the first, so "a" and "b" give "a\r\nb" with
        // nothing trailing; without candidates the text stays empty.
        places += (places.empty() ? "" : "\r\n") + path;
    }
    return places;
}

// The box that tells how the test mail went; a mail program that is missing, cannot be run or start, or hangs is
// named.
std::string MailResultText(const platform::MailResult& result) {
    switch (result.status) {
    case platform::MailStatus::Sent:
        return ui::LoadResString(IDS_TEST_MAIL_SENT);
    case platform::MailStatus::NoTransport:
        return ui::FormatResString(IDS_MAIL_PROGRAM_MISSING, {SendmailPlaces()});
    case platform::MailStatus::NotRunnable:
        return ui::FormatResString(IDS_MAIL_PROGRAM_NOT_RUNNABLE, {result.program, result.reason});
    case platform::MailStatus::NotStarted:
        return ui::FormatResString(IDS_MAIL_PROGRAM_BROKEN, {result.program});
    case platform::MailStatus::TimedOut:
        return ui::FormatResString(IDS_MAIL_PROGRAM_TIMED_OUT, {result.program});
    case platform::MailStatus::Failed:
        return ui::FormatResString(IDS_SEND_MAIL_ERROR, {result.code});
    // Refused leaves the switch and shares the last return with any value that has no case: the
    // general error text, with -1 in place of result.code.
    case platform::MailStatus::Refused:
        break;
    }
    return ui::FormatResString(IDS_SEND_MAIL_ERROR, {-1});
}

} // namespace

// Only builds the controls and connects them; the file is not read before OnInitDialog.
CConfigMailPage::CConfigMailPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
    list_ = CreateReportList(this, IDC_LIST, 14, 20, 252, 144);
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    OnCommand(this, IDC_SEND_TEST_MAIL, [this] { OnSendTestMail(); });
    OnCommand(this, IDC_ADD, [this] { OnAdd(); });
    OnCommand(this, IDC_EDIT, [this] { OnEdit(); });
    OnCommand(this, IDC_DELETE, [this] { OnDelete(); });
}

CConfigMailPage::~CConfigMailPage() = default;

void CConfigMailPage::OnInitDialog() {
    SetReportColumns(list_, kColumns);
    // The path is kept because SaveAddresses later writes to the same file that is loaded here.
    path_ = platform::PathAppend(PanelTreeApp().GetDataFolder(), kMailAddressFileName);
    addresses_ = LoadMailAddressFile(path_);
    FillList(-1);
}

void CConfigMailPage::FillList(int selectedRow) {
    // With the list's signals blocked, clearing and selecting rows does not run UpdateButtons on a
    // half-filled list. That is why UpdateButtons is called by hand at the end.
    const QSignalBlocker block(list_);
    list_->clearSelection();
    list_->setRowCount(static_cast<int>(addresses_.size()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const MailAddressEntry& entry = addresses_[static_cast<std::size_t>(row)];
        SetReportCell(list_, row, 0, entry.address, Qt::AlignLeft);
        SetReportCell(list_, row, kColumnPeriodical, FlagText(entry.flags, kMailFlagPeriodical), Qt::AlignHCenter);
        SetReportCell(list_, row, kColumnError, FlagText(entry.flags, kMailFlagError), Qt::AlignHCenter);
    }
    // A row of -1, or one past the end, leaves nothing selected.
    if (selectedRow >= 0 && selectedRow < list_->rowCount()) {
        list_->selectRow(selectedRow);
    }
    UpdateButtons();
}

void CConfigMailPage::UpdateButtons() {
    const bool selected = SelectedReportRow(list_) >= 0;
    // These three act on the selected row, so they are off without one. Add needs no row and is
    // left alone.
    for (const int id : {IDC_EDIT, IDC_DELETE, IDC_SEND_TEST_MAIL}) {
        ui::FindControlWidget(this, id)->setEnabled(selected);
    }
}

void CConfigMailPage::AddressesChanged(int selectedRow) {
    // The list is redrawn before the file is written, so a change is visible even when the save
    // fails; SaveAddresses shows the error itself, and its result is not needed here.
    FillList(selectedRow);
    SaveAddresses();
}

bool CConfigMailPage::SaveAddresses() {
    if (SaveMailAddressFile(path_, addresses_)) {
        return true;
    }
    ui::MessageBox(IDS_CANNOT_CREATE_MAIL_ADDRESS, ui::MB_OK | ui::MB_ICONERROR, this);
    return false;
}

void CConfigMailPage::OnAdd() {
    CMailAddressDlg dialog("", 0, this);
    if (dialog.DoModal() != ui::IDOK) {
        return;
    }
    // The new entry goes to the end of the list and is not selected, so the buttons that need a
    // row are off afterwards.
    addresses_.push_back({dialog.GetAddress(), static_cast<int>(dialog.GetFlags())});
    AddressesChanged(-1);
}

void CConfigMailPage::OnEdit() {
    const int row = SelectedReportRow(list_);
    if (row < 0) {
        return;
    }
    // The reference points into addresses_ and is written through after the dialog closes, so
    // nothing may add or remove entries while the dialog is open.
    MailAddressEntry& entry = addresses_[static_cast<std::size_t>(row)];
    CMailAddressDlg dialog(entry.address.c_str(), static_cast<unsigned>(entry.flags), this);
    if (dialog.DoModal() != ui::IDOK) {
        return;
    }
    entry = {dialog.GetAddress(), static_cast<int>(dialog.GetFlags())};
    AddressesChanged(row);
}

void CConfigMailPage::OnDelete() {
    const int row = SelectedReportRow(list_);
    if (row < 0) {
        return;
    }
    addresses_.erase(addresses_.begin() + row);
    // No neighbouring row is selected, so a second deletion needs a new choice by the operator.
    AddressesChanged(-1);
}

void CConfigMailPage::OnSendTestMail() {
    const int row = SelectedReportRow(list_);
    if (row < 0) {
        return;
    }
    // The entry's flags play no part: a test mail can go to an address that has neither the
    // periodical nor the error flag.
    const std::string address = addresses_[static_cast<std::size_t>(row)].address;
    // A line of the file edited by hand may hold what the address dialog refuses: it is never mailed to.
    if (!CMailAddressDlg::IsAddressAccepted(address, this)) {
        return;
    }
    if (ui::MessageBox(ui::FormatResString(IDS_SEND_TEST_MAIL, {address}), ui::MB_OKCANCEL | ui::MB_ICONQUESTION,
                       this) != ui::IDOK) {
        return;
    }
    const platform::MailMessage message{address, ui::LoadResString(IDS_TEST_MAIL_SUBJECT),
                                        ui::LoadResString(IDS_TEST_MAIL_TEXT)};
    // The wait cursor object lives only inside the lambda, so it is gone before the result box
    // opens. SendMail is called directly from this handler, which goes on only when it returns;
    // kMailTimeoutMs gives it 60 seconds.
    const platform::MailResult result = [&message] {
        WaitCursor wait;
        return platform::SendMail(message, kMailTimeoutMs);
    }();
    ui::MessageBox(MailResultText(result), ui::MB_OK, this);
}
