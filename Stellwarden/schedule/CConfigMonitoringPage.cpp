/*
 * Loads four integer settings from the ini file, shows them in check boxes and a combo, and writes
 * them back in OnApply. The check boxes are read only when applying, while interval_ follows the
 * combo as soon as the operator picks an entry. The combo's entries and IntervalEntry share one
 * fixed order, which OnInitDialog builds and the constructor's handler reads back as minutes. A
 * change by the operator marks the page as modified.
 */
#include "Stellwarden/schedule/CConfigMonitoringPage.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/schedule/ConfigPageStrings.h"
#include "platform/profile.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <array>

namespace {

using K = ControlKind;
using Page = CConfigMonitoringPage;

const std::array kControls = {
    ControlTemplate{K::GroupBox, kNoControlId, "Periodical monitoring", 7, 7, 266, 50},
    ControlTemplate{K::CheckBox, Page::IDC_MONITORING, "Enable &periodical monitoring", 14, 20, 200, 10},
    ControlTemplate{K::Label, Page::IDC_INTERVAL_LABEL, "Monitoring &Interval :", 24, 38, 80, 8},
    ControlTemplate{K::DropDownList, Page::IDC_INTERVAL, "", 106, 36, 80, 120},
    ControlTemplate{K::GroupBox, kNoControlId, "When detect errors while periodical monitoring or scheduling", 7, 62,
                    266, 32},
    ControlTemplate{K::CheckBox, Page::IDC_MESSAGE_BOX, "Show Message &Box", 14, 76, 200, 10},
    ControlTemplate{K::GroupBox, Page::IDC_LOG_ATTACH_GROUP, "Sending error mail", 7, 99, 266, 32},
    ControlTemplate{K::CheckBox, Page::IDC_LOG_ATTACH, "&Attach log file if detect hardware error.", 14, 113, 240, 10},
};
constexpr DialogTemplate kTemplate{"Monitoring", 280, 200, kControls};

constexpr char kCheckSection[] = "Check";
constexpr int kMinutesPerHour = 60;
// With the two minute entries the combo holds 26 entries; the last, index 25, is 24 hours or 1440
// minutes.
constexpr int kHourEntries = 24;
// Entries 0 and 1 are 15 and 30 minutes; entry n from 2 on is n - 1 hours.
constexpr int kFirstHourEntry = 2;

bool IsChecked(const QWidget* page, int id) {
    return ui::FindControl<QCheckBox>(page, id)->isChecked();
}

} // namespace

CConfigMonitoringPage::CConfigMonitoringPage() : PropertyPage(IDD) {
    BuildDialogControls(this, kTemplate);
    intervalCombo_ = ui::FindControl<QComboBox>(this, IDC_INTERVAL);
    // The label's mnemonic moves to the combo, as a static text before a control does.
    ui::FindControl<QLabel>(this, IDC_INTERVAL_LABEL)->setBuddy(intervalCombo_);
    // Error mails are not sent with a log: the choice and its group stay hidden.
    ui::FindControlWidget(this, IDC_LOG_ATTACH)->hide();
    ui::FindControlWidget(this, IDC_LOG_ATTACH_GROUP)->hide();

    OnCommand(this, IDC_MONITORING, [this] {
        // The interval follows the box at once, before anything is applied.
        EnableInterval();
        SetModified(true);
    });
    OnCommand(this, IDC_MESSAGE_BOX, [this] { SetModified(true); });
    OnCommand(this, IDC_LOG_ATTACH, [this] { SetModified(true); });
    // The activated signal comes only from a choice by the operator, not from setCurrentIndex, so
    // filling the combo in OnInitDialog neither changes interval_ nor marks the page. The item
    // data holds the minutes.
    connect(intervalCombo_, &QComboBox::activated, this, [this](int entry) {
        interval_ = intervalCombo_->itemData(entry).toInt();
        SetModified(true);
    });
}

CConfigMonitoringPage::~CConfigMonitoringPage() = default;

// Maps minutes to an entry, rounding down to whole hours from 60 on. Up to 15, zero and negative
// values included, gives 0; 16 to 59 gives 1; 60 gives 2; 90 also gives 2; 1440 gives 25; 1500
// would be entry 26, past the end, and gives -1.
int CConfigMonitoringPage::IntervalEntry(int interval) {
    if (interval < kMinutesPerHour) {
        return interval <= 15 ? 0 : 1;
    }
    const int entry = interval / kMinutesPerHour + 1;
    return entry < kFirstHourEntry + kHourEntries ? entry : -1;
}

void CConfigMonitoringPage::OnInitDialog() {
    const std::string ini = ConfigIniPath(PanelTreeApp());
    // Each member is passed as its own default, so a missing key keeps the initial value from the
    // class: 60 minutes for the interval, 0 for the other three.
    monitoring_ = platform::ReadProfileInt(kCheckSection, "Monitoring", monitoring_, ini);
    interval_ = platform::ReadProfileInt(kCheckSection, "Interval", interval_, ini);
    messageBox_ = platform::ReadProfileInt(kCheckSection, "MessageBox", messageBox_, ini);
    logAttach_ = platform::ReadProfileInt(kCheckSection, "LogAttach", logAttach_, ini);

    const std::string minutes = ui::LoadResString(IDS_MINUTES);
    const std::string hours = ui::LoadResString(IDS_HOURS);
    // The order of these two loops must match IntervalEntry. Each item carries its minutes as
    // data, so 2 hours is stored as 120.
    for (const int quarterHours : {15, 30}) {
        intervalCombo_->addItem(ui::ToQString(std::to_string(quarterHours) + " " + minutes), quarterHours);
    }
    for (int hour = 1; hour <= kHourEntries; ++hour) {
        intervalCombo_->addItem(ui::ToQString(std::to_string(hour) + " " + hours), hour * kMinutesPerHour);
    }
    // An index of -1 shows no entry at all. interval_ still keeps the value from the file, such as
    // 90, and OnApply writes it back unless the operator picks another.
    intervalCombo_->setCurrentIndex(IntervalEntry(interval_));

    ui::FindControl<QCheckBox>(this, IDC_MONITORING)->setChecked(monitoring_ != 0);
    ui::FindControl<QCheckBox>(this, IDC_MESSAGE_BOX)->setChecked(messageBox_ != 0);
    ui::FindControl<QCheckBox>(this, IDC_LOG_ATTACH)->setChecked(logAttach_ != 0);
    // This comes after setChecked because it reads the state of the monitoring box.
    EnableInterval();
}

void CConfigMonitoringPage::EnableInterval() {
    // The box is asked, not monitoring_, since the member changes only when the page is applied.
    const bool enabled = IsChecked(this, IDC_MONITORING);
    intervalCombo_->setEnabled(enabled);
    ui::FindControlWidget(this, IDC_INTERVAL_LABEL)->setEnabled(enabled);
}

bool CConfigMonitoringPage::OnApply() {
    // Before initialisation the boxes do not show the stored settings yet, and reading them would
    // write their unticked state over the file.
    if (!IsInitialized()) {
        return PropertyPage::OnApply();
    }
    monitoring_ = IsChecked(this, IDC_MONITORING) ? 1 : 0;
    messageBox_ = IsChecked(this, IDC_MESSAGE_BOX) ? 1 : 0;
    // The hidden box still carries the value that was loaded, so applying keeps this setting; a
    // non-zero value other than 1 becomes 1.
    logAttach_ = IsChecked(this, IDC_LOG_ATTACH) ? 1 : 0;
    const std::string ini = ConfigIniPath(PanelTreeApp());
    const bool written = platform::WriteProfileStrings(kCheckSection,
                                                       {{"Monitoring", std::to_string(monitoring_)},
                                                        {"Interval", std::to_string(interval_)},
                                                        {"MessageBox", std::to_string(messageBox_)},
                                                        {"LogAttach", std::to_string(logAttach_)}},
                                                       ini);
    // The members already hold the new values here and the controls still show them, so the next
    // Apply tries the same write again.
    if (!written) {
        ui::MessageBox(ui::FormatResString(IDS_CANNOT_SAVE_MONITORING, {ini}), ui::MB_OK | ui::MB_ICONERROR, this);
        return false;
    }
    // Posted only after the write, so that a server which reads the settings on this notice finds
    // the new ones.
    PostServerNotice(WM_SVR_SETTINGS_CHANGED);
    return PropertyPage::OnApply();
}
