/*
 * Lets the operator pick the weekdays and the quarter hour for one mail time, working on a private
 * copy of the record. The constructor takes the copy and builds the controls, DoModal loads it
 * into them, and accept writes the choices back before closing. Cancel leaves the copy as it was.
 * Callers read the result through the getters after DoModal returns.
 */
#include "Stellwarden/schedule/CSendMailScheduleDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QCheckBox>
#include <QComboBox>
#include <cstdio>
#include <vector>

namespace {

using K = ControlKind;
using Dlg = CSendMailScheduleDlg;

constexpr int kHours = 24;
// Minute and list index convert by this step, so the list holds 00, 15, 30 and 45.
constexpr int kMinuteStep = 15;
// The order has to match kDayIds and the mask bits, as one day index is used for all three.
constexpr const char* kDayNames[kWeekdayCount] = {"Sun.", "Mon.", "Tue.", "Wed.", "Thu.", "Fri.", "Sat."};

std::vector<ControlTemplate> Rows() {
    std::vector<ControlTemplate> rows = {{K::GroupBox, kNoControlId, "Day", 7, 4, 280, 46}};
    for (int day = 0; day < kWeekdayCount; ++day) {
        // Each box is 36 wide on a pitch of 38, so Saturday starts at 14 + 6 * 38 = 242 and ends
        // at 278, inside the group box that ends at 287.
        rows.push_back({K::CheckBox, Dlg::kDayIds[day], kDayNames[day], 14 + day * 38, 16, 36, 10});
    }
    const std::vector<ControlTemplate> rest = {
        {K::PushButton, Dlg::IDC_SELECT_ALL, "Select All", 14, 30, 56, 14},
        {K::PushButton, Dlg::IDC_SELECT_NONE, "Select None", 74, 30, 56, 14},
        {K::GroupBox, kNoControlId, "Time", 7, 54, 280, 30},
        {K::DropDownList, Dlg::IDC_HOUR, "", 14, 66, 32, 100},
        {K::Label, 1315, ":", 49, 68, 4, 8},
        {K::DropDownList, Dlg::IDC_MINUTE, "", 55, 66, 32, 100},
        {K::DefPushButton, ui::IDOK, "OK", 181, 92, 50, 14},
        {K::PushButton, ui::IDCANCEL, "Cancel", 237, 92, 50, 14},
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

QString TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return QString::fromLatin1(text);
}

} // namespace

CSendMailScheduleDlg::CSendMailScheduleDlg(const ST_MAIL_SCHEDULE* entry, QWidget* parent) : QDialog(parent) {
    if (entry != nullptr) {
        entry_ = *entry;
    }
    const std::vector<ControlTemplate> rows = Rows();
    BuildDialogControls(this, DialogTemplate{"Set Send Day and Time", 294, 113, rows});
    OnCommand(this, IDC_SELECT_ALL, [this] { SetAllDays(true); });
    OnCommand(this, IDC_SELECT_NONE, [this] { SetAllDays(false); });
}

// Call it once per object: OnInitDialog appends to the hour and minute lists, so a second run
// would list the entries twice.
int CSendMailScheduleDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

// Changes only the check boxes; the record follows when OK is pressed.
void CSendMailScheduleDlg::SetAllDays(bool checked) {
    for (const int id : kDayIds) {
        ui::FindControl<QCheckBox>(this, id)->setChecked(checked);
    }
}

void CSendMailScheduleDlg::OnInitDialog() {
    auto* hours = ui::FindControl<QComboBox>(this, IDC_HOUR);
    for (int hour = 0; hour < kHours; ++hour) {
        hours->addItem(TwoDigits(hour));
    }
    // A stored value outside a list selects nothing there (and OK then takes 0).
    hours->setCurrentIndex(entry_.hour >= 0 && entry_.hour < kHours ? entry_.hour : -1);
    auto* minutes = ui::FindControl<QComboBox>(this, IDC_MINUTE);
    for (int minute = 0; minute < 60; minute += kMinuteStep) {
        minutes->addItem(TwoDigits(minute));
    }
    // Integer division rounds down to the quarter: 50 gives index 3, shows 45 and is stored as 45
    // on OK. 60 gives 4, which is past the list.
    const int quarter = entry_.minute / kMinuteStep;
    minutes->setCurrentIndex(quarter >= 0 && quarter < minutes->count() ? quarter : -1);
    // Bit 0 is Sunday, so a mask of 10 (2 + 8) ticks Monday and Wednesday.
    for (int day = 0; day < kWeekdayCount; ++day) {
        ui::FindControl<QCheckBox>(this, kDayIds[day])->setChecked((entry_.weekdays & (1 << day)) != 0);
    }
}

void CSendMailScheduleDlg::accept() {
    int weekdays = 0;
    for (int day = 0; day < kWeekdayCount; ++day) {
        // Rebuilds the mask from nothing, so a cleared day loses its bit; no day ticked gives 0.
        weekdays |= ui::FindControl<QCheckBox>(this, kDayIds[day])->isChecked() ? 1 << day : 0;
    }
    const int hour = ui::FindControl<QComboBox>(this, IDC_HOUR)->currentIndex();
    const int quarter = ui::FindControl<QComboBox>(this, IDC_MINUTE)->currentIndex();
    // The braces fill the record by position: hour, minute, weekdays. Index 3 in the minute list
    // becomes 45. This comes before the dialog closes so that the getters already hold the new
    // values when DoModal returns.
    entry_ = {hour < 0 ? 0 : hour, quarter < 0 ? 0 : quarter * kMinuteStep, weekdays};
    QDialog::accept();
}
