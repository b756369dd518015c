/*
 * Builds the page of option settings from one control table and ties its button rows to fields of
 * the settings record through a shared row index. OnInitDialog fetches the record pointers; the
 * methods that need them check for null first. SetMultiMode decides what is shown and SetInputMode
 * what is enabled, both asking small predicates about the model, the input and the picture lock. A
 * click takes its field from RowField and its command from RowCommand, which must agree on each
 * row, and the two record builders turn the same fields into batches for sending and receiving.
 */
#include "Stellwarden/operation/tabs/COptionOperation.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/operation/tabs/LatchedRows.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/control_id.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <array>
#include <cstring>
#include <vector>

namespace {

using Id = COptionOperation;
using Row = COptionOperation::Row;

// ---- The template ----

constexpr int kCaptionX = 10;
constexpr int kCaptionCx = 112;
// Captions run from 10 to 122 (10 + 112), so the buttons start 3 units to the right of them.
constexpr int kButtonX = 125;
constexpr int kRowY = 70; // SELF ADJUST, then one row every kRowStep
constexpr int kRowStep = 16;

constexpr int RowY(int index) {
    // Row 8, the last one on show, starts at 70 + 8 * 16 = 198 and ends at 212, just above the
    // input signal box at 218. Row 9 would start at 214 and run into that box, so it can hold
    // hidden rows only.
    return kRowY + index * kRowStep;
}

// Columns of the button rows: up to four wide buttons, or five narrow ones.
constexpr int WideX(int column) {
    // A button 60 wide plus a gap of 3: columns 0, 1 and 2 start at 125, 188 and 251.
    return kButtonX + column * 63;
}
constexpr int NarrowX(int column) {
    // A button 46 wide plus a gap of 3. Column 4 starts at 125 + 4 * 49 = 321 and ends at 367,
    // which just fits in the group box that ends at 368.
    return kButtonX + column * 49;
}
// The AUDIO SELECT row's buttons, each as wide as its caption needs.
constexpr int kAudioHdmiCx = 44;
constexpr int kAudioStereoMiniCx = 74;
constexpr int kAudioRcaCx = 52;
// The widths differ, so a column's place is the sum of the buttons before it, each with a gap of
// 2. Column 3 starts at 125 + 46 + 76 + 54 = 301. The table holds the widths of columns 0 to 2, so
// 3 is the highest column that may be asked for.
constexpr int AudioSelectX(int column) {
    constexpr int kWidths[] = {kAudioHdmiCx, kAudioStereoMiniCx, kAudioRcaCx};
    int x = kButtonX;
    for (int i = 0; i < column; ++i)
        x += kWidths[i] + 2;
    return x;
}

// The value buttons are made as plain buttons here and turned into latched ones when the page is built.
// clang-format off
constexpr ControlTemplate kControls[] = {
    {ControlKind::PushButton, Id::kClockId, "Synchronize with the computer's clock", 7, 6, 160, 14},
    {ControlKind::GroupBox, Id::kDateTimeGroupId, "DATE/TIME FORMAT", 4, 24, 364, 42},
    {ControlKind::Label, Id::kDateLabelId, "DATE :", kCaptionX, 37, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kDateCheckId, "DATE :", kCaptionX, 37, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kDateYmdId, "YYYY/MM/DD", WideX(0), 35, 60, 14},
    {ControlKind::PushButton, Id::kDateMdyId, "MM/DD/YYYY", WideX(1), 35, 60, 14},
    {ControlKind::PushButton, Id::kDateDmyId, "DD/MM/YYYY", WideX(2), 35, 60, 14},
    {ControlKind::Label, Id::kTimeLabelId, "TIME :", kCaptionX, 51, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kTimeCheckId, "TIME :", kCaptionX, 51, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kTime12Id, "12-HOUR TIME", WideX(0), 49, 60, 14},
    {ControlKind::PushButton, Id::kTime24Id, "24-HOUR TIME", WideX(1), 49, 60, 14},

    {ControlKind::Label, Id::kSelfAdjustLabelId, "SELF ADJUST :", kCaptionX, RowY(0) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kSelfAdjustCheckId, "SELF ADJUST :", kCaptionX, RowY(0) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kSelfAdjustOnId, "ON", WideX(0), RowY(0), 60, 14},
    {ControlKind::PushButton, Id::kSelfAdjustOffId, "OFF", WideX(1), RowY(0), 60, 14},

    {ControlKind::Label, Id::kPowerLabelId, "POWER MANAGEMENT :", kCaptionX, RowY(1) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kPowerCheckId, "POWER MANAGEMENT :", kCaptionX, RowY(1) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kPowerOnId, "ON", WideX(0), RowY(1), 60, 14},
    {ControlKind::PushButton, Id::kPowerOffId, "OFF", WideX(1), RowY(1), 60, 14},

    {ControlKind::Label, Id::kAudioLevelLabelId, "AUDIO LEVEL(STEREO MINI) :", kCaptionX, RowY(2) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kAudioLevelCheckId, "AUDIO LEVEL(STEREO MINI) :", kCaptionX, RowY(2) + 2,
     kCaptionCx, 10},
    {ControlKind::PushButton, Id::kAudioLevelHalfId, "0.5 Vrms", WideX(0), RowY(2), 60, 14},
    {ControlKind::PushButton, Id::kAudioLevelOneId, "1.0 Vrms", WideX(1), RowY(2), 60, 14},

    {ControlKind::Label, Id::kAudioOutputLabelId, "AUDIO OUTPUT(RCA) :", kCaptionX, RowY(3) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kAudioOutputCheckId, "AUDIO OUTPUT(RCA) :", kCaptionX, RowY(3) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kVariable1Id, "VARIABLE1", WideX(0), RowY(3), 60, 14},
    {ControlKind::PushButton, Id::kVariable2Id, "VARIABLE2", WideX(1), RowY(3), 60, 14},
    {ControlKind::PushButton, Id::kFixedId, "FIXED", WideX(2), RowY(3), 60, 14},

    // HDMI AUDIO SELECT and AUDIO SELECT share their place; the model decides which one is shown.
    {ControlKind::Label, Id::kHdmiAudioLabelId, "HDMI AUDIO SELECT :", kCaptionX, RowY(4) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kHdmiAudioCheckId, "HDMI AUDIO SELECT :", kCaptionX, RowY(4) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kHdmiDigitalId, "DIGITAL", WideX(0), RowY(4), 60, 14},
    {ControlKind::PushButton, Id::kHdmiAnalogId, "ANALOG", WideX(1), RowY(4), 60, 14},
    {ControlKind::Label, Id::kAudioSelectLabelId, "AUDIO SELECT :", kCaptionX, RowY(4) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kAudioSelectCheckId, "AUDIO SELECT :", kCaptionX, RowY(4) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kAudioHdmiId, "HDMI", AudioSelectX(0), RowY(4), kAudioHdmiCx, 14},
    {ControlKind::PushButton, Id::kAudioStereoMiniId, "AUDIO(STEREO MIN)", AudioSelectX(1), RowY(4), kAudioStereoMiniCx, 14},
    {ControlKind::PushButton, Id::kAudioRca1Id, "AUDIO1(RCA)", AudioSelectX(2), RowY(4), kAudioRcaCx, 14},
    {ControlKind::PushButton, Id::kAudioRca2Id, "AUDIO2(RCA)", AudioSelectX(3), RowY(4), kAudioRcaCx, 14},

    {ControlKind::Label, Id::kZoom2LabelId, "ZOOM2 SPECIAL SETTING :", kCaptionX, RowY(5) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kZoom2CheckId, "ZOOM2 SPECIAL SETTING :", kCaptionX, RowY(5) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kZoom2OnId, "ON", WideX(0), RowY(5), 60, 14},
    {ControlKind::PushButton, Id::kZoom2OffId, "OFF", WideX(1), RowY(5), 60, 14},

    {ControlKind::Label, Id::kScanLabelId, "SCAN MODE :", kCaptionX, RowY(6) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kScanCheckId, "SCAN MODE :", kCaptionX, RowY(6) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kScanMode1Id, "MODE1", WideX(0), RowY(6), 60, 14},
    {ControlKind::PushButton, Id::kScanMode2Id, "MODE2", WideX(1), RowY(6), 60, 14},
    {ControlKind::PushButton, Id::kScanMode3Id, "MODE3", WideX(2), RowY(6), 60, 14},

    {ControlKind::Label, Id::kColorSystemLabelId, "COLOR SYSTEM :", kCaptionX, RowY(7) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kColorSystemCheckId, "COLOR SYSTEM :", kCaptionX, RowY(7) + 2, kCaptionCx, 10},
    {ControlKind::DropDownList, Id::kColorSystemListId, "", WideX(0), RowY(7), 80, 90},

    {ControlKind::Label, Id::kFanLabelId, "FAN SPEED :", kCaptionX, RowY(8) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kFanCheckId, "FAN SPEED :", kCaptionX, RowY(8) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kFanAutoId, "AUTO", NarrowX(0), RowY(8), 46, 14},
    {ControlKind::PushButton, Id::kFan1Id, "1", NarrowX(1), RowY(8), 46, 14},
    {ControlKind::PushButton, Id::kFan2Id, "2", NarrowX(2), RowY(8), 46, 14},
    {ControlKind::PushButton, Id::kFan3Id, "3", NarrowX(3), RowY(8), 46, 14},
    {ControlKind::PushButton, Id::kFan4Id, "4", NarrowX(4), RowY(8), 46, 14},

    // Kept in step with the model and the record, never shown.
    {ControlKind::Label, Id::kQuickShootLabelId, "QUICK SHOOT :", kCaptionX, RowY(9) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kQuickShootCheckId, "QUICK SHOOT :", kCaptionX, RowY(9) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kQuickShootOnId, "ON", WideX(0), RowY(9), 60, 14},
    {ControlKind::PushButton, Id::kQuickShootOffId, "OFF", WideX(1), RowY(9), 60, 14},
    {ControlKind::Label, Id::kDoubleSpeedLabelId, "DOUBLE SPEED DRIVE :", kCaptionX, RowY(9) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kDoubleSpeedCheckId, "DOUBLE SPEED DRIVE :", kCaptionX, RowY(9) + 2, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kDoubleSpeedOnId, "ON", WideX(0), RowY(9), 60, 14},
    {ControlKind::PushButton, Id::kDoubleSpeedOffId, "OFF", WideX(1), RowY(9), 60, 14},
    {ControlKind::Label, Id::kOffTimerLabelId, "OFF TIMER :", kCaptionX, RowY(9) + 2, kCaptionCx, 10},
    {ControlKind::CheckBox, Id::kOffTimerCheckId, "OFF TIMER :", kCaptionX, RowY(9) + 2, kCaptionCx, 10},
    {ControlKind::DropDownList, Id::kOffTimerListId, "", WideX(0), RowY(9), 60, 90},

    {ControlKind::GroupBox, Id::kInputSignalGroupId, "Input Signal (Set Only)", 4, 218, 364, 62},
    {ControlKind::Label, Id::kLines480LabelId, "480 LINES :", kCaptionX, 232, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kPx480AutoId, "AUTO", NarrowX(0), 230, 46, 14},
    {ControlKind::PushButton, Id::kPx640x480Id, "640x480", NarrowX(1), 230, 46, 14},
    {ControlKind::PushButton, Id::kPx848x480Id, "848x480", NarrowX(2), 230, 46, 14},
    {ControlKind::Label, Id::kLines768LabelId, "768 LINES :", kCaptionX, 248, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kPx768AutoId, "AUTO", NarrowX(0), 246, 46, 14},
    {ControlKind::PushButton, Id::kPx1024x768Id, "1024x768", NarrowX(1), 246, 46, 14},
    {ControlKind::PushButton, Id::kPx1280x768Id, "1280x768", NarrowX(2), 246, 46, 14},
    {ControlKind::PushButton, Id::kPx1360x768Id, "1360x768", NarrowX(3), 246, 46, 14},
    {ControlKind::PushButton, Id::kPx1366x768Id, "1366x768", NarrowX(4), 246, 46, 14},
    {ControlKind::Label, Id::kLines1050LabelId, "1050 LINES :", kCaptionX, 264, kCaptionCx, 10},
    {ControlKind::PushButton, Id::kPx1400x1050Id, "1400x1050", NarrowX(0), 262, 46, 14},
    {ControlKind::PushButton, Id::kPx1680x1050Id, "1680x1050", NarrowX(1), 262, 46, 14},

    {ControlKind::PushButton, Id::kSendId, "Send", 236, 298, 60, 16},
    {ControlKind::PushButton, Id::kReceiveId, "Receive", 302, 298, 60, 16},
};
// clang-format on
constexpr DialogTemplate kTemplate{"", 372, 322, kControls};

// ---- The latched rows ----

// In the order of COptionOperation::Row.
constexpr LatchedRow kRows[Id::kRowCount] = {
    {Id::kAudioOutputCheckId,
     Id::kAudioOutputLabelId,
     {{{Id::kVariable1Id, 0}, {Id::kVariable2Id, 2}, {Id::kFixedId, 1}}},
     3,
     0},
    {Id::kAudioLevelCheckId, Id::kAudioLevelLabelId, {{{Id::kAudioLevelHalfId, 1}, {Id::kAudioLevelOneId, 0}}}, 2, 1},
    {Id::kZoom2CheckId, Id::kZoom2LabelId, {{{Id::kZoom2OnId, 1}, {Id::kZoom2OffId, 0}}}, 2, 1},
    {Id::kPowerCheckId, Id::kPowerLabelId, {{{Id::kPowerOnId, 1}, {Id::kPowerOffId, 0}}}, 2, 1},
    {Id::kSelfAdjustCheckId, Id::kSelfAdjustLabelId, {{{Id::kSelfAdjustOnId, 1}, {Id::kSelfAdjustOffId, 0}}}, 2, 1},
    {Id::kScanCheckId, Id::kScanLabelId, {{{Id::kScanMode1Id, 0}, {Id::kScanMode2Id, 1}, {Id::kScanMode3Id, 2}}}, 3, 0},
    {Id::kFanCheckId,
     Id::kFanLabelId,
     {{{Id::kFanAutoId, 0}, {Id::kFan1Id, 1}, {Id::kFan2Id, 2}, {Id::kFan3Id, 3}, {Id::kFan4Id, 4}}},
     5,
     0},
    {Id::kDateCheckId, Id::kDateLabelId, {{{Id::kDateYmdId, 0}, {Id::kDateMdyId, 1}, {Id::kDateDmyId, 2}}}, 3, 0},
    {Id::kTimeCheckId, Id::kTimeLabelId, {{{Id::kTime12Id, 1}, {Id::kTime24Id, 0}}}, 2, 0},
    {Id::kHdmiAudioCheckId, Id::kHdmiAudioLabelId, {{{Id::kHdmiDigitalId, 0}, {Id::kHdmiAnalogId, 1}}}, 2, 0},
    {Id::kAudioSelectCheckId,
     Id::kAudioSelectLabelId,
     {{{Id::kAudioHdmiId, 0}, {Id::kAudioStereoMiniId, 1}, {Id::kAudioRca1Id, 2}, {Id::kAudioRca2Id, 3}}},
     4,
     1},
    {Id::kQuickShootCheckId, Id::kQuickShootLabelId, {{{Id::kQuickShootOnId, 1}, {Id::kQuickShootOffId, 0}}}, 2, 1},
    {Id::kDoubleSpeedCheckId, Id::kDoubleSpeedLabelId, {{{Id::kDoubleSpeedOnId, 1}, {Id::kDoubleSpeedOffId, 0}}}, 2, 1},
};

// The rows whose check box or label the mode switch shows; the two audio rows and COLOR SYSTEM have their own
// rules, the hidden rows are never shown.
constexpr Row kCaptionedRows[] = {Id::kAudioOutputRow, Id::kAudioLevelRow, Id::kZoom2Row,
                                  Id::kSelfAdjustRow,  Id::kPowerRow,      Id::kScanRow,
                                  Id::kFanRow,         Id::kDateRow,       Id::kTimeRow};

// Input signal buttons (set only) and their PXSL values.
constexpr RowButton kInputSignalButtons[] = {
    {Id::kPx480AutoId, 10},  {Id::kPx640x480Id, 6},   {Id::kPx848x480Id, 5},  {Id::kPx768AutoId, 9},
    {Id::kPx1024x768Id, 3},  {Id::kPx1280x768Id, 2},  {Id::kPx1360x768Id, 1}, {Id::kPx1366x768Id, 0},
    {Id::kPx1400x1050Id, 8}, {Id::kPx1680x1050Id, 7},
};

// Audio select commands by input-list position.
constexpr const char* kAudioSelectCommands[kSettingInputCount] = {
    nullptr, "ASDP", "ASHP", "ASAP", "ASCP", "ASDA", "ASHA", "ASCA", "ASSA", "ASVA", nullptr, nullptr, "ASC2", "ASV2",
};

// The receive record of an input without an audio select command.
constexpr char kNoAudioSelectQuery[] = "ASHP????";

// The list offers the values 0 to 23.
constexpr int kOffTimerHours = 24;

} // namespace

COptionOperation::COptionOperation(QWidget* parent) : CBaseOperation(IDD, parent, kIdsReceivingOption, kReceiveId) {
    // The controls have to exist before MakeLatchedRows, which turns the plain value buttons of
    // the template into latched ones.
    BuildDialogControls(this, kTemplate);
    MakeLatchedRows(this, kRows);
}

bool COptionOperation::OnInitDialog() {
    // Both pointers are set together, so a check of option_ also covers picture_. Without settings
    // they are not set here, and the record builders and SetInputMode then have nothing to work
    // on. The base class gets the address of the record's own received flag, not a copy of its
    // value.
    if (Settings()) {
        option_ = &Settings()->option;
        picture_ = &Settings()->picture;
        SetReceivedFlag(&option_->received);
    }
    // Each entry carries its own index as its value, and its text comes from consecutive string
    // IDs. OnColorSystemSelect depends on this when it compares the list's index directly with
    // CSYS.
    auto* colorSystems = ui::FindControl<QComboBox>(this, kColorSystemListId);
    for (int i = 0; i < kColorSystemCount; ++i)
        colorSystems->addItem(ui::LoadResQString(kFirstColorSystemTextId + i), i);
    auto* offTimer = ui::FindControl<QComboBox>(this, kOffTimerListId);
    for (int hour = 0; hour < kOffTimerHours; ++hour)
        offTimer->addItem(QString::number(hour), hour);

    // The row arrives as an index into kRows and is cast straight to Row, so the table has to keep
    // the order of the enum; a row out of place would send another row's command.
    ConnectLatchedRows(this, kRows, [this](int row, RowButton button) {
        // QUICK SHOOT is only shown in step; nothing is ever sent for it.
        if (row != kQuickShootRow)
            OnRowButton(static_cast<Row>(row), button.value);
    });
    // QComboBox emits activated when the operator picks an entry, not when code changes the index,
    // so filling the list from the record sends nothing.
    connect(colorSystems, &QComboBox::activated, this, [this] { OnColorSystemSelect(); });
    // The button is captured by value, so each handler keeps its own PXSL value after the loop has
    // moved on.
    for (const RowButton& button : kInputSignalButtons)
        OnCommand(this, button.id, [this, button] { OnInputSignal(button.value); });
    OnCommand(this, kClockId, [this] { OnSetClock(); });
    OnCommand(this, kSendId, [this] { OnSend(); });
    OnCommand(this, kReceiveId, [this] { OnReceive(); });

    // Hiding these once is enough, because SetMultiMode names none of them among the controls it
    // shows. They still exist and have to, since SetInputMode and SetMultiMode look them up and
    // set their state.
    for (int id : {kQuickShootCheckId, kQuickShootLabelId, kQuickShootOnId, kQuickShootOffId, kDoubleSpeedCheckId,
                   kDoubleSpeedLabelId, kDoubleSpeedOnId, kDoubleSpeedOffId, kOffTimerCheckId, kOffTimerLabelId,
                   kOffTimerListId})
        ui::FindControlWidget(this, id)->hide();
    // This comes last, when the record pointers are set, the lists are filled and the handlers are
    // connected.
    Refresh();
    return true;
}

// ---- What the model and the input allow ----


bool COptionOperation::PictureLocked() const {
    // Any value of PTDF other than 0 counts as locked, and so does nothing else: without a record
    // the picture is unlocked. The value is as fresh as the last receive, because
    // BuildReceiveRecords asks for PTDF along with the options.
    return picture_ && picture_->PTDF != 0;
}

bool COptionOperation::IsPcInput() const {
    // An input counts as a PC input when it has a PC input name; a null name means that it is
    // something else.
    return GetPcInputName(InputMode()) != nullptr;
}

bool COptionOperation::IsPcAnalogInput() const {
    return IsPcInput() && IsAnalogInput(InputMode());
}

bool COptionOperation::IsVideoInput() const {
    return IsVideoInputIndex(InputMode());
}

// A ColorSystem setting other than 0 shows the row on any model. With the setting at 0 it is shown
// unless the model is family 4 or later, so it is also shown while no model is known.
bool COptionOperation::ColorSystemShown() const {
    return theAppSettings.ColorSystem != 0 || !(Model() && Model()->IsFamily4OrLater());
}

// The power row has two commands with a field each: PMAV on an input that is not a PC input, if
// supported, and PMNG otherwise. RowField and RowCommand both ask here, so that a PMAV value never
// lands in the PMNG field or the other way round.
bool COptionOperation::UsesPmav() const {
    return !IsPcInput() && Supports("PMAV");
}

// Input 2 gives ASHP; inputs 0, 10 and 11 have no command and give false, as does a position
// outside the table. On false the string is left as it was, and RowCommand relies on that to
// return an empty one.
bool COptionOperation::GetAudioSelectCommand(int inputMode, std::string* command) {
    if (inputMode < 0 || inputMode >= kSettingInputCount || !kAudioSelectCommands[inputMode])
        return false;
    *command = kAudioSelectCommands[inputMode];
    return true;
}

bool COptionOperation::AudioSelectSupported() const {
    std::string command;
    // The name is looked up first, so Supports is not asked about an empty command when the input
    // has none.
    return GetAudioSelectCommand(InputMode(), &command) && Supports(command.c_str());
}

// ---- The rows ----

int* COptionOperation::RowField(Row row) const {
    // The result depends on the current input for the power and audio select rows, so a pointer
    // must not be kept across a change of input. It is null before the record is there, and
    // callers that dereference it have to rule that out first.
    if (!option_)
        return nullptr;
    switch (row) {
    case kAudioOutputRow:
        return &option_->AOUT;
    case kAudioLevelRow:
        return &option_->AIVP;
    case kZoom2Row:
        return &option_->Z2SP;
    case kPowerRow:
        // This must make the same choice as RowCommand does for this row.
        return UsesPmav() ? &option_->PMAV : &option_->PMNG;
    case kSelfAdjustRow:
        return &option_->AADJ;
    case kScanRow:
        return &option_->SCAN;
    case kFanRow:
        return &option_->FCTL;
    case kDateRow:
        return &option_->DTFT;
    case kTimeRow:
        return &option_->TMFT;
    case kHdmiAudioRow:
        return &option_->HMDA;
    case kAudioSelectRow: {
        const int input = InputMode();
        // Audio select keeps one value per input, so switching the input shows another element
        // instead of overwriting the last one. An input outside the array gives null.
        return input >= 0 && input < kSettingInputCount ? &option_->audioSelect[input] : nullptr;
    }
    case kQuickShootRow:
        return &option_->QSAV;
    case kDoubleSpeedRow:
        return &option_->DBSP;
    case kRowCount:
        break;
    }
    return nullptr;
}

// Gives the four-letter command that belongs to RowField's field for the same row. It is empty for
// audio select on an input without such a command, which OnRowButton and BuildReceiveRecords both
// test for.
std::string COptionOperation::RowCommand(Row row) const {
    switch (row) {
    case kAudioOutputRow:
        return "AOUT";
    case kAudioLevelRow:
        return "AIVP";
    case kZoom2Row:
        return "Z2SP";
    case kPowerRow:
        return UsesPmav() ? "PMAV" : "PMNG";
    case kSelfAdjustRow:
        return "AADJ";
    case kScanRow:
        return "SCAN";
    case kFanRow:
        return "FCTL";
    case kDateRow:
        return "DTFT";
    case kTimeRow:
        return "TMFT";
    case kHdmiAudioRow:
        return "HMDA";
    case kAudioSelectRow: {
        std::string command;
        // The result can be ignored, because the string stays empty when there is no command.
        GetAudioSelectCommand(InputMode(), &command);
        return command;
    }
    case kQuickShootRow:
        return "QSAV";
    case kDoubleSpeedRow:
        return "DBSP";
    case kRowCount:
        break;
    }
    return {};
}

void COptionOperation::ShowRow(Row row) {
    // The field is looked up anew on each call, so the pushed button follows the current input as
    // well as the current value.
    ShowLatchedRow(this, kRows[row], RowField(row));
}

void COptionOperation::ShowAllRows() {
    for (int row = 0; row < kRowCount; ++row)
        ShowRow(static_cast<Row>(row));
}

void COptionOperation::EnableRow(Row row, bool enabled) {
    EnableLatchedRow(this, kRows[row], enabled);
}

// ---- The page contract ----

void COptionOperation::SetMultiMode(bool multi) {
    CBaseOperation::SetMultiMode(multi);
    if (option_)
        SetComboValue(kColorSystemListId, option_->CSYS);
    for (Row row : kCaptionedRows)
        ShowLatchedRowCaption(this, kRows[row], multi);

    // The check box and the label lie on the same spot: the box is for multi mode, where items are
    // ticked for Send, and the label for single mode. The list is needed in both.
    const bool colorSystem = ColorSystemShown();
    ui::FindControlWidget(this, kColorSystemCheckId)->setVisible(colorSystem && multi);
    ui::FindControlWidget(this, kColorSystemLabelId)->setVisible(colorSystem && !multi);
    ui::FindControlWidget(this, kColorSystemListId)->setVisible(colorSystem);

    const bool hdmiAudio = Supports("HMDA");
    // The two audio rows share one place on the page, so exactly one may be visible. A model that
    // supports HMDA gets the HDMI row, any other the audio select row.
    const Row shownAudio = hdmiAudio ? kHdmiAudioRow : kAudioSelectRow;
    const Row hiddenAudio = hdmiAudio ? kAudioSelectRow : kHdmiAudioRow;
    ShowLatchedRowCaption(this, kRows[shownAudio], multi);
    // Both captions of the row that loses are hidden directly, since ShowLatchedRowCaption would
    // pick one of them to show for the mode.
    ui::FindControlWidget(this, kRows[hiddenAudio].checkId)->hide();
    ui::FindControlWidget(this, kRows[hiddenAudio].labelId)->hide();
    // The buttons overlap as well, so both rows are gone through and one set is shown while the
    // other is hidden.
    for (const Row row : {kHdmiAudioRow, kAudioSelectRow}) {
        for (const RowButton& button : kRows[row].Buttons())
            ui::FindControlWidget(this, button.id)->setVisible(row == shownAudio);
    }

    // Multi mode starts with no item ticked, so that a tick left from an earlier selection does
    // not send its value to the monitors chosen now. The loop over kRows includes the hidden rows;
    // COLOR SYSTEM and OFF TIMER are not in that table and are cleared separately.
    if (multi) {
        for (const LatchedRow& row : kRows)
            ui::FindControl<QAbstractButton>(this, row.checkId)->setChecked(false);
        ui::FindControl<QAbstractButton>(this, kColorSystemCheckId)->setChecked(false);
        ui::FindControl<QAbstractButton>(this, kOffTimerCheckId)->setChecked(false);
    }
    // Send works on ticked items, and the check boxes are on show in multi mode only.
    ui::FindControlWidget(this, kSendId)->setVisible(multi);
}

void COptionOperation::EnableInputSignalButtons() {
    // The choice of a signal needs an analogue PC input and an unlocked picture; without both the
    // whole group is disabled.
    const bool signal = IsPcAnalogInput() && !PictureLocked();
    ui::FindControlWidget(this, kInputSignalGroupId)->setEnabled(signal);
    for (int id : {kPx640x480Id, kPx848x480Id, kPx1024x768Id, kPx1280x768Id, kPx1360x768Id, kPx1366x768Id})
        ui::FindControlWidget(this, id)->setEnabled(signal);
    ui::FindControlWidget(this, kLines480LabelId)->setEnabled(signal);
    ui::FindControlWidget(this, kLines768LabelId)->setEnabled(signal);
    // Support is asked for PXSL with this very value, because a monitor may know the command but
    // not its AUTO settings: 10 for 480 lines and 9 for 768 lines.
    ui::FindControlWidget(this, kPx480AutoId)->setEnabled(signal && Supports(WithValue("PXSL", 10).c_str()));
    ui::FindControlWidget(this, kPx768AutoId)->setEnabled(signal && Supports(WithValue("PXSL", 9).c_str()));
    // The answer for value 8, 1400x1050, decides for the whole line, including 1680x1050 with
    // value 7.
    const bool lines1050 = signal && Supports(WithValue("PXSL", 8).c_str());
    for (int id : {kLines1050LabelId, kPx1400x1050Id, kPx1680x1050Id})
        ui::FindControlWidget(this, id)->setEnabled(lines1050);
}

void COptionOperation::EnableAudioSelect() {
    // With HMDA the audio select row is hidden by SetMultiMode, so its buttons need no further
    // rules.
    if (Supports("HMDA")) {
        EnableRow(kHdmiAudioRow, true);
        return;
    }
    const bool enabled = AudioSelectSupported();
    EnableRow(kAudioSelectRow, enabled);
    const int input = InputMode();
    // HDMI can be chosen on inputs 2 and 6 only, whose commands are ASHP and ASHA. The single
    // buttons come after EnableRow, so that the state of the whole row does not overwrite theirs.
    ui::FindControlWidget(this, kAudioHdmiId)->setEnabled(enabled && (input == 2 || input == 6));
    // Support is asked for the input's own command with value 2, AUDIO1; the answer also stands
    // for AUDIO2 with value 3. On input 2 that is ASHP with 2.
    const bool rca = enabled && Supports(WithValue(RowCommand(kAudioSelectRow), 2).c_str());
    ui::FindControlWidget(this, kAudioRca1Id)->setEnabled(rca);
    ui::FindControlWidget(this, kAudioRca2Id)->setEnabled(rca);
}

void COptionOperation::SetInputMode(int inputMode) {
    CBaseOperation::SetInputMode(inputMode);
    // Input 0 stops here after the base class has taken it, and the controls keep the state of the
    // input before.
    if (inputMode == 0 || !option_)
        return;
    SetComboValue(kColorSystemListId, option_->CSYS);
    SetComboValue(kOffTimerListId, option_->OFTM);

    const bool locked = PictureLocked();
    ui::FindControlWidget(this, kPx1366x768Id)->setVisible(Model() && Model()->IsFamily7Model6Or9Or15());
    EnableInputSignalButtons();
    EnableAudioSelect();

    // BuildSendRecords repeats the test for the video input and the lock; keep the two in step, or
    // an enabled item is never sent.
    const bool colorSystem = IsVideoInput() && Supports("CSYS") && !locked;
    auto* colorCheck = ui::FindControl<QAbstractButton>(this, kColorSystemCheckId);
    colorCheck->setEnabled(colorSystem);
    // The tick has to go with the row. BuildSendRecords does not ask whether CSYS is supported, so
    // a box that stayed ticked while disabled could still put the command into the batch.
    if (!colorSystem)
        colorCheck->setChecked(false);
    ui::FindControlWidget(this, kColorSystemLabelId)->setEnabled(colorSystem);
    ui::FindControlWidget(this, kColorSystemListId)->setEnabled(colorSystem);

    EnableRow(kQuickShootRow, Supports("QSAV"));
    EnableRow(kDoubleSpeedRow, Supports("DBSP"));
    EnableRow(kAudioOutputRow, Supports("AOUT"));
    PanelDataArray monitors = SelectedMonitors();
    // Bit 0 of the first selected monitor's flags speaks for the whole selection: flags of 5 have
    // the bit, flags of 4 do not. An empty selection counts as having no board.
    const bool expansionBoard = !monitors.empty() && (monitors.front()->optionFlags & 1) != 0;
    // VARIABLE2 needs the board on top of AOUT. This has to follow EnableRow for the same row,
    // which would otherwise undo it.
    ui::FindControlWidget(this, kVariable2Id)->setEnabled(Supports("AOUT") && expansionBoard);
    EnableRow(kAudioLevelRow, Supports("AIVP"));
    // ZOOM2 is open under the same input and lock conditions under which BuildSendRecords includes
    // Z2SP.
    EnableRow(kZoom2Row, IsPcAnalogInput() && Supports("Z2SP") && !locked);
    EnableRow(kPowerRow, Supports("PMNG"));
    EnableRow(kSelfAdjustRow, Supports("AADJ") && !locked);
    EnableRow(kScanRow, !IsPcInput() && Supports("SCAN") && !locked);
    EnableRow(kFanRow, Supports("FCTL"));
    // Support for DTFT and TMFT is not enough for the date and time rows; the model must also be
    // family 7 model 9 or later, so without a known model both are disabled.
    const bool family7Model9 = Model() && Model()->IsFamily7Model9OrLater();
    EnableRow(kDateRow, Supports("DTFT") && family7Model9);
    EnableRow(kTimeRow, Supports("TMFT") && family7Model9);
    ui::FindControlWidget(this, kClockId)->setEnabled(Supports("DATE"));
    ui::FindControlWidget(this, kOffTimerListId)->setEnabled(Supports("OFTM"));

    // The audio select field and the choice between PMAV and PMNG depend on the input, so the
    // pushed buttons have to be set again after each change, even if no value in the record has
    // changed.
    ShowAllRows();
}

// Writes one set record per item into out and returns their number, 0 without a record. With
// allItems the check boxes are ignored, but the conditions on input, lock and application settings
// still hold.
int COptionOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    if (!option_)
        return 0;
    const auto ticked = [&](int checkId) {
        return allItems || ui::FindControl<QAbstractButton>(this, checkId)->isChecked();
    };
    const bool locked = PictureLocked();
    RecordList records(out);
    // An item goes out when its own condition holds and it is ticked or everything is wanted. The
    // arguments are evaluated before the call even if the condition is false, so a value passed
    // here must always be readable.
    const auto add = [&](bool when, int checkId, const std::string& command, int value) {
        if (when && ticked(checkId))
            records.Add(CMD_SET, WithValue(command, value));
    };
    add(ColorSystemShown() && IsVideoInput() && !locked, kColorSystemCheckId, "CSYS", option_->CSYS);
    add(true, kAudioOutputCheckId, "AOUT", option_->AOUT);
    add(!locked, kSelfAdjustCheckId, "AADJ", option_->AADJ);
    // Dereferencing is possible here because option_ was checked above and the power row has a
    // field on any input.
    add(true, kPowerCheckId, RowCommand(kPowerRow), *RowField(kPowerRow));
    add(true, kHdmiAudioCheckId, "HMDA", option_->HMDA);
    add(true, kOffTimerCheckId, "OFTM", option_->OFTM);
    add(theAppSettings.DoubleSpeedDrive != 0, kDoubleSpeedCheckId, "DBSP", option_->DBSP);
    add(true, kAudioLevelCheckId, "AIVP", option_->AIVP);
    add(IsPcAnalogInput() && !locked, kZoom2CheckId, "Z2SP", option_->Z2SP);
    add(!IsPcInput() && !locked, kScanCheckId, "SCAN", option_->SCAN);
    // The test has to stand outside add: for an input outside the table RowField gives null, and
    // the argument would be dereferenced before add could look at a condition.
    if (AudioSelectSupported())
        add(true, kAudioSelectCheckId, RowCommand(kAudioSelectRow), *RowField(kAudioSelectRow));
    add(true, kFanCheckId, "FCTL", option_->FCTL);
    add(true, kDateCheckId, "DTFT", option_->DTFT);
    add(true, kTimeCheckId, "TMFT", option_->TMFT);
    return records.Count();
}

// Writes the queries whose answers fill the option record and returns their number. The records
// hold pointers into the settings, so those must outlive the batch that uses them.
int COptionOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    if (!option_)
        return 0;
    RecordList records(out);
    const auto query = [&](const std::string& command, int* field, bool read = true) {
        records.Add(read ? CMD_GET_NUMBER : CMD_SKIP, command + "????", field);
    };
    query("AOUT", &option_->AOUT);
    query("AADJ", &option_->AADJ);
    // Command and field come from the same choice between PMAV and PMNG, so the answer lands in
    // the field that the row shows.
    query(RowCommand(kPowerRow), RowField(kPowerRow));
    query("HMDA", &option_->HMDA);
    query("SCAN", &option_->SCAN, !IsPcInput());
    query("OFTM", &option_->OFTM);
    // DBSP here and CSYS below are left out altogether when the application does not offer them,
    // so the number of records varies with the settings and the model.
    if (theAppSettings.DoubleSpeedDrive != 0)
        query("DBSP", &option_->DBSP);
    query("AIVP", &option_->AIVP);
    query("Z2SP", &option_->Z2SP, IsPcAnalogInput());
    if (ColorSystemShown())
        query("CSYS", &option_->CSYS, IsVideoInput());
    // There are three cases. A supported command is read, a known but unsupported one is skipped
    // under its own name, and an input without a command, such as 10, gets a skip record with a
    // fixed text, so one audio record is always present.
    const std::string audio = RowCommand(kAudioSelectRow);
    if (!audio.empty())
        query(audio, RowField(kAudioSelectRow), AudioSelectSupported());
    else
        records.Add(CMD_SKIP, kNoAudioSelectQuery, RowField(kAudioSelectRow));
    query("FCTL", &option_->FCTL);
    query("DTFT", &option_->DTFT);
    query("TMFT", &option_->TMFT);
    // The lock belongs to the picture record but is read here as well, because PictureLocked
    // decides which rows of this page are enabled and sent.
    query("PTDF", &picture_->PTDF);
    return records.Count();
}

// ---- The controls ----

void COptionOperation::OnRowButton(Row row, int buttonValue) {
    // Field and command are looked up at the moment of the click, since both can change with the
    // input.
    int* field = RowField(row);
    // The value is appended as four digits: button 3 of the fan row makes \"FCTL%04d\" into
    // FCTL0003.
    const std::string command = RowCommand(row);
    // This ends the click without a record, and for audio select on an input that has no command.
    if (!field || command.empty())
        return;
    // The button already pushed sends nothing.
    if (!IsRowValuePushed(this, kRows[row], buttonValue))
        OnValueButton(kSendCaptionId, kRows[row].checkId, (command + "%04d").c_str(), buttonValue, field);
    // Runs whether or not anything was sent. The click may have moved the latch, and this sets the
    // buttons back to what the field holds.
    ShowRow(row);
}

void COptionOperation::OnColorSystemSelect() {
    auto* list = ui::FindControl<QComboBox>(this, kColorSystemListId);
    // Nothing is sent when the list has no selection or when the entry chosen is the value already
    // in the record. The index may be compared with CSYS because the two are equal by the way the
    // list is filled.
    if (!option_ || list->currentIndex() < 0 || list->currentIndex() == option_->CSYS)
        return;
    OnValueComboSelect(kSendCaptionId, kColorSystemCheckId, kColorSystemListId, "CSYS%04d", &option_->CSYS);
}

void COptionOperation::OnInputSignal(int value) {
    // The signal is set only: the value goes to the selected monitors as a PXSL command, but no
    // field of the record takes it, so these buttons do not show a current choice.
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty())
        return;
    const std::vector<std::string> commands{WithValue("PXSL", value)};
    RunCommandStrings(&commands, &monitors, kSendCaptionId, 0, nullptr, false);
}

void COptionOperation::OnSetClock() {
    PanelDataArray monitors;
    // Without monitors to send to, nothing happens.
    if (!TakeSelectedMonitors(&monitors))
        return;
    // The batch sender puts the computer's local time into the record ("DATEyymmddhhmm").
    ST_MONITOR_COMMAND record;
    // The record has no field to fill, as the clock is written and not read back.
    PutRecord(&record, CMD_SET_CLOCK, "DATE", nullptr);
    RunCommandBatch(1, &record, &monitors, kSettingTimeCaptionId, 0, nullptr, false);
}

void COptionOperation::OnSend() {
    SendCheckedItems(kSendCaptionId);
}

void COptionOperation::OnReceive() {
    ReceiveFromOneMonitor();
}

void COptionOperation::FitChoicesToOffer() {
    // Goes through the latched rows, hidden ones included, each with its field for the current
    // input. The COLOR SYSTEM and OFF TIMER lists are not part of kRows and are left as they are.
    for (int row = 0; row < kRowCount; ++row)
        FitLatchedRowToOffer(this, kRows[row], RowField(static_cast<Row>(row)));
}
