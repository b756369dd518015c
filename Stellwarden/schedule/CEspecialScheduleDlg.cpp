/*
 * Edits one selected-days entry of a schedule, either a single date or a span of dates, above the
 * times and input part that the base dialog supplies. The constructor builds the rows and three
 * date pickers, OnInitDialog turns record_ into control states, and OnOK reads the controls back
 * into record_. A single date has no flag of its own: it is a record whose from and to dates are
 * equal. SetRecord therefore has to come before OnInitDialog runs, and GetRecord gives the edited
 * entry after OK.
 */
#include "Stellwarden/schedule/CEspecialScheduleDlg.h"

#include "ui/control_id.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDateEdit>

namespace {

constexpr int kDatesHeight = 40;
constexpr int kDatePickerWidth = 72;
constexpr int kDatePickerHeight = 13;
constexpr int kFirstPickerYear = 1900;

std::vector<ControlTemplate> Rows() {
    using K = ControlKind;
    std::vector<ControlTemplate> rows = {
        {K::RadioButton, CEspecialScheduleDlg::IDC_DAY, "Day", 10, 9, 34, 10},
        {K::RadioButton, CEspecialScheduleDlg::IDC_TERM, "Term", 10, 25, 34, 10},
        {K::Label, CEspecialScheduleDlg::IDC_FROM_LABEL, "From", 46, 26, 20, 8},
        {K::Label, CEspecialScheduleDlg::IDC_TO_LABEL, "to", 144, 26, 10, 8},
    };
    return CScheduleEntryDlg::SharedRows(std::move(rows), kDatesHeight + 4, true);
}

void GetDate(const QDateEdit* picker, int* year, int* month, int* day) {
    const QDate date = picker->date();
    *year = date.year();
    *month = date.month();
    *day = date.day();
}

} // namespace

CEspecialScheduleDlg::CEspecialScheduleDlg(int entryFamily, int monitorFamily, QWidget* parent)
    : CScheduleEntryDlg(entryFamily, monitorFamily, parent) {
    // The height contains the same kDatesHeight + 4 that Rows passes to SharedRows, here 40 + 4 +
    // 198 = 242, so the two must change together.
    Build("Selected Days Schedule", Rows(), 280, kDatesHeight + 4 + 198);
    dayDate_ = MakeDatePicker(IDC_DAY_DATE, 68, 7);
    fromDate_ = MakeDatePicker(IDC_FROM_DATE, 68, 23);
    toDate_ = MakeDatePicker(IDC_TO_DATE, 156, 23);
    // The group makes Day and Term exclude each other, whatever other radio buttons share this
    // parent.
    auto* dayOrTerm = new QButtonGroup(this);
    dayOrTerm->addButton(ui::FindControl<QAbstractButton>(this, IDC_DAY), IDC_DAY);
    dayOrTerm->addButton(ui::FindControl<QAbstractButton>(this, IDC_TERM), IDC_TERM);
    OnCommand(this, IDC_DAY, [this] { ApplyEnabling(); });
    OnCommand(this, IDC_TERM, [this] { ApplyEnabling(); });
    connect(fromDate_, &QDateEdit::dateChanged, this, &CEspecialScheduleDlg::OnFromChanged);
    connect(toDate_, &QDateEdit::dateChanged, this, &CEspecialScheduleDlg::OnToChanged);
}

QDateEdit* CEspecialScheduleDlg::MakeDatePicker(int id, int x, int y) {
    auto* picker = new QDateEdit(QDate::currentDate(), this);
    picker->setCalendarPopup(true);
    picker->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    picker->setMinimumDate(QDate(kFirstPickerYear, 1, 1));
    picker->setGeometry(DialogUnitsToPixels(this, x, y, kDatePickerWidth, kDatePickerHeight));
    // The id lets ApplyOwnEnabling reach the picker through Control(id), just like a control of
    // the template.
    ui::SetControlId(picker, id);
    return picker;
}

void CEspecialScheduleDlg::ShowDate(QDateEdit* picker, int year, int month, int day) {
    const QDate date(year, month, day);
    // 2023/02/30 passes the range tests but is no valid QDate; the picker then keeps the date it
    // had.
    if (year >= kFirstPickerYear && month >= 1 && month <= 12 && day >= 1 && day <= 31 && date.isValid()) {
        picker->setDate(date);
    }
}

void CEspecialScheduleDlg::OnInitDialog() {
    const ST_SCHEDULE_ESPECIAL& r = record_;
    // A new record has all dates 0, so it also counts as a single day, and the picker stays on
    // today.
    if (r.fromYear == r.toYear && r.fromMonth == r.toMonth && r.fromDay == r.toDay) {
        SetChecked(IDC_DAY, true);
        if (r.fromYear != 0 && r.fromMonth != 0 && r.fromDay != 0) {
            ShowDate(dayDate_, r.fromYear, r.fromMonth, r.fromDay);
        }
    } else {
        SetChecked(IDC_TERM, true);
        // The to date first, so that the from date's rule does not move it.
        if (r.toYear != 0 && r.toMonth != 0 && r.toDay != 0) {
            // Unblocked, OnToChanged would compare with a from picker that still shows today and
            // pull it back to an earlier to date.
            const QSignalBlocker block(toDate_);
            ShowDate(toDate_, r.toYear, r.toMonth, r.toDay);
        }
        if (r.fromYear != 0 && r.fromMonth != 0 && r.fromDay != 0) {
            const QSignalBlocker block(fromDate_);
            ShowDate(fromDate_, r.fromYear, r.fromMonth, r.fromDay);
        }
    }
    ShowTimes({r.onEnabled, r.onHour, r.onMinute, r.offEnabled, r.offHour, r.offMinute, r.input});
}

void CEspecialScheduleDlg::ApplyOwnEnabling() {
    const bool day = IsChecked(IDC_DAY);
    dayDate_->setEnabled(day);
    for (const int id : {IDC_FROM_LABEL, IDC_FROM_DATE, IDC_TO_LABEL, IDC_TO_DATE}) {
        Control(id)->setEnabled(!day);
    }
}

// Keeps from <= to by moving the other end: from 05/10 with to 05/08 gives to 05/10. The setDate
// call fires OnToChanged, which finds both dates equal and stops there.
void CEspecialScheduleDlg::OnFromChanged(const QDate& from) {
    if (from > toDate_->date()) {
        toDate_->setDate(from);
    }
}

void CEspecialScheduleDlg::OnToChanged(const QDate& to) {
    if (to < fromDate_->date()) {
        fromDate_->setDate(to);
    }
}

bool CEspecialScheduleDlg::OnOK() {
    ScheduleEntryTimes times;
    ReadTimes(&times);
    // Only the times and the input are set here; the six date fields stay 0 until GetDate fills
    // them below.
    ST_SCHEDULE_ESPECIAL record{times.onEnabled, times.onHour,    times.onMinute, times.offEnabled,
                                times.offHour,   times.offMinute, times.input};
    // A single day is written to both ends, which is how OnInitDialog recognises it next time.
    if (IsChecked(IDC_DAY)) {
        GetDate(dayDate_, &record.fromYear, &record.fromMonth, &record.fromDay);
        GetDate(dayDate_, &record.toYear, &record.toMonth, &record.toDay);
    } else {
        GetDate(fromDate_, &record.fromYear, &record.fromMonth, &record.fromDay);
        GetDate(toDate_, &record.toYear, &record.toMonth, &record.toDay);
    }
    record_ = record;
    return CheckInputFamily(record_.input);
}
