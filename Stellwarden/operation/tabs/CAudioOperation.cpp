/*
 * Drives three signed audio values through the value-item machinery of the base page, with the
 * settings record as the one store behind the controls. The constructor lays out the controls, and
 * OnInitDialog ties each value's edit, slider and up-down control to its field. Refresh then
 * applies the mode, the lock and the ranges. Sending formats the stored fields into command
 * records. Receiving hands the batch a callback that fills the record, after which the page is
 * refreshed from it. The PIP flag written by that callback decides whether the page is usable and
 * whether it sends anything.
 */
#include "Stellwarden/operation/tabs/CAudioOperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/SettingQueries.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QSlider>
#include <cstring>

namespace {

using Id = CAudioOperation;

// Each value has a label and a check box at the same place; SetMultiMode shows one and hides the
// other. The up-down controls are missing here because OnInitDialog creates them.
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Id::kPageTextId, "", 0, 0, 372, 322},
    {ControlKind::Label, Id::kTrebleLabelId, "TREBLE :", 20, 42, 60, 10},
    {ControlKind::CheckBox, Id::kTrebleCheckId, "TREBLE :", 20, 42, 60, 10},
    {ControlKind::Slider, Id::kTrebleSliderId, "", 85, 39, 180, 16},
    {ControlKind::Edit, Id::kTrebleEditId, "", 272, 40, 36, 14},
    {ControlKind::Label, Id::kBassLabelId, "BASS :", 20, 72, 60, 10},
    {ControlKind::CheckBox, Id::kBassCheckId, "BASS :", 20, 72, 60, 10},
    {ControlKind::Slider, Id::kBassSliderId, "", 85, 69, 180, 16},
    {ControlKind::Edit, Id::kBassEditId, "", 272, 70, 36, 14},
    {ControlKind::Label, Id::kBalanceLabelId, "BALANCE :", 20, 102, 60, 10},
    {ControlKind::CheckBox, Id::kBalanceCheckId, "BALANCE :", 20, 102, 60, 10},
    {ControlKind::Slider, Id::kBalanceSliderId, "", 85, 99, 180, 16},
    {ControlKind::Edit, Id::kBalanceEditId, "", 272, 100, 36, 14},
    {ControlKind::PushButton, Id::kResetId, "RESET", 20, 296, 60, 16},
    {ControlKind::PushButton, Id::kSendId, "Send", 236, 296, 60, 16},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 302, 296, 60, 16},
};
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

// One value item of the page: its controls, command and range.
struct AudioItem {
    int labelId;
    int checkId;
    int sliderId;
    int editId;
    int spinId;
    const char* format;
    // The limit is applied in SetInputMode, not when the item is bound.
    bool narrowForFamily7; // -5 to 5 from family 7 on, else -10 to 10
};

// In the order the page sends them.
constexpr AudioItem kTreble{Id::kTrebleLabelId,
                            Id::kTrebleCheckId,
                            Id::kTrebleSliderId,
                            Id::kTrebleEditId,
                            Id::kTrebleSpinId,
                            "AUTR%04d",
                            true};
constexpr AudioItem kBass{
    Id::kBassLabelId, Id::kBassCheckId, Id::kBassSliderId, Id::kBassEditId, Id::kBassSpinId, "AUBS%04d", true};
constexpr AudioItem kBalance{Id::kBalanceLabelId,
                             Id::kBalanceCheckId,
                             Id::kBalanceSliderId,
                             Id::kBalanceEditId,
                             Id::kBalanceSpinId,
                             "AUBL%04d",
                             false};
constexpr AudioItem kItems[] = {kTreble, kBass, kBalance};

// Up-down steps move by 1: the step is passed but quantising is off.
constexpr int kStep = 2;
constexpr int kWideLimit = 10;
constexpr int kNarrowLimit = 5;

// Items are told apart by their edit id. Whatever is neither treble nor bass falls through to
// balance, so a further item needs its own test here.
int* FieldOf(ST_AUDIO_SETTING* audio, const AudioItem& item) {
    if (item.editId == kTreble.editId)
        return &audio->AUTR;
    if (item.editId == kBass.editId)
        return &audio->AUBS;
    return &audio->AUBL;
}

} // namespace

// The Receive id goes to the base so that this button stays usable while an unread page is locked.
CAudioOperation::CAudioOperation(QWidget* parent) : CBaseOperation(IDD, parent, kIdsReceivingAudio, kReceiveId) {
    BuildDialogControls(this, kTemplate);
}

bool CAudioOperation::OnInitDialog() {
    // The bindings below keep pointers into this block, so the settings record must be attached
    // before the page is created and must outlive it.
    audio_ = Settings() ? &Settings()->audio : nullptr;
    SetReceivedFlag(audio_ ? &audio_->received : nullptr);
    for (const AudioItem& item : kItems) {
        // The up-down control has to exist before BindValueItem, which looks it up by id to hook
        // its handler.
        CreateUpDown(item.spinId, item.editId);
        if (audio_)
            BindValueItem({kSendCaptionId, item.checkId, item.editId, item.spinId, item.sliderId, item.format,
                           FieldOf(audio_, item), false, kStep});
    }
    OnCommand(this, kResetId, [this] { OnReset(); });
    OnCommand(this, kSendId, [this] { OnSend(); });
    OnCommand(this, kReceiveId, [this] { OnReceive(); });
    Refresh();
    ui::FindControlWidget(this, kPageTextId)->hide();
    return true;
}

bool CAudioOperation::PipActive() const {
    return Settings() && Settings()->pipActive != 0;
}

// ---- The page contract ----

void CAudioOperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    // Receive is left out of the enabling below, so a page locked by a PIP/PbyP window can still
    // be read again, and that read can lift the lock.
    const bool enabled = !PipActive();
    for (const AudioItem& item : kItems) {
        auto* check = ui::FindControl<QAbstractButton>(this, item.checkId);
        QWidget* label = ui::FindControlWidget(this, item.labelId);
        check->setVisible(multi);
        label->setVisible(!multi);
        // Ticks left from an earlier selection would otherwise go out with the next Send.
        if (multi)
            check->setChecked(false);
        for (int id : {item.labelId, item.checkId, item.sliderId, item.spinId, item.editId})
            ui::FindControlWidget(this, id)->setEnabled(enabled);
    }
    QWidget* send = ui::FindControlWidget(this, kSendId);
    send->setVisible(multi);
    send->setEnabled(enabled);
    ui::FindControlWidget(this, kResetId)->setEnabled(enabled);
}

void CAudioOperation::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // Without an input the reset button stays as SetMultiMode left it and the ranges are not
    // touched.
    if (inputMode == 0 || !audio_)
        return;
    // A PIP/PbyP window keeps the reset disabled too, whatever the family.
    const bool family4OrLater = Model() && Model()->IsFamily4OrLater();
    ui::FindControlWidget(this, kResetId)->setEnabled(family4OrLater && !PipActive());
    const bool family7OrLater = Model() && Model()->IsFamily7OrLater();
    for (const AudioItem& item : kItems) {
        // From family 7 on, treble and bass run from -5 to 5, while balance keeps -10 to 10.
        const int limit = item.narrowForFamily7 && family7OrLater ? kNarrowLimit : kWideLimit;
        UpDown(item.spinId)->SetRange(-limit, limit);
        QSlider* slider = Slider(item.sliderId);
        slider->setTickPosition(QSlider::TicksBelow);
        // An interval equal to the limit gives three ticks: both ends and zero.
        slider->setTickInterval(limit);
        slider->setRange(-limit, limit);
        slider->update();
    }
    // Values follow the ranges because a slider clamps what it is given: a stored 8 set under an
    // old limit of 5 would show as 5.
    for (const AudioItem& item : {kBass, kTreble, kBalance})
        SetValueControls(item.editId, item.spinId, item.sliderId, *FieldOf(audio_, item));
}

// Called with a null out to count the records and again to fill them, so both passes must select
// the same items. A page locked by a PIP/PbyP window contributes none.
int CAudioOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    if (!audio_ || PipActive())
        return 0;
    int count = 0;
    for (const AudioItem& item : kItems) {
        // Skipped items do not advance count, so the records are packed without gaps.
        if (!allItems && !ui::FindControl<QAbstractButton>(this, item.checkId)->isChecked())
            continue;
        if (out) {
            ST_MONITOR_COMMAND& record = out[count];
            std::memset(&record, 0, sizeof record);
            record.type = CMD_SET;
            // The width of four includes the sign: treble -5 becomes "AUTR-005" and 5 becomes
            // "AUTR0005".
            const std::string text = FormatInt(item.format, *FieldOf(audio_, item));
            // The record was zeroed, so copying at most one byte less than the buffer keeps the
            // text terminated.
            std::strncpy(record.command, text.c_str(), sizeof record.command - 1);
        }
        ++count;
    }
    return count;
}

int CAudioOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (out) {
        std::memset(out, 0, sizeof *out);
        out->type = CMD_CALLBACK;
        // The callback gets the whole settings record, not just the audio block, because it also
        // writes the PIP flag.
        out->value = Settings();
        out->callback = ReceiveAudioCallback;
    }
    return 1;
}

// ---- The buttons ----

void CAudioOperation::OnSend() {
    SendCheckedItems(kSendCaptionId);
}

void CAudioOperation::OnReceive() {
    ReceiveFromOneMonitor();
}

void CAudioOperation::OnReset() {
    // Checked before anything else so that the stored values are not cleared when there is no
    // monitor to reset.
    if (SelectedMonitors().empty()) {
        ShowSelectMonitorError();
        return;
    }
    SendResetCommand(kResetCommand);
    if (audio_) {
        audio_->AUTR = 0;
        audio_->AUBS = 0;
        audio_->AUBL = 0;
        // Marks the values as unread until a receive succeeds.
        audio_->received = 0;
    }
    if (!IsMultiMode())
        ReceiveFromOneMonitor();
    // ReceiveFromOneMonitor refreshes the page when it gets as far as reading; this call covers
    // multi mode and a cancelled monitor choice.
    Refresh();
}

// ---- Reading a monitor ----

int ReceiveAudioCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                         void* value) {
    auto* settings = static_cast<ST_MONITOR_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    int window = 0;
    if (model.IsCommandSupported("MWIN????", nullptr)) {
        ST_MONITOR_COMMAND query{};
        query.type = CMD_GET_NUMBER;
        std::strcpy(query.command, "MWIN????");
        query.value = &window;
        query.valueSize = sizeof window;
        // A monitor that cannot tell has no PIP/PbyP window; that is not reported.
        if (DispatchMonitorCommand(handle, &query, 0) != 0)
            window = 0;
    }
    // Any nonzero answer is stored as 1. The flag is written before the audio queries because it
    // decides whether they run; with a window on, the stored audio values stay as they were.
    settings->pipActive = window != 0 ? 1 : 0;
    if (settings->pipActive)
        return 0;
    const SETTING_QUERY queries[] = {
        {"AUTR", &settings->audio.AUTR}, {"AUBS", &settings->audio.AUBS}, {"AUBL", &settings->audio.AUBL}};
    return QuerySettingFields(commandText, handle, model, queries);
}
