/*
 * Builds and runs a picture settings page: value rows with slider, edit and spin, rows of latched
 * mode buttons, and two lists. The kRows and kModeRows tables tie control ids to command texts,
 * and FieldOfRow ties the value rows to the settings record. A click sends its command and the
 * Update methods then redraw latches and enables from the record. Whole-page reads and sends are
 * laid out as command records, and callbacks on the batch worker thread handle commands whose
 * order or need depends on other values. Colour mode, colour temperature, gamma and test pattern
 * gate one another, so the update order matters.
 */
#include "Stellwarden/operation/tabs/CPCPictureOperation.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/tabs/MonitorSettingDefaults.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PictureCommands.h"
#include "Stellwarden/operation/tabs/PictureRows.h"
#include "Stellwarden/operation/tabs/PictureStrings.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "link/common/TpxTypes.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <cstring>
#include <string>

namespace {

using Id = CPCPictureOperation;

// ---- Value rows ----

enum RowIndex : int {
    // These values index both kRows and the field list in FieldOfRow. A new row has to go into all
    // three at the same position, or a slider will edit another row's field.
    kContrast,
    kBlackLevel,
    kTint,
    kColors,
    kSharpness,
    kBright,
    kGainR,
    kGainG,
    kGainB,
    kOffsetR,
    kOffsetG,
    kOffsetB,
    kAnalogGain,
    kAnalogOffset,
    kPatternR,
    kPatternG,
    kPatternB,
    kRowCount
};
// Each row holds its caption, the ids of its controls and a printf-style command format; a
// contrast of 30 becomes "CONT0030". The six white-balance rows name the same check box, so they
// are ticked and sent as one group.
constexpr PictureValueRow kRows[kRowCount] = {
    {"CONTRAST :", 1123, 1014, 1095, 1096, 1097, "CONT%04d"},
    {"BLACK LEVEL :", 1124, 1015, 1033, 1031, 1032, "BLVL%04d"},
    {"TINT :", 1133, 1017, 1055, 1056, 1057, "TINT%04d"},
    {"COLORS :", 1134, 1018, 1058, 1059, 1060, "COLR%04d"},
    {"SHARPNESS :", 1126, 1016, 1052, 1053, 1054, "SHRP%04d"},
    {"BRIGHT :", 1100, 1101, 1105, 1106, 1107, "VLMP%04d"},
    {"R-CONTRAST :", 1128, Id::kUserCheckId, 1026, 1024, 1025, "CRTR%04d"},
    {"G-CONTRAST :", 1129, Id::kUserCheckId, 1047, 1045, 1046, "CRTG%04d"},
    {"B-CONTRAST :", 1130, Id::kUserCheckId, 1050, 1048, 1049, "CRTB%04d"},
    {"R-OFFSET :", 381, Id::kUserCheckId, 365, 366, 367, "OFSR%04d"},
    {"G-OFFSET :", 382, Id::kUserCheckId, 368, 369, 371, "OFSG%04d"},
    {"B-OFFSET :", 383, Id::kUserCheckId, 372, 373, 374, "OFSB%04d"},
    {"ANALOG GAIN :", 1135, 1019, 1061, 1062, 1063, "ANGA%04d"},
    {"ANALOG OFFSET :", 1136, 1020, 1064, 1065, 1066, "ANOF%04d"},
    {"R :", 384, 1080, 370, 375, 376, "PTDR%04d"},
    {"G :", 385, 1082, 377, 378, 379, "PTDG%04d"},
    {"B :", 389, 1083, 390, 391, 392, "PTDB%04d"},
};
constexpr int kWhiteBalanceRows[] = {kGainR, kGainG, kGainB, kOffsetR, kOffsetG, kOffsetB};
// BuildSendRecords pairs this order with its own array of PTDR, PTDG and PTDB by index, so the two
// must stay in step.
constexpr int kPatternRows[] = {kPatternR, kPatternG, kPatternB};
// Pointers to the same six rows as kWhiteBalanceRows, in the form that the group builder in
// BuildControls takes.
constexpr const PictureValueRow* kWhiteBalanceRowsInOrder[] = {&kRows[kGainR],   &kRows[kGainG],   &kRows[kGainB],
                                                               &kRows[kOffsetR], &kRows[kOffsetG], &kRows[kOffsetB]};
constexpr const PictureValueRow* kPatternRowsInOrder[] = {&kRows[kPatternR], &kRows[kPatternG], &kRows[kPatternB]};

// ---- Mode rows ----

enum ButtonId : int {
    kStdMode = 1085,
    kVivid = 1086,
    kSrgb = 1088,
    kOffice = 1092,
    kHighIlluminance = 1067,
    kGammaStd = 1476,
    kGamma18 = 1034,
    kGamma20 = 1040,
    kGamma22 = 1035,
    kGamma24 = 1087,
    kGammaUser = 1093,
    kPreset = 1043,
    kUserBalance = 1051,
    kThru = 1042,
    kRangeAuto = 1069,
    kRangeFull = 1070,
    kRangeLimited = 1071,
};

// OFFICE is hidden by the template.
constexpr int kHighIlluminanceWidth = 72;
// The number after the caption is the BMOD value, not the button's position: the second button,
// VIVID, stands for 2 and the fourth, OFFICE, for 1.
constexpr ModeButton kColorModeButtons[] = {{kStdMode, "STD", 0},
                                            {kVivid, "VIVID", 2},
                                            {kSrgb, "sRGB", 3},
                                            {kOffice, "OFFICE", 1, 0, true},
                                            {kHighIlluminance, "HIGH ILLUMINANCE", 4, kHighIlluminanceWidth}};
// The GAMM values do not follow the captions' order: "2.0" is 5 and "2.2" is 1. No button has
// value 3, which is why code that looks up a button must cope with finding none.
constexpr ModeButton kGammaButtons[] = {{kGammaStd, "STD", 6}, {kGamma18, "1.8", 0}, {kGamma20, "2.0", 5},
                                        {kGamma22, "2.2", 1},  {kGamma24, "2.4", 2}, {kGammaUser, "USER", 4}};
// PRESET carries one value, 13, but stands for every listed preset temperature. A CTMP of 5
// matches no button here, so UpdateWhiteBalance picks the button itself instead of latching by
// value.
constexpr ModeButton kWhiteBalanceButtons[] = {{kPreset, "PRESET", 13}, {kUserBalance, "USER", 99}, {kThru, "THRU", 0}};
constexpr ModeButton kDimmingButtons[] = {{1073, "OFF", 0}, {1074, "LOW", 1}, {1075, "MIDDLE", 2}, {1081, "HIGH", 3}};
constexpr ModeButton kPowerButtons[] = {{1079, "OFF", 0}, {1077, "MODE1", 1}, {1078, "MODE2", 2}};
constexpr ModeButton kRangeButtons[] = {
    {kRangeAuto, "AUTO", 0}, {kRangeFull, "FULL", 1}, {kRangeLimited, "LIMITED", 2}};

// Indexes kModeRows and selects the case in OnModeButton, so the order must match the table below.
enum ModeRowIndex : int { kColorMode, kGamma, kWhiteBalance, kDimming, kPower, kRange };
constexpr ModeButtonRow kModeRows[] = {
    {"COLOR MODE :", 1132, 1023, kColorModeButtons},       {"GAMMA :", 1125, 1036, kGammaButtons},
    {"WHITE BALANCE :", 1127, 1037, kWhiteBalanceButtons}, {"LOCAL DIMMING :", 1138, 1072, kDimmingButtons},
    {"POWER LIMITED :", 1139, 1076, kPowerButtons},        {"RGB INPUT RANGE :", 1137, 1041, kRangeButtons},
};

constexpr int kSendCaption = kIdsSendingPicture;
constexpr int kIdsAutoAdjusting = 217;
constexpr int kUserTemperature = 99;
constexpr int kUserPattern = 99;
constexpr int kUserGamma = 4;
constexpr int kDimmingHigh = 3;
constexpr int kPresetPositionOfUser = 12; // the item of 13, 9000K
constexpr int kPresetTemperature = 13;    // the PRESET button's, 9000K
constexpr int kPresetTemperatureOfFailedRead = kPresetTemperature;
constexpr int kStdColorMode = 0;
constexpr int kStdGamma = 6;
constexpr int kGamma22Value = 1;

// Labels shown only in single mode and check boxes shown only in multi mode.
constexpr int kSingleModeLabels[] = {1123, 1124, 1133, 1134, 1126, 1100, 1132, 1125, 1127,
                                     1138, 1139, 1135, 1136, 384,  385,  389,  1137};
constexpr int kMultiModeChecks[] = {1014, 1015, 1017, 1018, 1016, 1101, 1023, 1036, 1037, 1038,
                                    1039, 1072, 1076, 1019, 1020, 1084, 1080, 1082, 1083, 1041};

// The initialiser is positional: the ids, the two visibility lists and the read callback must stay
// in the order of the base class's struct.
constexpr CPictureOperation::SharedControls kSharedControls{
    Id::kPresetComboId, Id::kPresetCheckId, Id::kPatternGroupId,     Id::kPatternComboId, Id::kPatternCheckId,
    Id::kResetId,       Id::kCopyToUserId,  Id::kPictureCopyId,      Id::kReceiveId,      Id::kSendId,
    kSingleModeLabels,  kMultiModeChecks,   ReceivePcPictureCallback};

// ---- The template ----

std::vector<ControlTemplate> BuildControls() {
    std::vector<ControlTemplate> c;
    // The left column: the value rows, then the colour mode's gamma and white balance.
    int y = 4;
    // This box is hidden again by the constructor, though EnableContrastGroup still switches it
    // with the two rows it belongs to.
    c.push_back({ControlKind::GroupBox, Id::kContrastGroupId, "", 2, 2, 182, 30});
    // Eight rows of 14 units take y from 4 to 116, where the colour mode group starts. The
    // white-balance and pattern rows are left out because their groups place them.
    for (int row : {kContrast, kBlackLevel, kTint, kColors, kSharpness, kBright, kAnalogGain, kAnalogOffset}) {
        AddValueRowControls(&c, kRows[row], 4, y);
        y += 14;
    }
    AddColorModeGroupControls(&c,
                              {Id::kColorModeGroupId, kModeRows[kGamma], kModeRows[kWhiteBalance], Id::kPresetGroupId,
                               Id::kPresetLabelId, Id::kPresetCheckId, "White Balance PRESET :", Id::kPresetComboId,
                               Id::kUserGroupId, Id::kUserCheckId, "White Balance USER", kWhiteBalanceRowsInOrder},
                              y);
    // The right column: the mode rows and the colour pattern.
    int x = 190;
    // The right column starts again at the top; x alone keeps it clear of the left one.
    y = 4;
    AddStackedModeRowControls(&c, kModeRows[kColorMode], x, y, 28);
    y += kStackedModeRowHeight;
    AddStackedModeRowControls(&c, kModeRows[kDimming], x, y, 32);
    y += kStackedModeRowHeight;
    for (int row : {kPower, kRange}) {
        AddModeRowControls(&c, kModeRows[row], x, y, 32);
        y += 14;
    }
    // The group builder returns a new y, from which the AUTO button is placed, so a change in the
    // group's height moves the button along.
    y = AddColorPatternGroupControls(
        &c, {Id::kPatternGroupId, Id::kPatternCheckId, Id::kPatternComboId, kPatternRowsInOrder}, x, y);
    c.push_back({ControlKind::PushButton, Id::kAutoId, "AUTO", x, y + 8, 40, 14});
    c.push_back({ControlKind::PushButton, Id::kCopyToUserId, "COPY TO USER", 4, 296, 56, 16});
    c.push_back({ControlKind::PushButton, Id::kResetId, "RESET", 64, 296, 40, 16});
    c.push_back({ControlKind::PushButton, Id::kPictureCopyId, "PICTURE VALUE COPY", 108, 296, 80, 16});
    c.push_back({ControlKind::PushButton, Id::kSendId, "Send", 250, 296, 56, 16});
    c.push_back({ControlKind::PushButton, Id::kReceiveId, "Receive", 310, 296, 56, 16});
    return c;
}

// The list is built on the first call and kept for the life of the program, so later pages share
// it and the returned reference stays valid.
const std::vector<ControlTemplate>& Controls() {
    static const std::vector<ControlTemplate> controls = BuildControls();
    return controls;
}

// In these two modes a colour temperature of 0 (THRU) takes contrast, black level, tint and
// colours out of both the read and the send, and the send callback writes gamma in no other mode.
bool StdOrOffice(int bmod) {
    return bmod == 0 || bmod == 1;
}

} // namespace

CPCPictureOperation::CPCPictureOperation(QWidget* parent)
    : CPictureOperation(IDD, kSharedControls, parent, kReceiveId) {
    BuildDialogControls(this, DialogTemplate{"", 372, 322, Controls()});
    for (const ModeButtonRow& row : kModeRows)
        MakeLatchedButtons(this, row);
    // In a Qt dialog an auto-default button can be triggered by the Enter key. Switching that off
    // keeps Enter in an edit field from setting off a command such as RESET.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    ui::FindControlWidget(this, kContrastGroupId)->hide();
}

// Takes the picture block first, since the bindings below need addresses inside the record, and
// ends with Refresh once every control is connected.
bool CPCPictureOperation::OnInitDialog() {
    TakePictureBlock();
    for (const PictureValueRow& row : kRows)
        CreateUpDown(row.spinId, row.editId);
    // Tint and colours have the same range, 0 to 60 with a tick at 30, on every model, so they are
    // set once here. The other ranges depend on model or input and are set in SetInputMode.
    for (int row : {kTint, kColors})
        SetValueRowRange(this, kRows[row], 0, 60, 30);
    // FieldOfRow dereferences picture_, so without a picture block the rows stay unbound.
    if (picture_) {
        for (int row = 0; row < kRowCount; ++row)
            BindValueItem({kSendCaption, kRows[row].checkId, kRows[row].editId, kRows[row].spinId, kRows[row].sliderId,
                           kRows[row].format, FieldOfRow(row), false, 1});
    }
    // The lambda copies the row index and the button, so it does not depend on the loop variables
    // after the loop ends.
    for (int r = 0; r < static_cast<int>(std::size(kModeRows)); ++r)
        for (const ModeButton& button : kModeRows[r].buttons)
            OnCommand(this, button.id, [this, r, button] { OnModeButton(r, button.id, button.value); });
    // Qt emits activated for a choice by the user and not for setCurrentIndex, so filling or
    // repositioning the list from code does not act as a choice.
    connect(ui::FindControl<QComboBox>(this, kPatternComboId), &QComboBox::activated, this, [this](int position) {
        if (Model())
            OnPatternSelected(position);
    });
    OnCommand(this, kAutoId, [this] { OnAuto(); });
    ConnectSharedControls();
    Refresh();
    return true;
}

// ---- Facts of the model, the input and the record ----


bool CPCPictureOperation::Analogue() const {
    return IsAnalogInput(InputMode());
}

// False without a model, so callers treat that case like a colour mode that has no white balance.
bool CPCPictureOperation::WhiteBalanceMode() const {
    return Model() && IsWhiteBalanceMode(*Model(), Settings()->control.BMOD);
}

// Returns the address of the row's value inside the settings record, so writing through it changes
// the record itself. It needs a picture block. BRIGHT is the exception among the rows: its value
// lives in the control block, not in the picture block.
int* CPCPictureOperation::FieldOfRow(int rowIndex) const {
    ST_PICTURE_SETTING& p = *picture_;
    int* const fields[kRowCount] = {&p.CONT, &p.BLVL, &p.TINT, &p.COLR, &p.SHRP, &Settings()->control.VLMP,
                                    &p.CRTR, &p.CRTG, &p.CRTB, &p.OFSR, &p.OFSG, &p.OFSB,
                                    &p.ANGA, &p.ANOF, &p.PTDR, &p.PTDG, &p.PTDB};
    return fields[rowIndex];
}

// ---- The page contract ----

void CPCPictureOperation::SetInputMode(int inputMode) {
    // The base class goes first because Analogue() and the RGB range row below work from
    // InputMode().
    CBaseOperation::SetInputMode(inputMode);
    // Input 0, a missing picture block or a missing model leaves the controls as they were; the
    // code below dereferences both pointers.
    if (inputMode == 0 || !picture_ || !Model())
        return;
    const CModelCode& model = *Model();
    const bool analogue = Analogue();
    const bool family4 = model.IsFamily4OrLater();
    const bool family7 = model.IsFamily7OrLater();
    const bool family79 = model.IsFamily7Model9OrLater();
    EnableControls(this, {kAutoId}, analogue);
    FillPresetList(ui::FindControl<QComboBox>(this, kPresetComboId), model);
    FillPatternList(ui::FindControl<QComboBox>(this, kPatternComboId));
    EnableControls(this, {kThru}, !analogue);

    // Contrast and black level run 0 to 127 without a tick on an analogue input of a model before
    // family 7 model 9, and 0 to 60 with a tick at 30 otherwise.
    const bool wideContrast = analogue && !family79;
    for (int row : {kContrast, kBlackLevel})
        SetValueRowRange(this, kRows[row], 0, wideContrast ? 127 : 60, wideContrast ? kNoTick : 30);
    SetValueRowRange(this, kRows[kSharpness], 0, family4 ? 24 : 20, family4 ? 12 : 10);
    const bool wideGain = family4 && !family7; // 0-512, the only range with ticks
    // Three steps: 0 to 128 before family 4, 0 to 512 from family 4 up to family 7, and 0 to 256
    // from family 7 on.
    const int gainHigh = family4 ? (family7 ? 256 : 512) : 128;
    for (int row : {kGainR, kGainG, kGainB})
        SetValueRowRange(this, kRows[row], 0, gainHigh, wideGain ? 256 : kNoTick);
    // Offsets are signed. The tick marks the neutral 0 and appears on the same models as the gain
    // tick.
    for (int row : {kOffsetR, kOffsetG, kOffsetB})
        SetValueRowRange(this, kRows[row], -127, 127, wideGain ? 0 : kNoTick);
    SetValueRowRange(this, kRows[kBright], 0, 31, kNoTick);
    for (int row : {kAnalogGain, kAnalogOffset})
        SetValueRowRange(this, kRows[row], 0, 127, kNoTick);
    for (int row : kPatternRows)
        SetValueRowRange(this, kRows[row], 0, 15, kNoTick);

    EnableControls(this, {kResetId}, family4);
    // Asks for one value of the command, not the command as a whole, because a model can take BMOD
    // without having mode 1.
    EnableControls(this, {kOffice}, Supports("BMOD0001"));
    EnableControls(this, {kHighIlluminance}, family79);
    EnableRow(kSharpness, family4);
    EnableRow(kBright, Supports("VLMP"));
    // Shows the stored values again now that the ranges have changed. Sharpness, bright and the
    // analogue rows are missing from this list because EnableRow reloads them itself.
    for (int row : {kTint, kColors, kContrast, kBlackLevel, kGainR, kGainG, kGainB, kOffsetR, kOffsetG, kOffsetB})
        SetValueControls(kRows[row].editId, kRows[row].spinId, kRows[row].sliderId, *FieldOfRow(row));
    UpdateGammaButtons();
    // Goes on through UpdateModeGroups to the white balance, contrast, tint and gamma rows, so it
    // has to follow the range settings above.
    UpdateColorModeButtons();
    EnableModeRow(this, kModeRows[kDimming], Supports("LODI"));
    // Follows the line above because it sets the enable state of the power row from the stored
    // dimming level.
    UpdateLocalDimming();
    EnableRgbRange(Supports("AHDR") && picture_->CTMP != 0);
    EnableAnalogueRows(Supports("ANGA"), Supports("ANOF"));
    EnablePatternGroup(Supports("PTDF"));
    EnableControls(this, {kPictureCopyId}, family79);
}

// ---- Enables and latches ----

void CPCPictureOperation::EnableRow(int rowIndex, bool enable) {
    // Also writes the stored value back into the controls, so a row that is switched on or off
    // shows the record and not a stale number.
    const PictureValueRow& row = kRows[rowIndex];
    EnableValueRow(this, row, enable);
    SetValueControls(row.editId, row.spinId, row.sliderId, *FieldOfRow(rowIndex));
}

void CPCPictureOperation::EnableAnalogueRows(bool gain, bool offset) {
    // Only analogue inputs of family 7 model 9 and later have an analogue gain and offset.
    const bool possible = Analogue() && Model() && Model()->IsFamily7Model9OrLater();
    EnableRow(kAnalogGain, gain && possible);
    EnableRow(kAnalogOffset, offset && possible);
}

void CPCPictureOperation::EnableContrastGroup(bool enable) {
    EnableControls(this, {kContrastGroupId}, enable);
    EnableRow(kContrast, enable);
    EnableRow(kBlackLevel, enable);
}

void CPCPictureOperation::EnablePresetGroup(bool enable) {
    EnableControls(this, {kPresetGroupId, kPresetLabelId, kPresetCheckId, kPresetComboId}, enable);
    // BuildSendRecords goes by the ticks, so a tick left on a disabled group would still send its
    // value.
    if (!enable)
        Untick(this, kPresetCheckId);
}

void CPCPictureOperation::EnableUserGroup(bool enable) {
    EnableControls(this, {kUserGroupId, kUserCheckId}, enable);
    if (!enable)
        Untick(this, kUserCheckId);
    // The shared check box is handled above, so just the label, slider, edit and spin of each row
    // are switched here.
    for (int row : kWhiteBalanceRows) {
        const PictureValueRow& r = kRows[row];
        EnableControls(this, {r.labelId, r.sliderId, r.editId, r.spinId}, enable);
        SetValueControls(r.editId, r.spinId, r.sliderId, *FieldOfRow(row));
    }
}

void CPCPictureOperation::UpdateGammaButtons() {
    int buttonId = 0; // GAMM 3 and unknown values latch no button
    // Looks the button up by value: GAMM 5 latches "2.0", while 3 leaves the id at 0.
    for (const ModeButton& button : kGammaButtons)
        if (button.value == picture_->GAMM)
            buttonId = button.id;
    LatchOnly(this, kModeRows[kGamma], buttonId);
}

// Latches the stored colour mode and decides whether the gamma and white-balance group is open in
// it. VIVID (2) needs family 7 model 5 or later, HIGH ILLUMINANCE (4) family 7 model 9 or later,
// sRGB (3) closes the group, and other modes open it.
void CPCPictureOperation::UpdateColorModeButtons() {
    const int bmod = Settings()->control.BMOD;
    LatchModeRow(this, kModeRows[kColorMode], bmod);
    const CModelCode& model = *Model();
    switch (bmod) {
    case 2:
        UpdateModeGroups(model.IsFamily7Model5OrLater());
        break;
    case 3:
        UpdateModeGroups(false);
        // Must come after UpdateModeGroups, which can switch the range row through
        // UpdateWhiteBalance. EnableRgbRange accepts mode 3 whatever the colour temperature is.
        EnableRgbRange(true);
        break;
    case 4:
        UpdateModeGroups(model.IsFamily7Model9OrLater());
        break;
    default:
        UpdateModeGroups(true);
        break;
    }
}

// The argument says whether the colour mode allows the group at all; the model, input, colour
// temperature and gamma then narrow it row by row. It calls UpdateWhiteBalance for the preset and
// user parts.
void CPCPictureOperation::UpdateModeGroups(bool enable) {
    const CModelCode& model = *Model();
    const int bmod = Settings()->control.BMOD;
    const bool vivid = IsVividAllowed(model, bmod);
    const bool high = IsHighIlluminanceAllowed(model, bmod);
    EnableControls(this, {kColorModeGroupId}, enable);

    // On family 7 model 6, USER gamma (4) shuts the white-balance row, unless VIVID or HIGH
    // ILLUMINANCE is in force there. UpdateWhiteBalance repeats this test for the preset and user
    // groups, so change both together.
    const bool lockedByUserGamma = picture_->GAMM == kUserGamma && model.IsFamily7Model6() && !vivid && !high;
    const bool wb = enable && !lockedByUserGamma;
    const ModeButtonRow& balance = kModeRows[kWhiteBalance];
    EnableControls(this, {balance.labelId, balance.checkId, kPreset, kUserBalance}, wb);
    // THRU has a tighter condition than PRESET and USER: it needs an input that is not analogue
    // and is closed in VIVID and HIGH ILLUMINANCE.
    EnableControls(this, {kThru}, wb && !Analogue() && !vivid && !high);
    if (!wb)
        Untick(this, balance.checkId);
    UpdateWhiteBalance();

    // THRU (CTMP 0) switches the whole gamma row off, which is why a change of white balance must
    // also pass through this method.
    const bool gamma = enable && picture_->CTMP != 0 && !vivid && !high;
    const ModeButtonRow& gammaRow = kModeRows[kGamma];
    // The gamma buttons open in three steps: 1.8, 2.2 and 2.4 with the row, 2.0 and USER if the
    // model takes GAMM0005, and STD if it takes GAMM0006 as well.
    const bool extended = gamma && Supports("GAMM0005");
    EnableControls(this, {gammaRow.labelId, gammaRow.checkId, kGamma18, kGamma22, kGamma24}, gamma);
    EnableControls(this, {kGamma20, kGammaUser}, extended);
    EnableControls(this, {kGammaStd}, extended && Supports("GAMM0006"));
    if (!gamma)
        Untick(this, gammaRow.checkId);
    UpdateGammaButtons();
}

// Derives the latch, the list position and the dependent groups from CTMP: 0 is THRU, 99 is USER,
// and other values count as presets. Outside a white-balance mode CTMP is ignored and contrast
// stays available.
void CPCPictureOperation::UpdateWhiteBalance() {
    const CModelCode& model = *Model();
    const int bmod = Settings()->control.BMOD;
    const bool wbMode = WhiteBalanceMode();
    const int ctmp = picture_->CTMP;
    const bool userGamma = picture_->GAMM == kUserGamma;
    auto* presets = ui::FindControl<QComboBox>(this, kPresetComboId);
    if (wbMode) {
        if (ctmp == 0 || ctmp == kUserTemperature) {
            LatchOnly(this, kModeRows[kWhiteBalance], ctmp == 0 ? kThru : kUserBalance);
            // Neither THRU nor USER has an item of its own, so the list rests on the item of 13
            // while EnablePresetGroup below disables it.
            presets->setCurrentIndex(kPresetPositionOfUser);
            EnableControls(this, {kCopyToUserId}, false);
            // THRU closes the RGB range, contrast and black level; USER leaves them open, subject
            // to EnableRgbRange's own tests.
            EnableRgbRange(ctmp != 0);
            EnableContrastGroup(ctmp != 0);
        } else {
            LatchOnly(this, kModeRows[kWhiteBalance], kPreset);
            // Presets 1 to 18 sit at positions 0 to 17, so 13 selects item 12. A stored value
            // outside that, such as 40, falls back to the first item.
            const int position = ctmp - 1;
            presets->setCurrentIndex(position >= 0 && position <= 17 ? position : 0);
            // firmware_ is filled by the FMVR record of BuildReceiveRecords, so this test reflects
            // the last read of the page.
            const bool oldFirmware = model.IsFamily7Model9() && GetFirmwareNumber(firmware_) < 105;
            // With USER gamma, copying a preset to USER is closed on family 7 model 6, and on
            // family 7 model 9 with firmware below 105. With any other gamma a preset can be
            // copied.
            EnableControls(this, {kCopyToUserId}, !(userGamma && (model.IsFamily7Model6() || oldFirmware)));
            EnableRgbRange(true);
            EnableContrastGroup(true);
        }
    } else {
        EnableContrastGroup(true);
        EnableControls(this, {kCopyToUserId}, false);
    }
    const bool lockedByUserGamma =
        userGamma && model.IsFamily7Model6() && !IsVividAllowed(model, bmod) && !IsHighIlluminanceAllowed(model, bmod);
    // The preset and user groups exclude each other: 99 opens the second, any other value except 0
    // the first, and 0 neither.
    EnablePresetGroup(wbMode && ctmp != 0 && ctmp != kUserTemperature && !lockedByUserGamma);
    EnableUserGroup(wbMode && ctmp == kUserTemperature && !lockedByUserGamma);
    // Tint and colours need family 5 or later and are closed by THRU, but a CTMP of 0 counts just
    // in a white-balance mode.
    const bool tintAndColors = model.IsFamily5OrLater() && !(wbMode && ctmp == 0);
    EnableRow(kTint, tintAndColors);
    EnableRow(kColors, tintAndColors);
}

// POWER LIMITED depends on dimming: its row opens only while LODI is 3 (HIGH) and the model has
// PWSV. Any change of LODI therefore has to come through here.
void CPCPictureOperation::UpdateLocalDimming() {
    LatchModeRow(this, kModeRows[kDimming], picture_->LODI);
    EnableModeRow(this, kModeRows[kPower], Supports("PWSV") && picture_->LODI == kDimmingHigh);
    UpdatePowerLimit();
}

void CPCPictureOperation::UpdatePowerLimit() {
    LatchModeRow(this, kModeRows[kPower], picture_->PWSV);
}

// Brings the rows that a colour pattern overrides in line with PTDF. Any pattern but 0 closes
// analogue gain and offset, sharpness, RGB range and AUTO, while the R, G and B levels open for
// pattern 99 alone.
void CPCPictureOperation::UpdatePatternDependents() {
    const bool off = picture_->PTDF == 0;
    // The model checks of the input's first showing stay: a pattern switched off opens only what the model has.
    EnableAnalogueRows(off && Supports("ANGA"), off && Supports("ANOF"));
    EnableRow(kSharpness, off && Model()->IsFamily4OrLater());
    EnableRgbRange(off);
    EnableControls(this, {kAutoId}, off && Analogue());
    for (int row : kPatternRows)
        EnableRow(row, picture_->PTDF == kUserPattern);
}

// The argument is a request, not the final state. The row also needs the pattern off, family 7
// model 9 or later, and either sRGB mode or a colour temperature other than THRU, so callers may
// pass true without testing these.
void CPCPictureOperation::EnableRgbRange(bool enable) {
    const int bmod = Settings()->control.BMOD;
    const bool effective = enable && picture_->PTDF == 0 && Model() && Model()->IsFamily7Model9OrLater() &&
                           (bmod == 3 || picture_->CTMP != 0);
    const int position = InputMode();
    const ModeButtonRow& row = kModeRows[kRange];
    // FULL and LIMITED exist for inputs 1 to 6 and AUTO for 2 and 6, so input 4 offers two buttons
    // and input 2 all three.
    EnableControls(this, {row.checkId, row.labelId, kRangeFull, kRangeLimited},
                   effective && position >= 1 && position <= 6);
    EnableControls(this, {kRangeAuto}, effective && (position == 2 || position == 6));
    UpdateRgbRangeButtons();
}

void CPCPictureOperation::UpdateRgbRangeButtons() {
    // An input without a range field shows as 0, which latches AUTO.
    const int* field = RgbRangeField();
    LatchModeRow(this, kModeRows[kRange], field ? *field : 0);
}

// ---- Choices the model offers ----

void CPCPictureOperation::FitChoicesToOffer() {
    if (!picture_ || !Model())
        return;
    // In this order: the colour mode decides what the white-balance and gamma rows offer, the colour temperature
    // (THRU) what the gamma row does.
    int* bmod = &Settings()->control.BMOD;
    const ModeButtonRow& mode = kModeRows[kColorMode];
    const int modeButton = ModeButtonIdOfValue(mode, *bmod);
    // A button id of 0 means that the stored mode has no button, and such a value is kept. A mode
    // whose button is not offered falls back to STD.
    FitModeRow(mode, modeButton == 0 || IsModeButtonOffered(this, mode, modeButton), bmod, kStdColorMode);
    // THRU, USER or a preset of the model's list.
    const int ctmp = picture_->CTMP;
    const ModeButtonRow& balance = kModeRows[kWhiteBalance];
    // This first answer covers presets, which need both a place in the model's list and the PRESET
    // button. The next test replaces it for 0 and 99, which are judged by their own buttons.
    bool offered = IsPresetListed(ctmp) && IsModeButtonOffered(this, balance, kPreset);
    if (ctmp == 0 || ctmp == kUserTemperature)
        offered = IsModeButtonOffered(this, balance, ctmp == 0 ? kThru : kUserBalance);
    FitModeRow(balance, offered, &picture_->CTMP, kPresetTemperature);
    // A gamma without a button (3) is left as it is; one the model lacks becomes STD where offered, else "2.2".
    const ModeButtonRow& gamma = kModeRows[kGamma];
    const int gammaButton = ModeButtonIdOfValue(gamma, picture_->GAMM);
    // For example, a stored 6 on a model without the STD button becomes 1, the "2.2" button.
    FitModeRow(gamma, gammaButton == 0 || IsModeButtonOffered(this, gamma, gammaButton), &picture_->GAMM,
               IsModeButtonOffered(this, gamma, kGammaStd) ? kStdGamma : kGamma22Value);
}

// ---- The mode buttons and lists ----

void CPCPictureOperation::OnModeButton(int rowIndex, int buttonId, int value) {
    if (!picture_ || !Model())
        return;
    const ModeButtonRow& row = kModeRows[rowIndex];
    const bool latched = LatchedButtonId(this, row) == buttonId;
    ST_PICTURE_SETTING& p = *picture_;
    switch (rowIndex) {
    case kColorMode:
        if (!latched)
            SendModeCommand(row.checkId, "BMOD%04d", &Settings()->control.BMOD, value);
        UpdateColorModeButtons();
        return;
    case kGamma:
    case kWhiteBalance: {
        int* field = rowIndex == kGamma ? &p.GAMM : &p.CTMP;
        if (!latched)
            SendModeCommand(row.checkId, rowIndex == kGamma ? "GAMM%04d" : "CTMP%04d", field, value);
        // Gamma and white balance limit each other, so both are worked out again. True is right
        // here because these buttons are enabled only while the group is open.
        UpdateModeGroups(true);
        return;
    }
    case kDimming:
        // The record changes after a successful send only; the short circuit also spares the
        // command when the button is already latched.
        if (!latched && SendCommandString(row.checkId, FormatInt("LODI%04d", value).c_str(), kSendCaption))
            p.LODI = value;
        UpdateLocalDimming();
        return;
    case kPower:
        if (!latched && SendCommandString(row.checkId, FormatInt("PWSV%04d", value).c_str(), kSendCaption))
            p.PWSV = value;
        UpdatePowerLimit();
        return;
    default: { // RGB INPUT RANGE, only where the input has a range command
        const char* command = GetRgbRangeCommand(InputMode());
        int* field = RgbRangeField();
        // The command name depends on the input, so the format is put together here: "PDVR" and 1
        // give "PDVR0001". The temporary strings live until the call has returned.
        if (!latched && command && field &&
            SendCommandString(row.checkId, FormatInt((std::string(command) + "%04d").c_str(), value).c_str(),
                              kIdsSendingOption))
            *field = value;
        UpdateRgbRangeButtons();
        return;
    }
    }
}

// ---- The buttons ----

void CPCPictureOperation::OnAuto() {
    PanelDataArray monitors;
    if (!TakeSelectedMonitors(&monitors))
        return;
    const std::vector<std::string> commands{"AGIN0001"};
    RunCommandStrings(&commands, &monitors, kIdsAutoAdjusting, 0, nullptr, false);
    if (!picture_ || !Model())
        return;
    ST_MONITOR_SETTING defaults{};
    ST_QXB_SETTING boardDefaults{};
    LoadMonitorSettingDefaults(DefaultsModelOf(*Model(), InputMode()), 0, &defaults, &boardDefaults);
    picture_->CONT = defaults.picture.CONT;
    picture_->BLVL = defaults.picture.BLVL;
    // One set of fields cannot hold the answers of several monitors, so the levels are read back
    // in single mode only.
    if (!IsMultiMode() && TakeSelectedMonitors(&monitors)) {
        // Room for two records: each list built on this array may add at most two queries.
        ST_MONITOR_COMMAND records[2];
        CommandRecordList levels(records);
        levels.Query("BLVL", &picture_->BLVL);
        levels.Query("CONT", &picture_->CONT);
        RunCommandBatch(levels.Count(), records, &monitors, kIdsReceivingPicture, 0, nullptr, false);
        if (Model()->IsFamily7Model9OrLater() && Analogue()) {
            // A new list over the same array starts again at the first record, replacing the
            // queries of the batch above.
            CommandRecordList analogue(records);
            analogue.Query("ANGA", &picture_->ANGA);
            analogue.Query("ANOF", &picture_->ANOF);
            RunCommandBatch(analogue.Count(), records, &monitors, kIdsReceivingPicture, 0, nullptr, false);
        }
    }
    Refresh();
}

// ---- Reading ----

int CPCPictureOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    ST_PICTURE_SETTING* p = picture_;
    ST_MONITOR_SETTING* s = Settings();
    if (!p || !s || !Model())
        return 0;
    const CModelCode& model = *Model();
    const bool family79 = model.IsFamily7Model9OrLater();
    CommandRecordList list(out);
    // A query the model lacks is marked as skipped instead of left out, so it keeps its place in
    // the list and in the count.
    auto skipUnless = [](ST_MONITOR_COMMAND* record, bool keep) {
        if (record && !keep)
            record->type = CMD_SKIP;
    };
    skipUnless(list.Query("SHRP", &p->SHRP), model.IsFamily4OrLater());
    // One record stands for a chain: the callback reads BMOD first and then the colour
    // temperature, gamma, levels and user balance that this mode calls for. That is why these have
    // no records here.
    if (ST_MONITOR_COMMAND* r = list.Add(CMD_CALLBACK, "BMOD????", s))
        r->callback = ReceivePcPictureCallback;
    list.Query("VLMP", &s->control.VLMP);
    if (Analogue()) {
        skipUnless(list.Query("ANGA", &p->ANGA), family79);
        skipUnless(list.Query("ANOF", &p->ANOF), family79);
    }
    list.Query("LODI", &p->LODI);
    // The pattern and the BMOD record must precede the range query below, whose callback decides
    // from PTDF, BMOD and CTMP whether to ask at all.
    list.Query("PTDF", &p->PTDF);
    list.Query("PTDR", &p->PTDR);
    list.Query("PTDG", &p->PTDG);
    list.Query("PTDB", &p->PTDB);
    const char* range = GetRgbRangeCommand(InputMode());
    // An input without a range command still gets a record, with "PDSR" as filler text, and the
    // test below turns it into a skipped one.
    ST_MONITOR_COMMAND* rangeRecord = list.Query(range ? range : "PDSR", RgbRangeField());
    if (rangeRecord) {
        if (!range || !Supports(range)) {
            rangeRecord->type = CMD_SKIP;
        } else if (std::strcmp(range, "PDVR") == 0 || std::strcmp(range, "PHDR") == 0) {
            // These two commands go through a callback because whether they are asked depends on
            // values read earlier in the same batch. The callback casts the pointer back to this
            // exact class.
            rangeRecord->type = CMD_CALLBACK;
            rangeRecord->value = this;
            rangeRecord->valueSize = 0;
            rangeRecord->callback = QueryInputRangeCallback;
        }
    }
    list.Query("PWSV", &p->PWSV);
    // A counting pass must not wipe the firmware text that UpdateWhiteBalance still uses.
    if (out)
        std::memset(firmware_, 0, sizeof firmware_);
    list.Add(CMD_GET_STRING, "FMVR????", firmware_, sizeof firmware_);
    return list.Count();
}

// ---- Sending ----

int CPCPictureOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    sendFlags_ = 0;
    if (!picture_ || !Model())
        return 0;
    const CModelCode& model = *Model();
    const ST_PICTURE_SETTING& p = *picture_;
    const int bmod = Settings()->control.BMOD;
    const bool family79 = model.IsFamily7Model9OrLater();
    const bool patternOff = p.PTDF == 0;
    CommandRecordList list(out);
    auto taken = [this, allItems](int checkId) { return allItems || IsTicked(this, checkId); };

    if (taken(kPatternCheckId) && family79)
        list.Set("PTDF%04d", p.PTDF);
    if (taken(kModeRows[kColorMode].checkId))
        list.Set("BMOD%04d", bmod);
    if (taken(kRows[kBright].checkId))
        list.Set("VLMP%04d", Settings()->control.VLMP);

    // The colour temperature record carries the gamma and white-balance groups through SendPcPictureCallback.
    int callbackIndex = -1;
    if (IsWhiteBalanceMode(model, bmod)) {
        const int balanceCheck = kModeRows[kWhiteBalance].checkId;
        // Either tick creates the colour temperature record, but the flag below decides whether
        // the value goes out. With just the preset box ticked and CTMP at 99, the record exists
        // and the temperature is not sent.
        if (taken(balanceCheck) || taken(kPresetCheckId)) {
            callbackIndex = list.Count();
            list.Set("CTMP%04d", p.CTMP);
        }
        if (allItems || IsTicked(this, balanceCheck) || (p.CTMP >= 1 && p.CTMP <= 18 && IsTicked(this, kPresetCheckId)))
            sendFlags_ |= kSendColourTemperature;
        if (p.CTMP == kUserTemperature && taken(kUserCheckId))
            sendFlags_ |= kSendWhiteBalance;
        if (p.CTMP != 0 && taken(kModeRows[kGamma].checkId))
            sendFlags_ |= kSendGamma;
        // With just USER or GAMMA ticked there is no colour temperature record yet. One is added
        // to carry the callback, which leaves CTMP itself unsent because its flag is not set.
        if (sendFlags_ != 0 && callbackIndex < 0) {
            callbackIndex = list.Count();
            list.Set("CTMP%04d", p.CTMP);
        }
    }
    // The read callback uses the same condition, so levels that are not read in THRU are not sent
    // either.
    if (!(StdOrOffice(bmod) && p.CTMP == 0)) {
        if (taken(kRows[kContrast].checkId))
            list.Set("CONT%04d", p.CONT);
        if (taken(kRows[kBlackLevel].checkId))
            list.Set("BLVL%04d", p.BLVL);
        if (model.IsFamily5OrLater()) {
            if (taken(kRows[kTint].checkId))
                list.Set("TINT%04d", p.TINT);
            if (taken(kRows[kColors].checkId))
                list.Set("COLR%04d", p.COLR);
        }
    }
    if (model.IsFamily4OrLater() && patternOff && taken(kRows[kSharpness].checkId))
        list.Set("SHRP%04d", p.SHRP);
    if (family79 && taken(kModeRows[kDimming].checkId))
        list.Set("LODI%04d", p.LODI);
    // Follows the same rule as the page: a power limit is sent only while dimming is HIGH.
    if (family79 && p.LODI == kDimmingHigh && taken(kModeRows[kPower].checkId))
        list.Set("PWSV%04d", p.PWSV);
    if (family79 && Analogue() && patternOff) {
        if (taken(kRows[kAnalogGain].checkId))
            list.Set("ANGA%04d", p.ANGA);
        if (taken(kRows[kAnalogOffset].checkId))
            list.Set("ANOF%04d", p.ANOF);
    }
    if (family79 && p.PTDF == kUserPattern) {
        const int values[] = {p.PTDR, p.PTDG, p.PTDB};
        // The index runs through kPatternRows and values together, so element 0 must be red in
        // both.
        for (size_t i = 0; i < std::size(kPatternRows); ++i)
            if (taken(kRows[kPatternRows[i]].checkId))
                list.Set(kRows[kPatternRows[i]].format, values[i]);
    }
    const char* range = GetRgbRangeCommand(InputMode());
    if (range && Supports(range) && patternOff && (bmod == 3 || p.CTMP != 0) && taken(kModeRows[kRange].checkId))
        list.Set((std::string(range) + "%04d").c_str(), *RgbRangeField());

    // The record was added as a plain set command and is converted here, since a counting pass has
    // no array to write to. The callback receives the page and takes its values and flags from
    // there.
    if (out && callbackIndex >= 0) {
        ST_MONITOR_COMMAND& callback = out[callbackIndex];
        callback.type = CMD_CALLBACK;
        callback.value = this;
        callback.callback = SendPcPictureCallback;
    }
    return list.Count();
}

// ---- Record callbacks (batch worker thread) ----

int ReceivePcPictureCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value) {
    auto* s = static_cast<ST_MONITOR_SETTING*>(value);
    // Built from the name and flags handed in for this monitor, since the record pointer passed as
    // value carries no model.
    const CModelCode model(modelName, optionFlags);
    ST_PICTURE_SETTING& p = s->picture;
    // Each answer goes straight into the record, so an error further down leaves the values read
    // so far in place.
    if (const int result = QueryNumberInto(commandText, handle, "BMOD", &s->control.BMOD); result != 0)
        return result;
    const int bmod = s->control.BMOD;
    if (IsWhiteBalanceMode(model, bmod)) {
        const int result = QueryNumberInto(commandText, handle, "CTMP", &p.CTMP);
        // This error ends the read. Any other failure counts as preset 13, and the remaining
        // values are still read.
        if (result == TPX_ERR_RETURNED)
            return result;
        if (result != 0)
            p.CTMP = kPresetTemperatureOfFailedRead;
        if (p.CTMP != 0) {
            if (const int gamma = QueryNumberInto(commandText, handle, "GAMM", &p.GAMM); gamma != 0)
                return gamma;
        } else {
            // In THRU the gamma is not asked for and the record is set to 1, the "2.2" button.
            p.GAMM = 1;
        }
    }
    if (!(StdOrOffice(bmod) && p.CTMP == 0)) {
        std::vector<std::pair<const char*, int*>> levels{{"CONT", &p.CONT}, {"BLVL", &p.BLVL}};
        if (model.IsFamily5OrLater()) {
            levels.emplace_back("TINT", &p.TINT);
            levels.emplace_back("COLR", &p.COLR);
        }
        for (const auto& [command, field] : levels)
            if (const int result = QueryNumberInto(commandText, handle, command, field); result != 0)
                return result;
    }
    // The six user values are read at CTMP 99 only, and then in STD or OFFICE without USER gamma,
    // or where VIVID or HIGH ILLUMINANCE is allowed.
    const bool userBalance = (StdOrOffice(bmod) && p.GAMM != kUserGamma) || IsVividAllowed(model, bmod) ||
                             IsHighIlluminanceAllowed(model, bmod);
    if (p.CTMP == kUserTemperature && userBalance) {
        const std::pair<const char*, int*> gains[] = {{"CRTR", &p.CRTR}, {"CRTG", &p.CRTG}, {"CRTB", &p.CRTB},
                                                      {"OFSR", &p.OFSR}, {"OFSG", &p.OFSG}, {"OFSB", &p.OFSB}};
        for (const auto& [command, field] : gains)
            if (const int result = QueryNumberInto(commandText, handle, command, field); result != 0)
                return result;
    }
    return 0;
}

int SendPcPictureCallback(std::string* commandText, ZLV_HANDLE handle, const char* /*modelName*/, int /*optionFlags*/,
                          void* value) {
    const auto* page = static_cast<const CPCPictureOperation*>(value);
    const ST_MONITOR_SETTING& s = *page->Settings();
    const ST_PICTURE_SETTING& p = s.picture;
    const int flags = page->SendFlags();
    // The monitor's present gamma decides the sending order below. If the query ends in
    // TPX_ERR_RETURNED, 1 is assumed and the new gamma goes last; any other error stops the send.
    int gamma = 1;
    if (const int result = QueryNumberInto(commandText, handle, "GAMM", &gamma); result == TPX_ERR_RETURNED)
        gamma = 1;
    else if (result != 0)
        return result;
    // A monitor in USER gamma takes the new gamma before the colour temperature, any other after it.
    const bool sendGamma = StdOrOffice(s.control.BMOD) && (flags & CPCPictureOperation::kSendGamma) != 0;
    // For a monitor at 4 with a record of gamma 1 and temperature 13, GAMM0001 goes out before
    // CTMP0013. For a monitor at 1 that is to become 4, CTMP0013 goes first and GAMM0004 last.
    if (sendGamma && gamma == kUserGamma)
        if (const int result = SendNumberOn(commandText, handle, "GAMM%04d", p.GAMM); result != 0)
            return result;
    if ((flags & CPCPictureOperation::kSendColourTemperature) != 0)
        if (const int result = SendNumberOn(commandText, handle, "CTMP%04d", p.CTMP); result != 0)
            return result;
    // The gains and offsets follow the colour temperature, so a switch to USER (99) reaches the
    // monitor before the values that belong to it.
    if ((flags & CPCPictureOperation::kSendWhiteBalance) != 0) {
        const std::pair<const char*, int> gains[] = {{"CRTR%04d", p.CRTR}, {"CRTG%04d", p.CRTG}, {"CRTB%04d", p.CRTB},
                                                     {"OFSR%04d", p.OFSR}, {"OFSG%04d", p.OFSG}, {"OFSB%04d", p.OFSB}};
        for (const auto& [format, field] : gains)
            if (const int result = SendNumberOn(commandText, handle, format, field); result != 0)
                return result;
    }
    if (sendGamma && gamma != kUserGamma)
        if (const int result = SendNumberOn(commandText, handle, "GAMM%04d", p.GAMM); result != 0)
            return result;
    return 0;
}

int QueryInputRangeCallback(std::string* commandText, ZLV_HANDLE handle, const char* /*modelName*/, int /*optionFlags*/,
                            void* value) {
    auto* page = static_cast<CPCPictureOperation*>(value);
    const ST_MONITOR_SETTING& s = *page->Settings();
    int* field = page->RgbRangeField();
    // The same conditions as in EnableRgbRange, tested against values that earlier records of this
    // batch have stored. Returning 0 reports success without a query, and the field keeps its old
    // value.
    if (!field || s.picture.PTDF != 0 || !page->Model() || !page->Model()->IsFamily7Model9OrLater() ||
        (s.control.BMOD != 3 && s.picture.CTMP == 0))
        return 0;
    // The record's own text is the range query of the input ("PDVR????" or "PHDR????").
    ST_MONITOR_COMMAND query{};
    SetCommandRecord(&query, CMD_GET_NUMBER, *commandText, field, 4);
    return DispatchMonitorCommand(handle, &query, 0);
}
