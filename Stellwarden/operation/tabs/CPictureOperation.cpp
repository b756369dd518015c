/*
 * Runs the controls that both picture pages share against one PICTURE block. A page passes in its
 * control ids and its read-back, takes the block when it opens, and then connects the shared
 * controls. A preset or pattern choice is sent first and stored once the send succeeds; otherwise
 * the list goes back to the stored entry. A mode button sends its read-back along with the change,
 * because other values depend on the mode. RESET loads the model's defaults into the record and,
 * in single mode, reads the monitor again.
 */
#include "Stellwarden/operation/tabs/CPictureOperation.h"

#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/CCopyPictureDlg.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PictureCommands.h"
#include "Stellwarden/operation/tabs/PictureRows.h"
#include "Stellwarden/operation/tabs/PictureStrings.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QComboBox>
#include <string>
#include <vector>

namespace {

constexpr int kSendCaption = kIdsSendingPicture;

} // namespace

CPictureOperation::CPictureOperation(int templateId, const SharedControls& controls, QWidget* parent, int readButtonId)
    : CBaseOperation(templateId, parent, kIdsReceivingPicture, readButtonId), controls_(controls) {}

void CPictureOperation::TakePictureBlock() {
    // picture_ points into the attached record, so edits land there directly; without a record
    // both the block and its received flag are null.
    picture_ = Settings() ? &Settings()->picture : nullptr;
    SetReceivedFlag(picture_ ? &picture_->received : nullptr);
}

void CPictureOperation::ConnectSharedControls() {
    connect(ui::FindControl<QComboBox>(this, controls_.presetComboId), &QComboBox::activated, this,
            [this](int position) { OnPresetSelected(position); });
    OnCommand(this, controls_.resetId, [this] { OnReset(); });
    OnCommand(this, controls_.copyToUserId, [this] { OnCopyToUser(); });
    OnCommand(this, controls_.pictureCopyId, [this] { OnPictureCopy(); });
    OnCommand(this, controls_.receiveId, [this] {
        ReceivePictureValues();
        Refresh();
    });
    OnCommand(this, controls_.sendId, [this] { SendCheckedItems(kSendCaption); });
}

// ---- Facts of the record ----

int* CPictureOperation::RgbRangeField() const {
    // The input position indexes rgbRange, so it must lie between 0 and kSettingInputCount - 1;
    // outside that range callers get null.
    if (!picture_ || InputMode() < 0 || InputMode() >= kSettingInputCount)
        return nullptr;
    return &picture_->rgbRange[InputMode()];
}

bool CPictureOperation::IsPresetListed(int ctmp) const {
    const auto* presets = ui::FindControl<QComboBox>(this, controls_.presetComboId);
    // List positions count from 0 but CTMP from 1, so a list of 18 entries offers 1 to 18 and
    // refuses 0 and 19.
    return presets && ctmp >= 1 && ctmp <= presets->count();
}

void CPictureOperation::FitModeRow(const ModeButtonRow& row, bool valueOffered, int* field, int fallback) {
    if (FitModeRowToOffer(this, row, valueOffered, field, fallback))
        Refresh();
}

const char* CPictureOperation::GetRgbRangeCommand(int position) {
    return RgbRangeCommandOf(position);
}

int CPictureOperation::GetFirmwareNumber(const char* firmware) {
    return FirmwareNumberOf(firmware);
}

// ---- The page contract ----

void CPictureOperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    for (int id : controls_.singleModeLabels)
        if (QWidget* label = ui::FindControlWidget(this, id))
            label->setVisible(!multi);
    for (int id : controls_.multiModeChecks) {
        auto* check = ui::FindControl<QAbstractButton>(this, id);
        check->setVisible(multi);
        if (multi)
            check->setChecked(false);
    }
    ui::FindControlWidget(this, controls_.sendId)->setVisible(multi);
}

// ---- The mode buttons and lists ----

void CPictureOperation::SendModeCommand(int checkId, const char* format, int* field, int value) {
    // The set command comes first so that the callback reads the values that belong to the new
    // mode. Settings() is the callback's target, which puts the readings straight into the record.
    ST_MONITOR_COMMAND records[2];
    SetCommandRecord(&records[0], CMD_SET, FormatInt(format, value), nullptr, 0);
    SetCommandRecord(&records[1], CMD_CALLBACK, "BMOD????", Settings(), 0);
    records[1].callback = controls_.modeReadBack;
    SendModeChange(checkId, kSendCaption, field, value, 2, records);
}

void CPictureOperation::OnPresetSelected(int position) {
    // Choosing position 3 sends CTMP0004 and stores 4; if the send fails, the list returns to
    // position CTMP - 1. Choosing the stored preset again sends nothing.
    if (!picture_ || position < 0 || picture_->CTMP == position + 1)
        return;
    if (SendCommandString(controls_.presetCheckId, FormatInt("CTMP%04d", position + 1).c_str(), kSendCaption))
        picture_->CTMP = position + 1;
    else
        ui::FindControl<QComboBox>(this, controls_.presetComboId)->setCurrentIndex(picture_->CTMP - 1);
}

void CPictureOperation::OnPatternSelected(int position) {
    if (!picture_)
        return;
    // A negative position sends nothing, but the dependents below are still updated from the
    // stored pattern.
    if (position >= 0) {
        const int value = PatternOfListPosition(position);
        if (value != picture_->PTDF) {
            if (SendCommandString(controls_.patternCheckId, FormatInt("PTDF%04d", value).c_str(), kSendCaption))
                picture_->PTDF = value;
            else
                ui::FindControl<QComboBox>(this, controls_.patternComboId)
                    ->setCurrentIndex(PatternListPosition(picture_->PTDF));
        }
    }
    UpdatePatternDependents();
}

// Enabling reads picture_->PTDF and so needs a record; disabling leaves the stored pattern as it
// is.
void CPictureOperation::EnablePatternGroup(bool enable) {
    EnableControls(this, {controls_.patternGroupId, controls_.patternCheckId, controls_.patternComboId}, enable);
    if (!enable)
        Untick(this, controls_.patternCheckId);
    else
        ui::FindControl<QComboBox>(this, controls_.patternComboId)
            ->setCurrentIndex(PatternListPosition(picture_->PTDF));
    UpdatePatternDependents();
}

// ---- The buttons ----

void CPictureOperation::OnReset() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    SendResetCommand("ARST0002");
    if (picture_ && Model()) {
        ST_MONITOR_SETTING defaults{};
        ST_QXB_SETTING boardDefaults{};
        LoadMonitorSettingDefaults(DefaultsModelOf(*Model(), InputMode()), 0, &defaults, &boardDefaults);
        *picture_ = defaults.picture;
        ResetOtherBlocks();
        // BMOD belongs to the CONTROL block, so copying the PICTURE defaults does not reach it and
        // it is cleared separately.
        Settings()->control.BMOD = 0;
    }
    // In single mode the reading replaces the defaults with the monitor's own values; in multi
    // mode the defaults stay on the page.
    if (!IsMultiMode())
        ReceivePictureValues();
    Refresh();
}

void CPictureOperation::OnCopyToUser() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    const std::vector<std::string> commands{"CPTU0000"};
    RunCommandStrings(&commands, &monitors, kSendCaption, 0, nullptr, false);
}

void CPictureOperation::OnPictureCopy() {
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty())
        return;
    CCopyPictureDlg dialog(&monitors, this);
    dialog.DoModal();
}

// ---- Reading ----

void CPictureOperation::ReceivePictureValues() {
    ReceiveFromOneMonitor();
}
