/*
 * Builds and runs the controls two schedule entry dialogs have in common, and moves a
 * ScheduleEntryTimes record into them and back out. A derived dialog passes its rows through
 * SharedRows to Build, fills the controls with ShowTimes, and on OK reads them with ReadTimes and
 * can test the input with CheckInputFamily. Build has to come first, since the other methods use
 * the controls, button groups and input list it sets up. The power-on/off choice drives both which
 * controls are enabled and which fields of the record are kept.
 */
#include "Stellwarden/schedule/CScheduleEntryDlg.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/schedule/ScheduleFamilies.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <algorithm>
#include <cstdio>

namespace {

// List index and minute convert through this step in both directions: minute 35 is index 7, and
// index 7 reads back as 35.
constexpr int kMinuteStep = 5;
constexpr int kHours = 24;
// 60 / 5 gives 12 entries, the same number the minute loop in Build adds; SelectTime uses it as
// its upper bound.
constexpr int kMinuteEntries = 60 / kMinuteStep;
// Passed to CModelCode to get the input list of the TV family; the main family's list is asked for
// with a null name instead.
constexpr char kTvModelName[] = "PELMAR";

// The ids whose enabling follows the power-on choice, and those that also need "Change Input".
constexpr int kOnAreaIds[] = {CScheduleEntryDlg::IDC_ON_GROUP,    CScheduleEntryDlg::IDC_ON_TIME_LABEL,
                              CScheduleEntryDlg::IDC_ON_HOUR,     CScheduleEntryDlg::IDC_ON_COLON,
                              CScheduleEntryDlg::IDC_ON_MINUTE,   CScheduleEntryDlg::IDC_INPUT_GROUP,
                              CScheduleEntryDlg::IDC_CHANGE_INPUT};
// The "Change Input" box itself belongs to the power-on ids above. If it were listed here,
// clearing it would disable it and it could not be ticked again.
constexpr int kInputAreaIds[] = {CScheduleEntryDlg::IDC_MODEL_LABEL, CScheduleEntryDlg::IDC_MAIN_FAMILY,
                                 CScheduleEntryDlg::IDC_TV_FAMILY, CScheduleEntryDlg::IDC_INPUT_LABEL,
                                 CScheduleEntryDlg::IDC_INPUT};
constexpr int kOffAreaIds[] = {CScheduleEntryDlg::IDC_OFF_GROUP, CScheduleEntryDlg::IDC_OFF_TIME_LABEL,
                               CScheduleEntryDlg::IDC_OFF_HOUR, CScheduleEntryDlg::IDC_OFF_COLON,
                               CScheduleEntryDlg::IDC_OFF_MINUTE};

// Pads to two digits, so 5 becomes "05". The 16-byte buffer has room for any 32-bit int with its
// sign and terminator.
QString TwoDigits(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return QString::fromLatin1(text);
}

} // namespace

CScheduleEntryDlg::CScheduleEntryDlg(int entryFamily, int monitorFamily, QWidget* parent)
    : QDialog(parent), entryFamily_(entryFamily), monitorFamily_(monitorFamily) {}

// Takes the dialog's own rows by value, appends the shared ones and returns the result for Build.
// Vertical positions are offsets from top; OK and Cancel end at top + 192, so the dialog height
// has to allow for that.
std::vector<ControlTemplate> CScheduleEntryDlg::SharedRows(std::vector<ControlTemplate> rows, int top,
                                                           bool withNeither) {
    using K = ControlKind;
    const int y = top;
    const std::vector<ControlTemplate> shared = {
        {K::RadioButton, IDC_BOTH, "Both power on and off.", 10, y, 130, 10},
        {K::RadioButton, IDC_ON_ONLY, "Power on only.", 10, y + 12, 130, 10},
        {K::RadioButton, IDC_OFF_ONLY, "Power off only.", 10, y + 24, 130, 10},
        {K::GroupBox, IDC_ON_GROUP, "Power on", 7, y + 52, 160, 118},
        {K::Label, IDC_ON_TIME_LABEL, "Time :", 14, y + 68, 24, 8},
        {K::DropDownList, IDC_ON_HOUR, "", 40, y + 66, 32, 100},
        {K::Label, IDC_ON_COLON, ":", 75, y + 68, 4, 8},
        {K::DropDownList, IDC_ON_MINUTE, "", 81, y + 66, 32, 100},
        {K::GroupBox, IDC_INPUT_GROUP, "", 14, y + 84, 146, 80},
        {K::CheckBox, IDC_CHANGE_INPUT, "Change Input", 20, y + 94, 80, 10},
        {K::Label, IDC_MODEL_LABEL, "Model :", 20, y + 112, 30, 8},
        {K::RadioButton, IDC_MAIN_FAMILY, "QVR-Series", 52, y + 111, 52, 10},
        {K::RadioButton, IDC_TV_FAMILY, "QXB-4471", 106, y + 111, 50, 10},
        {K::Label, IDC_INPUT_LABEL, "Input Mode :", 20, y + 130, 60, 8},
        {K::DropDownList, IDC_INPUT, "", 20, y + 142, 134, 120},
        {K::GroupBox, IDC_OFF_GROUP, "Power off", 172, y + 52, 101, 36},
        {K::Label, IDC_OFF_TIME_LABEL, "Time :", 178, y + 68, 22, 8},
        {K::DropDownList, IDC_OFF_HOUR, "", 200, y + 66, 32, 100},
        {K::Label, IDC_OFF_COLON, ":", 234, y + 68, 4, 8},
        {K::DropDownList, IDC_OFF_MINUTE, "", 239, y + 66, 32, 100},
        {K::DefPushButton, ui::IDOK, "OK", 167, y + 178, 50, 14},
        {K::PushButton, ui::IDCANCEL, "Cancel", 223, y + 178, 50, 14},
    };
    rows.insert(rows.end(), shared.begin(), shared.end());
    // The fourth choice fits the gap at top + 36, between "Power off only." at top + 24 and the
    // group boxes at top + 52. Its presence is also what later tells ShowTimes that an entry may
    // switch neither way.
    if (withNeither) {
        rows.push_back({K::RadioButton, IDC_NEITHER, "Neither power on nor off.", 10, y + 36, 130, 10});
    }
    return rows;
}

void CScheduleEntryDlg::Build(const char* caption, const std::vector<ControlTemplate>& rows, int cx, int cy) {
    BuildDialogControls(this, DialogTemplate{caption, cx, cy, rows});
    // Each set of radio buttons excludes only its own members.
    controlGroup_ = new QButtonGroup(this);
    for (const int id : {IDC_BOTH, IDC_ON_ONLY, IDC_OFF_ONLY, IDC_NEITHER}) {
        // The null test is needed for IDC_NEITHER, which exists only when SharedRows was called
        // with withNeither.
        if (auto* button = ui::FindControl<QAbstractButton>(this, id)) {
            controlGroup_->addButton(button, id);
            // clicked fires for the operator's clicks but not for setChecked, so code that sets a
            // choice has to call ApplyEnabling itself, as ShowTimes does.
            connect(button, &QAbstractButton::clicked, this, [this] { ApplyEnabling(); });
        }
    }
    familyGroup_ = new QButtonGroup(this);
    familyGroup_->addButton(ui::FindControl<QAbstractButton>(this, IDC_MAIN_FAMILY), IDC_MAIN_FAMILY);
    familyGroup_->addButton(ui::FindControl<QAbstractButton>(this, IDC_TV_FAMILY), IDC_TV_FAMILY);
    OnCommand(this, IDC_MAIN_FAMILY, [this] { OnFamilyRadio(false); });
    OnCommand(this, IDC_TV_FAMILY, [this] { OnFamilyRadio(true); });
    OnCommand(this, IDC_CHANGE_INPUT, [this] { ApplyEnabling(); });
    inputList_ = ui::FindControl<QComboBox>(this, IDC_INPUT);

    for (const int id : {IDC_ON_HOUR, IDC_OFF_HOUR}) {
        auto* combo = ui::FindControl<QComboBox>(this, id);
        // Entries are added from 0 upwards, so the list index is the hour. SelectTime and
        // ReadTimes rely on this and never parse the text.
        for (int hour = 0; hour < kHours; ++hour) {
            combo->addItem(TwoDigits(hour));
        }
    }
    for (const int id : {IDC_ON_MINUTE, IDC_OFF_MINUTE}) {
        auto* combo = ui::FindControl<QComboBox>(this, id);
        for (int minute = 0; minute < 60; minute += kMinuteStep) {
            combo->addItem(TwoDigits(minute));
        }
    }
}

// OnInitDialog runs here and not in the constructor, because a virtual call reaches the derived
// dialog only once that object is fully constructed.
int CScheduleEntryDlg::DoModal() {
    OnInitDialog();
    return exec() == QDialog::Accepted ? ui::IDOK : ui::IDCANCEL;
}

// When OnOK returns false the base accept is not called, so the dialog stays open with the
// operator's choices intact.
void CScheduleEntryDlg::accept() {
    if (OnOK()) {
        QDialog::accept();
    }
}

QWidget* CScheduleEntryDlg::Control(int id) const {
    return ui::FindControl<QWidget>(this, id);
}

bool CScheduleEntryDlg::IsChecked(int id) const {
    auto* button = ui::FindControl<QAbstractButton>(this, id);
    return button != nullptr && button->isChecked();
}

void CScheduleEntryDlg::SetChecked(int id, bool checked) {
    if (auto* button = ui::FindControl<QAbstractButton>(this, id)) {
        button->setChecked(checked);
    }
}

void CScheduleEntryDlg::SelectTime(int hourId, int minuteId, int hour, int minute) {
    // A stored time outside the lists shows their first entry.
    const bool valid = hour >= 0 && hour < kHours && minute >= 0 && minute / kMinuteStep < kMinuteEntries;
    ui::FindControl<QComboBox>(this, hourId)->setCurrentIndex(valid ? hour : 0);
    ui::FindControl<QComboBox>(this, minuteId)->setCurrentIndex(valid ? minute / kMinuteStep : 0);
}

void CScheduleEntryDlg::FillInputList(bool tvFamily) {
    inputList_->clear();
    const CModelCode model(tvFamily ? kTvModelName : nullptr, 0);
    // The first call, with a null pointer, returns only the number of codes and sizes the vector;
    // the second call fills it.
    std::vector<int> codes(static_cast<std::size_t>(model.GetInputList(nullptr)));
    model.GetInputList(codes.data());
    for (const int code : codes) {
        // The code travels as item data next to its label. ShowTimes, ShowsTvList and ReadTimes
        // work with that data, so the label can change freely.
        inputList_->addItem(ui::ToQString(ScheduleInputLabel(code)), code);
    }
}

// Tells the family of the list on show from its first code. A foreign code that ShowTimes appends
// goes to the end, so it does not disturb this test unless the list was empty.
bool CScheduleEntryDlg::ShowsTvList() const {
    return inputList_->count() > 0 && IsPelmarInputCode(inputList_->itemData(0).toInt());
}

void CScheduleEntryDlg::OnFamilyRadio(bool tvFamily) {
    // Clicking the radio button that is already chosen must not refill the list, since that would
    // throw away the selected input and any appended code.
    if (ShowsTvList() == tvFamily) {
        return;
    }
    FillInputList(tvFamily);
    inputList_->setCurrentIndex(0);
}

void CScheduleEntryDlg::ShowTimes(const ScheduleEntryTimes& times) {
    SelectTime(IDC_ON_HOUR, IDC_ON_MINUTE, times.onHour, times.onMinute);
    SelectTime(IDC_OFF_HOUR, IDC_OFF_MINUTE, times.offHour, times.offMinute);

    // Input 0 means no input change. It clears the check box and falls back to the main family
    // with its first input preselected.
    const bool tvFamily = times.input != 0 && IsPelmarInputCode(times.input);
    SetChecked(IDC_CHANGE_INPUT, times.input != 0);
    SetChecked(tvFamily ? IDC_TV_FAMILY : IDC_MAIN_FAMILY, true);
    FillInputList(tvFamily);
    if (times.input != 0 && inputList_->findData(times.input) < 0) {
        // A code the family's list does not offer is shown as it stands, so that OK keeps it unless the operator
        // chooses another.
        inputList_->addItem(ui::ToQString(ScheduleInputLabel(times.input)), times.input);
    }
    inputList_->setCurrentIndex(times.input != 0 ? inputList_->findData(times.input) : 0);

    int control = IDC_BOTH;
    if (times.onEnabled && !times.offEnabled) {
        control = IDC_ON_ONLY;
    } else if (!times.onEnabled && (times.offEnabled || controlGroup_->button(IDC_NEITHER) == nullptr)) {
        control = IDC_OFF_ONLY;
    } else if (!times.onEnabled) {
        control = IDC_NEITHER;
    }
    SetChecked(control, true);
    ApplyEnabling();
}

void CScheduleEntryDlg::ApplyEnabling() {
    const int control = controlGroup_->checkedId();
    const bool on = control == IDC_BOTH || control == IDC_ON_ONLY;
    const bool off = control == IDC_BOTH || control == IDC_OFF_ONLY;
    for (const int id : kOnAreaIds) {
        Control(id)->setEnabled(on);
    }
    // Two conditions must hold: with "Power off only." chosen the input controls stay disabled
    // even while "Change Input" is still ticked.
    const bool input = on && IsChecked(IDC_CHANGE_INPUT);
    for (const int id : kInputAreaIds) {
        Control(id)->setEnabled(input);
    }
    for (const int id : kOffAreaIds) {
        Control(id)->setEnabled(off);
    }
    // Runs last, so a derived dialog can override what the shared rules have just set.
    ApplyOwnEnabling();
}

void CScheduleEntryDlg::ReadTimes(ScheduleEntryTimes* times) const {
    const int control = controlGroup_->checkedId();
    // The flags are tested by exclusion, so a group with no checked button (id -1) reads as both
    // on and off.
    times->onEnabled = control == IDC_OFF_ONLY || control == IDC_NEITHER ? 0 : 1;
    times->offEnabled = control == IDC_ON_ONLY || control == IDC_NEITHER ? 0 : 1;
    // An empty selection has index -1; max turns it into 0 so that no negative hour or minute is
    // stored.
    auto index = [this](int id) { return std::max(0, ui::FindControl<QComboBox>(this, id)->currentIndex()); };
    // The times of a switch that is not made are stored as 0, whatever its disabled lists still
    // show.
    times->onHour = times->onEnabled ? index(IDC_ON_HOUR) : 0;
    times->onMinute = times->onEnabled ? index(IDC_ON_MINUTE) * kMinuteStep : 0;
    times->offHour = times->offEnabled ? index(IDC_OFF_HOUR) : 0;
    times->offMinute = times->offEnabled ? index(IDC_OFF_MINUTE) * kMinuteStep : 0;
    times->input = 0;
    // Disabling a check box does not untick it, so onEnabled has to be tested as well; otherwise
    // an off-only entry could carry an input code.
    if (times->onEnabled && IsChecked(IDC_CHANGE_INPUT) && inputList_->currentIndex() >= 0) {
        times->input = inputList_->currentData().toInt();
    }
}

bool CScheduleEntryDlg::CheckInputFamily(int input) {
    // The result is 0 when the input fits both the other entries and the monitors; otherwise it is
    // the id of the message to show.
    const int refusal = CheckEntryInputFamily(input, entryFamily_, monitorFamily_);
    if (refusal == 0) {
        return true;
    }
    ui::MessageBox(refusal, ui::MB_OK, this);
    return false;
}
