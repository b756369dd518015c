/*
 * Lets the user set a monitor's picture size, colour mode, brightness, volume and mute, and call
 * up its information displays. The values live in the settings record shared with other pages.
 * OnInitDialog takes pointers to its control and picture parts, and SetInputMode then fits buttons
 * and values to the current input and model. A pressed row button sends its command at once and is
 * stored only on success, while the Send button gathers the ticked rows through BuildSendRecords.
 * Receive runs the records of BuildReceiveRecords, where ReceiveRcCallback decides whether the
 * size can be read at all.
 */
#include "Stellwarden/operation/tabs/CRCOperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/tabs/LatchedRows.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QSlider>
#include <array>
#include <vector>

namespace {

using Id = CRCOperation;

constexpr int kCaptionX = 10;
constexpr int kCaptionCx = 80;
constexpr int kButtonX = 95;

// Left edge of a button column: 50 wide plus a gap of 4, so column 3 starts at 95 + 3 * 54 = 257.
// HIGH ILLUMINANCE is 104 wide because it covers two columns and the gap between them.
constexpr int ButtonX(int column) {
    return kButtonX + column * 54;
}

// The value buttons are made as plain buttons here and turned into latched ones when the page is built.
// clang-format off
constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Id::kSizeLabelId, "SIZE :", kCaptionX, 22, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kSizeCheckId, "SIZE :", kCaptionX, 22, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kWideId, "WIDE", ButtonX(0), 20, 50, 14},
    {ControlKind::PushButton, Id::kZoom1Id, "ZOOM1", ButtonX(1), 20, 50, 14},
    {ControlKind::PushButton, Id::kZoom2Id, "ZOOM2", ButtonX(2), 20, 50, 14},
    {ControlKind::PushButton, Id::kNormalId, "NORMAL", ButtonX(3), 20, 50, 14},
    {ControlKind::PushButton, Id::kDotByDotId, "Dot by Dot", ButtonX(4), 20, 50, 14},

    {ControlKind::Label, Id::kColorModeLabelId, "COLOR MODE :", kCaptionX, 50, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kColorModeCheckId, "COLOR MODE :", kCaptionX, 50, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kStdId, "STD", ButtonX(0), 48, 50, 14},
    {ControlKind::PushButton, Id::kVividId, "VIVID", ButtonX(1), 48, 50, 14},
    {ControlKind::PushButton, Id::kSrgbId, "sRGB", ButtonX(2), 48, 50, 14},
    {ControlKind::PushButton, Id::kHighIlluminanceId, "HIGH ILLUMINANCE", ButtonX(3), 48, 104, 14},

    {ControlKind::Label, Id::kBrightLabelId, "BRIGHT :", kCaptionX, 80, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kBrightCheckId, "BRIGHT :", kCaptionX, 80, kCaptionCx, 10},
    {ControlKind::Slider, Id::kBrightSliderId, "", ButtonX(0), 77, 180, 16},
    {ControlKind::Edit, Id::kBrightEditId, "", 282, 78, 36, 14},

    {ControlKind::Label, Id::kVolumeLabelId, "VOLUME :", kCaptionX, 110, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kVolumeCheckId, "VOLUME :", kCaptionX, 110, kCaptionCx, 10},
    {ControlKind::Slider, Id::kVolumeSliderId, "", ButtonX(0), 107, 180, 16},
    {ControlKind::Edit, Id::kVolumeEditId, "", 282, 108, 36, 14},

    {ControlKind::Label, Id::kMuteLabelId, "MUTE :", kCaptionX, 140, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kMuteCheckId, "MUTE :", kCaptionX, 140, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kMuteOnId, "ON", ButtonX(0), 138, 50, 14},
    {ControlKind::PushButton, Id::kMuteOffId, "OFF", ButtonX(1), 138, 50, 14},

    {ControlKind::PushButton, Id::kInfoDisplay1Id, "INFORMATION DISPLAY 1", kCaptionX, 180, 110, 16},
    {ControlKind::PushButton, Id::kInfoDisplay2Id, "INFORMATION DISPLAY 2", 126, 180, 110, 16},
    {ControlKind::Label, Id::kInfoDisplayLabelId, "", kCaptionX, 200, 60, 10},
    {ControlKind::PushButton, Id::kInfoDisplayOffId, "OFF", 242, 180, 50, 16},

    {ControlKind::PushButton, Id::kSendId, "Send", 236, 296, 60, 16},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 302, 296, 60, 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

// In the order of CRCOperation::Row; the size buttons' values are those of a PC input.
constexpr LatchedRow kRows[] = {
    {Id::kSizeCheckId,
     Id::kSizeLabelId,
     {{{Id::kWideId, 1}, {Id::kZoom1Id, 4}, {Id::kZoom2Id, 5}, {Id::kNormalId, 2}, {Id::kDotByDotId, 3}}},
     5,
     1},
    {Id::kColorModeCheckId,
     Id::kColorModeLabelId,
     {{{Id::kStdId, 0}, {Id::kVividId, 2}, {Id::kSrgbId, 3}, {Id::kHighIlluminanceId, 4}}},
     4,
     0},
    {Id::kMuteCheckId, Id::kMuteLabelId, {{{Id::kMuteOnId, 1}, {Id::kMuteOffId, 0}}}, 2, 0},
};

// The size codes on an AV input, by the button's PC code: ZOOM1 4 -> 2, ZOOM2 5 -> 3, NORMAL 2 -> 4,
// Dot by Dot 3 -> 5; WIDE stays 1.
constexpr int AvSizeValue(int pcValue) {
    // The PC code is used directly as the index, so it must be 1 to 5, as the size buttons in
    // kRows are; entry 0 only fills the place before them.
    constexpr int kAv[] = {0, 1, 4, 5, 2, 3};
    return kAv[pcValue];
}

// One number row, whose value can be changed by edit, spin or slider. The format makes the
// command, so a volume of 25 goes out as VOLM0025.
struct ValueTrio {
    int checkId;
    int editId;
    int spinId;
    int sliderId;
    const char* format;
};
constexpr ValueTrio kBright{Id::kBrightCheckId, Id::kBrightEditId, Id::kBrightSpinId, Id::kBrightSliderId, "VLMP%04d"};
constexpr ValueTrio kVolume{Id::kVolumeCheckId, Id::kVolumeEditId, Id::kVolumeSpinId, Id::kVolumeSliderId, "VOLM%04d"};

} // namespace

// The template must be built first, since MakeLatched works on controls that already exist. Each
// button listed in kRows has to pass through here, because Latched later expects to find a
// CPushButton under its id.
CRCOperation::CRCOperation(QWidget* parent) : CBaseOperation(IDD, parent, kIdsReceivingControl, kReceiveId) {
    BuildDialogControls(this, kTemplate);
    for (const LatchedRow& row : kRows) {
        for (int i = 0; i < row.buttonCount; ++i)
            MakeLatched(this, row.buttons[static_cast<size_t>(i)].id);
    }
}

// Binds the page to the settings record and wires the controls. Without a record the controls are
// still set up, but control_ stays null and the methods that need it return early.
bool CRCOperation::OnInitDialog() {
    if (Settings()) {
        control_ = &Settings()->control;
        picture_ = &Settings()->picture;
        // The base gets the address of the flag, not its value, so the record has to outlive its
        // use by the page.
        SetReceivedFlag(&control_->received);
    }
    for (const ValueTrio& trio : {kBright, kVolume}) {
        // The spins are not in the template and come into being here, so SetInputMode, which
        // writes to them, must run later. Spin and slider get the same range to stay in step.
        CreateUpDown(trio.spinId, trio.editId)->SetRange(0, kMaxLevel);
        Slider(trio.sliderId)->setRange(0, kMaxLevel);
        if (control_) {
            // Picks the field by the edit's id. AfterValueEvent later compares this same address
            // to tell volume from brightness.
            int* field = trio.editId == kBright.editId ? &control_->VLMP : &control_->VOLM;
            BindValueItem(
                {kSendCaptionId, trio.checkId, trio.editId, trio.spinId, trio.sliderId, trio.format, field, false, 1});
        }
    }
    for (int row = 0; row < kRowCount; ++row) {
        for (int i = 0; i < kRows[row].buttonCount; ++i) {
            const int id = kRows[row].buttons[static_cast<size_t>(i)].id;
            // Row and id are captured by value, since both loop variables are gone by the time a
            // button is pressed.
            OnCommand(this, id, [this, row, id] { OnRowButton(static_cast<Row>(row), id); });
        }
    }
    OnCommand(this, kInfoDisplay1Id, [this] { OnInfoDisplay("DPIF0001"); });
    OnCommand(this, kInfoDisplay2Id, [this] { OnInfoDisplay("DPIF0002"); });
    OnCommand(this, kSendId, [this] { SendCheckedItems(kSendCaptionId); });
    OnCommand(this, kReceiveId, [this] { ReceiveFromOneMonitor(false); });
    for (int id : {kInfoDisplayOffId, kInfoDisplayLabelId}) {
        ui::FindControlWidget(this, id)->hide();
        ui::FindControlWidget(this, id)->setEnabled(false);
    }
    Refresh();
    return true;
}

// ---- Rows ----

bool CRCOperation::IsPcInput() const {
    // An input counts as PC when its mode has a PC input name. This decides which set of size
    // codes applies, and whether sRGB is offered.
    return GetPcInputName(InputMode()) != nullptr;
}

// The size can be changed only while no video wall enlargement is active and PTDF is 0, both as
// last read by ReceiveRcCallback. picture_ is set in OnInitDialog, so do not ask before that.
bool CRCOperation::SizeRowAllowed() const {
    return Settings() && Settings()->videoWallActive == 0 && picture_->PTDF == 0;
}

int CRCOperation::SizeValue(int buttonId) const {
    return RowButtonValue(kSizeRow, buttonId);
}

// Gives the address of the stored value, so that callers can both show and change it; null while
// no settings are bound.
int* CRCOperation::RowField(Row row) const {
    if (!control_)
        return nullptr;
    switch (row) {
    case kSizeRow:
        return &control_->WIDE;
    case kColorModeRow:
        return &control_->BMOD;
    case kMuteRow:
        return &control_->MUTE;
    case kRowCount:
        break;
    }
    return nullptr;
}

const char* CRCOperation::RowCommand(Row row) const {
    // Indexed by row, so the order must follow the Row enum just as kRows does; kRowCount would
    // read past the end.
    constexpr const char* kCommands[] = {"WIDE%04d", "BMOD%04d", "MUTE%04d"};
    return kCommands[row];
}

// Translates a button to the code the monitor uses on the current input. ZOOM1, for example, gives
// 4 on a PC input and 2 on an AV input. A button that is not in the row gives -1.
int CRCOperation::RowButtonValue(Row row, int buttonId) const {
    for (int i = 0; i < kRows[row].buttonCount; ++i) {
        const RowButton button = kRows[row].buttons[static_cast<size_t>(i)];
        if (button.id == buttonId)
            return row == kSizeRow && !IsPcInput() ? AvSizeValue(button.value) : button.value;
    }
    return -1;
}

// Gives null for a control that was not made latched, and the callers do not check for it.
CPushButton* CRCOperation::Latched(int id) const {
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(this, id));
}

// Sets the buttons from the stored value without changing that value. A stored size of 2 pushes
// NORMAL on a PC input but ZOOM1 on an AV input, so the row must be shown again after the input
// changes.
void CRCOperation::ShowRow(Row row) {
    const int* field = RowField(row);
    if (!field)
        return;
    // Colour mode shows STD and mute OFF for anything else; the size row shows nothing for an unknown code.
    int shown = *field;
    if (row == kColorModeRow && (shown < 2 || shown > 4))
        shown = 0;
    // Any nonzero value counts as muted, so it matches the ON button's 1.
    if (row == kMuteRow)
        shown = shown != 0 ? 1 : 0;
    for (int i = 0; i < kRows[row].buttonCount; ++i) {
        const int id = kRows[row].buttons[static_cast<size_t>(i)].id;
        Latched(id)->SetPushed(RowButtonValue(row, id) == shown);
    }
}

void CRCOperation::OnRowButton(Row row, int buttonId) {
    int* field = RowField(row);
    // Pressing the button that is already in force sends nothing.
    if (field && !Latched(buttonId)->IsPushed()) {
        const int value = RowButtonValue(row, buttonId);
        // The value is stored only when sending succeeds. After a failure the field still holds
        // the old setting, and ShowRow below goes back to it.
        if (SendCommandString(kRows[row].checkId, FormatInt(RowCommand(row), value).c_str(), kSendCaptionId)) {
            *field = value;
            // The colour mode changes the picture values: the picture page reads them again.
            if (row == kColorModeRow)
                picture_->received = 0;
        }
    }
    // Runs in every case, so the buttons follow the stored value and not the click.
    ShowRow(row);
}

// ---- The page contract ----

void CRCOperation::SetMultiMode(bool multi) {
    // Check box and label of a row lie at the same place in the template, so exactly one of the
    // two is visible: the box in multi mode, the label otherwise. Entering multi mode starts with
    // no row ticked.
    CBaseOperation::SetMultiMode(multi);
    for (int id : {kSizeCheckId, kColorModeCheckId, kBrightCheckId, kVolumeCheckId, kMuteCheckId}) {
        auto* check = ui::FindControl<QAbstractButton>(this, id);
        check->setVisible(multi);
        if (multi)
            check->setChecked(false);
    }
    for (int id : {kSizeLabelId, kColorModeLabelId, kBrightLabelId, kVolumeLabelId, kMuteLabelId})
        ui::FindControlWidget(this, id)->setVisible(!multi);
    ui::FindControlWidget(this, kSendId)->setVisible(multi);

    const bool size = SizeRowAllowed();
    for (int id : {kSizeCheckId, kSizeLabelId, kWideId, kZoom1Id, kZoom2Id, kNormalId, kDotByDotId})
        ui::FindControlWidget(this, id)->setEnabled(size);
    // A disabled box could no longer be cleared by the user, so its tick is taken away here.
    if (!size)
        ui::FindControl<QAbstractButton>(this, kSizeCheckId)->setChecked(false);
    ShowRow(kSizeRow);
}

void CRCOperation::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // With no input or no settings there is nothing to fit, and the controls keep their last
    // state.
    if (inputMode == 0 || !control_)
        return;
    ui::FindControlWidget(this, kSrgbId)->setEnabled(IsPcInput());
    // The button needs both the support for BMOD0004 and the right model family; without a model
    // it stays disabled.
    const bool highIlluminance = Model() && Model()->IsCommandSupported(FormatInt("BMOD%04d", 4).c_str(), nullptr) &&
                                 Model()->IsFamily7Model9OrLater();
    ui::FindControlWidget(this, kHighIlluminanceId)->setEnabled(highIlluminance);
    SetValueControls(kBright.editId, kBright.spinId, kBright.sliderId, control_->VLMP);
    SetValueControls(kVolume.editId, kVolume.spinId, kVolume.sliderId, control_->VOLM);
    // All rows are shown again because the size codes depend on the input that has just changed.
    for (int row = 0; row < kRowCount; ++row)
        ShowRow(static_cast<Row>(row));
    // An information display the model lacks would be passed over by the batch and look sent.
    const bool informationDisplay = Model() && Model()->IsCommandSupported("DPIF0001", nullptr);
    ui::FindControlWidget(this, kInfoDisplay1Id)->setEnabled(informationDisplay);
    // Model() can be used here without its own check, because informationDisplay is true only when
    // there is a model.
    ui::FindControlWidget(this, kInfoDisplay2Id)->setEnabled(informationDisplay && Model()->HasExpansionBoard());
}

// Writes one record for each ticked row, or for all rows with allItems, and returns how many there
// are. The caller's array needs room for five.
int CRCOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    if (!control_)
        return 0;
    const auto ticked = [&](int checkId) {
        return allItems || ui::FindControl<QAbstractButton>(this, checkId)->isChecked();
    };
    RecordList records(out);
    // allItems overrides the tick but not the state of the monitor: a size that cannot be set now
    // is left out even then.
    if (ticked(kSizeCheckId) && SizeRowAllowed())
        records.Add(CMD_SET, WithValue("WIDE", control_->WIDE));
    if (ticked(kColorModeCheckId))
        records.Add(CMD_SET, WithValue("BMOD", control_->BMOD));
    if (ticked(kBrightCheckId))
        records.Add(CMD_SET, WithValue("VLMP", control_->VLMP));
    if (ticked(kVolumeCheckId))
        records.Add(CMD_SET, WithValue("VOLM", control_->VOLM));
    if (ticked(kMuteCheckId))
        records.Add(CMD_SET, WithValue("MUTE", control_->MUTE));
    return records.Count();
}

// Four values are read straight into the settings, but the size goes through a callback, because
// whether to ask for it depends on other answers from the same monitor.
int CRCOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (!control_)
        return 0;
    RecordList records(out);
    records.AddCallback("WIDE????", ReceiveRcCallback, Settings());
    records.Add(CMD_GET_NUMBER, "BMOD????", &control_->BMOD);
    records.Add(CMD_GET_NUMBER, "VLMP????", &control_->VLMP);
    records.Add(CMD_GET_NUMBER, "VOLM????", &control_->VOLM);
    records.Add(CMD_GET_NUMBER, "MUTE????", &control_->MUTE);
    return records.Count();
}

// Changes the stored value and the buttons only; no command goes to the monitor.
void CRCOperation::SetMute(bool on) {
    if (!control_)
        return;
    control_->MUTE = on ? 1 : 0;
    ShowRow(kMuteRow);
}

// ---- Value trios ----

void CRCOperation::AfterValueEvent(const int* value, int volumeBefore) {
    // Acts only on a volume that really changed in single mode. Moving from 20 to 21 shows the
    // sound as unmuted, while entering 20 again leaves mute as it was, and so does a brightness
    // change.
    if (!control_ || value != &control_->VOLM || IsMultiMode() || control_->VOLM == volumeBefore)
        return;
    // The monitor unmutes itself when its volume changes; only the display follows.
    control_->MUTE = 0;
    ShowRow(kMuteRow);
}

void CRCOperation::OnValueSpinDelta(int captionId, int checkId, int editId, int spinId, int sliderId,
                                    const char* format, int* value, NMUPDOWN* change, bool forceStep, int step) {
    // The volume has to be noted before the base runs, since the base may write the new one
    // through value. The other value handlers below follow the same pattern.
    const int before = control_ ? control_->VOLM : 0;
    CBaseOperation::OnValueSpinDelta(captionId, checkId, editId, spinId, sliderId, format, value, change, forceStep,
                                     step);
    AfterValueEvent(value, before);
}

void CRCOperation::OnValueEditKillFocus(int captionId, int checkId, int editId, int spinId, int sliderId,
                                        const char* format, int* value) {
    const int before = control_ ? control_->VOLM : 0;
    CBaseOperation::OnValueEditKillFocus(captionId, checkId, editId, spinId, sliderId, format, value);
    AfterValueEvent(value, before);
}

void CRCOperation::OnValueEditEnter(int captionId, int checkId, int editId, int spinId, int sliderId,
                                    const char* format, int* value, bool quantise, int step) {
    const int before = control_ ? control_->VOLM : 0;
    CBaseOperation::OnValueEditEnter(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
    AfterValueEvent(value, before);
}

void CRCOperation::OnValueSliderReleased(int captionId, int checkId, int editId, int spinId, int sliderId,
                                         const char* format, int* value, bool quantise, int step) {
    const int before = control_ ? control_->VOLM : 0;
    CBaseOperation::OnValueSliderReleased(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
    AfterValueEvent(value, before);
}

void CRCOperation::OnValueSliderTrack(int captionId, int checkId, int editId, int spinId, int sliderId,
                                      const char* format, int* value, bool quantise, int step) {
    const int before = control_ ? control_->VOLM : 0;
    CBaseOperation::OnValueSliderTrack(captionId, checkId, editId, spinId, sliderId, format, value, quantise, step);
    AfterValueEvent(value, before);
}

// ---- Information display ----

void CRCOperation::OnInfoDisplay(const char* command) {
    PanelDataArray monitors;
    // Ends without sending when no monitors could be taken.
    if (!TakeSelectedMonitors(&monitors))
        return;
    // The command is only sent; nothing is stored, so these buttons have no state to show.
    const std::vector<std::string> commands{command};
    RunCommandStrings(&commands, &monitors, kInfoDisplayCaptionId, 0, nullptr, false);
}

// ---- Reading the size ----

int ReceiveRcCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                      void* value) {
    auto* settings = static_cast<ST_MONITOR_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    // A monitor that cannot tell counts as showing no enlargement (11).
    int enlargement = 11;
    // The value is set again after a failed query, so that nothing the query may have left in it
    // is taken for an answer.
    if (model.IsCommandSupported("EMHV????", nullptr) && QueryNumber(handle, "EMHV????", &enlargement) != 0)
        enlargement = 11;
    // Cleared first, so that a monitor without this command does not keep the value of one read
    // earlier. The result of the query below is not checked, and a failure there does not stop the
    // reading.
    settings->picture.PTDF = 0;
    // An answer of 11 or less means no video wall, while 12 already makes it active and locks the
    // size row.
    settings->videoWallActive = enlargement > 11 ? 1 : 0;
    if (model.IsCommandSupported("PTDF????", nullptr))
        QueryNumber(handle, "PTDF????", &settings->picture.PTDF);
    // While a video wall is active the size is not asked for. The stored one stays as it was, and
    // the 0 lets the reading count as a success.
    if (settings->videoWallActive != 0)
        return 0;
    *commandText = "WIDE????";
    // A model without the command also counts as a success and leaves the stored size alone.
    if (!model.IsCommandSupported("WIDE????", nullptr))
        return 0;
    // Only this last query can make the callback report a failure.
    return QueryNumber(handle, "WIDE????", &settings->control.WIDE);
}

// Only the colour mode is fitted here. The size row has its own guard in BuildSendRecords, and
// both mute buttons stay on offer whatever the model or input.
void CRCOperation::FitChoicesToOffer() {
    // A colour mode whose button the model or input does not offer goes out as STD, which the row then shows.
    FitLatchedRowToOffer(this, kRows[kColorModeRow], RowField(kColorModeRow));
}
