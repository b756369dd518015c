/*
 * Edits one weekly entry of a schedule: seven day check boxes above the shared times and input
 * part. OnInitDialog spreads the weekday mask of record_ over the boxes, and OnOK gathers them
 * into a new mask, refusing an empty one. The position of a box in kDayIds is its bit number, so
 * kDayIds and kDayNames must keep the same order.
 */
#include "Stellwarden/schedule/CEveryScheduleDlg.h"

#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "ui/prompt.h"

namespace {

constexpr const char* kDayNames[kWeekdayCount] = {"Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat."};
constexpr int kDaysHeight = 40;

std::vector<ControlTemplate> Rows() {
    std::vector<ControlTemplate> rows;
    for (int day = 0; day < kWeekdayCount; ++day) {
        // Boxes start 38 units apart and are 36 wide, so the seventh runs from 238 to 274 and
        // still fits the width of 280.
        rows.push_back(
            {ControlKind::CheckBox, CEveryScheduleDlg::kDayIds[day], kDayNames[day], 10 + day * 38, 8, 36, 10});
    }
    rows.push_back({ControlKind::PushButton, CEveryScheduleDlg::IDC_SELECT_ALL, "Select All", 10, 22, 56, 14});
    rows.push_back({ControlKind::PushButton, CEveryScheduleDlg::IDC_SELECT_NONE, "Select None", 70, 22, 56, 14});
    return CScheduleEntryDlg::SharedRows(std::move(rows), kDaysHeight + 4, false);
}

} // namespace

CEveryScheduleDlg::CEveryScheduleDlg(int entryFamily, int monitorFamily, QWidget* parent)
    : CScheduleEntryDlg(entryFamily, monitorFamily, parent) {
    Build("Every Week Schedule", Rows(), 280, kDaysHeight + 4 + 198);
    OnCommand(this, IDC_SELECT_ALL, [this] { SetAllDays(true); });
    OnCommand(this, IDC_SELECT_NONE, [this] { SetAllDays(false); });
}

void CEveryScheduleDlg::SetAllDays(bool checked) {
    for (const int id : kDayIds) {
        SetChecked(id, checked);
    }
}

void CEveryScheduleDlg::OnInitDialog() {
    for (int day = 0; day < kWeekdayCount; ++day) {
        // A mask of 65 (1 + 64) ticks the first and the last box, Sunday and Saturday.
        SetChecked(kDayIds[day], (record_.weekdays & (1 << day)) != 0);
    }
    ShowTimes({record_.onEnabled, record_.onHour, record_.onMinute, record_.offEnabled, record_.offHour,
               record_.offMinute, record_.input});
}

bool CEveryScheduleDlg::OnOK() {
    int weekdays = 0;
    for (int day = 0; day < kWeekdayCount; ++day) {
        weekdays |= IsChecked(kDayIds[day]) ? 1 << day : 0;
    }
    // Select None or clearing each box leads here; record_ is untouched so far, so the refused
    // input changes nothing.
    if (weekdays == 0) {
        ui::MessageBox(IDS_SELECT_SCHEDULE_DAYS, ui::MB_OK | ui::MB_ICONERROR, this);
        return false;
    }
    ScheduleEntryTimes times;
    ReadTimes(&times);
    record_ = {times.onEnabled, times.onHour,    times.onMinute, times.offEnabled,
               times.offHour,   times.offMinute, times.input,    weekdays};
    return CheckInputFamily(record_.input);
}
