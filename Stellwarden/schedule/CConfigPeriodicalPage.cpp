/*
 * Shows the mail times as a table with one row for each entry and a column for each weekday, and
 * edits them through schedule_, which holds the entries and does the loading and saving. Row n is
 * entry n, so the handlers use the selected row directly as an index. Adding, editing and deleting
 * change schedule_ in memory and then call ScheduleChanged, which saves and decides whether the
 * list is read again from the file or only redrawn. The data folder has to be set before the first
 * load.
 */
#include "Stellwarden/schedule/CConfigPeriodicalPage.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/schedule/CSendMailScheduleDlg.h"
#include "Stellwarden/schedule/ConfigPageStrings.h"
#include "Stellwarden/schedule/ReportList.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <array>
#include <cstdio>

namespace {

using K = ControlKind;
using Page = CConfigPeriodicalPage;

const std::array kControls = {
    ControlTemplate{K::GroupBox, kNoControlId, "Time to send mail", 7, 7, 266, 186},
    ControlTemplate{K::PushButton, Page::IDC_ADD, "Add...", 122, 170, 46, 14},
    ControlTemplate{K::PushButton, Page::IDC_EDIT, "Edit...", 172, 170, 46, 14},
    ControlTemplate{K::PushButton, Page::IDC_DELETE, "Delete", 222, 170, 46, 14},
};
constexpr DialogTemplate kTemplate{"Periodical Mail", 280, 200, kControls};

// The weekday headings rely on seven consecutive string ids starting with IDS_SCHEDULE_COLUMN_SUN.
// Their order must match the bits of the weekdays mask, as ShowList puts bit n in column n + 1.
const ReportColumn kColumns[] = {
    {IDS_COLUMN_TIME, -1, Qt::AlignLeft},
    {IDS_SCHEDULE_COLUMN_SUN, 40, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 1, 40, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 2, 40, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 3, 40, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 4, 40, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 5, 40, Qt::AlignHCenter},
    {IDS_SCHEDULE_COLUMN_SUN + 6, 40, Qt::AlignHCenter},
};

// Pads both parts to two digits, so 7 and 5 give "07:05". The buffer has room for any two int
// values: the longest text takes 24 bytes with its end mark.
std::string TimeText(int hour, int minute) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

} // namespace

CConfigPeriodicalPage::CConfigPeriodicalPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
    list_ = CreateReportList(this, IDC_LIST, 14, 20, 252, 144);
    connect(list_, &QTableWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    OnCommand(this, IDC_ADD, [this] { OnAdd(); });
    OnCommand(this, IDC_EDIT, [this] { OnEdit(); });
    OnCommand(this, IDC_DELETE, [this] { OnDelete(); });
}

CConfigPeriodicalPage::~CConfigPeriodicalPage() = default;

void CConfigPeriodicalPage::OnInitDialog() {
    SetReportColumns(list_, kColumns);
    // Must come before ReloadList, which loads the schedule from this folder.
    schedule_.SetDataFolder(PanelTreeApp().GetDataFolder());
    ReloadList();
}

void CConfigPeriodicalPage::ReloadList() {
    schedule_.LoadMailSchedule();
    ShowList();
}

void CConfigPeriodicalPage::ShowList() {
    // Keeps the selection signal from running UpdateButtons while rows are being replaced; the
    // call at the end does it once instead.
    const QSignalBlocker block(list_);
    list_->clearSelection();
    list_->setRowCount(schedule_.GetCount());
    // Both texts are loaded once here because the loops below use one of them for each day of each
    // row.
    const std::string dayOn = ui::LoadResString(IDS_SCHEDULE_DAY_ON);
    const std::string dayOff = ui::LoadResString(IDS_SCHEDULE_DAY_OFF);
    for (int row = 0; row < schedule_.GetCount(); ++row) {
        const ST_MAIL_SCHEDULE& entry = schedule_.Entries()[static_cast<std::size_t>(row)];
        SetReportCell(list_, row, 0, TimeText(entry.hour, entry.minute), Qt::AlignLeft);
        for (int day = 0; day < kWeekdayCount; ++day) {
            // Bit 0 is the first weekday column. A mask of 34, which is 2 + 32, has bits 1 and 5
            // set and shows the "on" text in columns 2 and 6.
            SetReportCell(list_, row, 1 + day, (entry.weekdays & (1 << day)) != 0 ? dayOn : dayOff, Qt::AlignHCenter);
        }
    }
    UpdateButtons();
}

void CConfigPeriodicalPage::UpdateButtons() {
    const bool selected = SelectedReportRow(list_) >= 0;
    // Editing and deleting need a selected row; Add stays enabled.
    ui::FindControlWidget(this, IDC_EDIT)->setEnabled(selected);
    ui::FindControlWidget(this, IDC_DELETE)->setEnabled(selected);
}

void CConfigPeriodicalPage::ScheduleChanged() {
    // The order matters: the file is written before the server hears of it, and the list is then
    // read back, so that it shows what was stored.
    if (schedule_.SaveMailSchedule()) {
        PostServerNotice(WM_SVR_SCHEDULES_CHANGED);
        ReloadList();
        return;
    }
    // The failure has been reported and the file keeps its old entries; the server is not told, and the list
    // keeps the operator's change, which the next save writes with the rest.
    ShowList();
}

void CConfigPeriodicalPage::OnAdd() {
    CSendMailScheduleDlg dialog(nullptr, this);
    // The values are taken over only after OK; a cancelled dialog leaves the schedule and the file
    // alone.
    if (dialog.DoModal() == ui::IDOK) {
        schedule_.AddEntry(dialog.GetWeekdays(), dialog.GetHour(), dialog.GetMinute());
        ScheduleChanged();
    }
}

void CConfigPeriodicalPage::OnEdit() {
    const int row = SelectedReportRow(list_);
    // The row must also lie within the entries held, since it is used as an index without a
    // further check.
    if (row < 0 || row >= schedule_.GetCount()) {
        return;
    }
    // The dialog is given a pointer to the entry inside schedule_, so the schedule must not change
    // before DoModal has returned.
    CSendMailScheduleDlg dialog(&schedule_.Entries()[static_cast<std::size_t>(row)], this);
    if (dialog.DoModal() == ui::IDOK) {
        schedule_.ReplaceEntry(row, dialog.GetWeekdays(), dialog.GetHour(), dialog.GetMinute());
        ScheduleChanged();
    }
}

void CConfigPeriodicalPage::OnDelete() {
    const int row = SelectedReportRow(list_);
    if (row >= 0 && row < schedule_.GetCount()) {
        // The entry goes without a confirmation, and ScheduleChanged saves right away.
        schedule_.RemoveEntry(row);
        ScheduleChanged();
    }
}
