/*
 * Shows a picture record on a dialog page and turns its controls into monitor commands. The
 * constructor builds the controls from the row tables, OnInitDialog binds them to the record's
 * fields, and SetInputMode sets ranges, values and enables for the model and input. A click on a
 * mode button goes through OnModeButton, which sends the value and redraws the row from the
 * record. BuildReceiveRecords and BuildSendRecords turn the same fields into command lists for
 * reading and sending. Colour mode limits gamma and white balance, and gamma limits white balance
 * further, so updates run in that order.
 */
#include "Stellwarden/operation/tabs/CAVPictureOperation.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/tabs/CColorManagementDlg.h"
#include "Stellwarden/operation/tabs/CmsRecords.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/PictureCommands.h"
#include "Stellwarden/operation/tabs/PictureRows.h"
#include "Stellwarden/operation/tabs/PictureStrings.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPushButton>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

using Id = CAVPictureOperation;

// ---- Value rows ----

constexpr PictureValueRow kBright{"BRIGHT :", 1153, 1154, 1155, 1156, 1157, "VLMP%04d"};
constexpr PictureValueRow kContrast{"CONTRAST :", 1121, 1070, 1073, 1074, 1075, "CONT%04d"};
constexpr PictureValueRow kBlackLevel{"BLACK LEVEL :", 1122, 1090, 1092, 1093, 1094, "BLVL%04d"};
constexpr PictureValueRow kTint{"TINT :", 1123, 1016, 1078, 1076, 1077, "TINT%04d"};
constexpr PictureValueRow kColors{"COLORS :", 1124, 1017, 1081, 1079, 1080, "COLR%04d"};
constexpr PictureValueRow kSharpness{"SHARPNESS :", 1125, 1018, 1084, 1082, 1083, "SHRP%04d"};
// The six gain and offset rows name the same USER check box, so one tick stands for the whole set
// in BuildSendRecords.
constexpr PictureValueRow kGainR{"R-CONTRAST :", 1130, Id::kUserCheckId, 1111, 1112, 1113, "CRTR%04d"};
constexpr PictureValueRow kGainG{"G-CONTRAST :", 1131, Id::kUserCheckId, 1115, 1116, 1117, "CRTG%04d"};
constexpr PictureValueRow kGainB{"B-CONTRAST :", 1132, Id::kUserCheckId, 1056, 1054, 1055, "CRTB%04d"};
constexpr PictureValueRow kOffsetR{"R-OFFSET :", 384, Id::kUserCheckId, 385, 386, 391, "OFSR%04d"};
constexpr PictureValueRow kOffsetG{"G-OFFSET :", 387, Id::kUserCheckId, 388, 389, 392, "OFSG%04d"};
constexpr PictureValueRow kOffsetB{"B-OFFSET :", 390, Id::kUserCheckId, 370, 379, 380, "OFSB%04d"};
constexpr PictureValueRow kPatternR{"R :", 393, 1147, 371, 1563, 1565, "PTDR%04d"};
constexpr PictureValueRow kPatternG{"G :", 394, 1148, 1562, 1564, 381, "PTDG%04d"};
constexpr PictureValueRow kPatternB{"B :", 395, 1149, 396, 397, 398, "PTDB%04d"};

constexpr const PictureValueRow* kWhiteBalanceRows[] = {&kGainR, &kGainG, &kGainB, &kOffsetR, &kOffsetG, &kOffsetB};
// The order R, G, B has to match the values arrays that UpdatePatternDependents and
// BuildSendRecords index in step with this one.
constexpr const PictureValueRow* kPatternRows[] = {&kPatternR, &kPatternG, &kPatternB};

// ---- Mode rows ----

constexpr int kHighIlluminanceWidth = 72;

// OFFICE is hidden by the template.
constexpr ModeButton kColorModeButtons[] = {{1099, "STD", 0},
                                            {1100, "VIVID", 2},
                                            {1085, "HIGH ILLUMINANCE", 4, kHighIlluminanceWidth},
                                            {1114, "OFFICE", 1, 0, true}};
// The values do not rise with the captions: 2.0 is 5 and 2.2 is 1. The second value of 2.2, which
// is 6, has no entry here; GammaButtonId and OnModeButton deal with it.
constexpr ModeButton kGammaButtons[] = {
    {1102, "1.8", 0}, {1137, "2.0", 5}, {1103, "2.2", 1}, {1104, "2.4", 2}, {1118, "USER", 4}};
// 13 is what a click on PRESET sends. The latch does not depend on it, since UpdateWhiteBalance
// shows PRESET for every CTMP other than 99.
constexpr ModeButton kWhiteBalanceButtons[] = {{1106, "PRESET", 13}, {1107, "USER", 99}};
// FLESH TONE and 3D-NR have equal values but need separate tables, because buttons are looked up
// by id and the ids must differ on the page.
constexpr ModeButton kOffLowHigh1[] = {{1061, "OFF", 0}, {1063, "LOW", 1}, {1064, "HIGH", 2}};
constexpr ModeButton kOffLowHigh2[] = {{1065, "OFF", 0}, {1066, "LOW", 1}, {1067, "HIGH", 2}};
constexpr ModeButton kMpegButtons[] = {{1068, "OFF", 0}, {1069, "ON", 1}};
constexpr ModeButton kYcButtons[] = {{1071, "OFF", 0}, {1072, "ON", 1}};
constexpr ModeButton kDimmingButtons[] = {{1096, "OFF", 0}, {1097, "LOW", 1}, {1140, "MIDDLE", 2}, {1146, "HIGH", 3}};
constexpr ModeButton kPowerButtons[] = {{1145, "OFF", 0}, {1143, "MODE1", 1}, {1144, "MODE2", 2}};
constexpr ModeButton kRangeButtons[] = {{1087, "AUTO", 0}, {1089, "FULL", 1}, {1091, "LIMITED", 2}};

// The order is shared by kModeRows and kModeFormats, which are both indexed with these values; a
// new row has to go into all three at the same place.
enum ModeRowIndex : int { kColorMode, kGamma, kWhiteBalance, kFlesh, kNr3d, kMpeg, kYc, kDimming, kPower, kRange };
constexpr ModeButtonRow kModeRows[] = {
    {"COLOR MODE :", 1126, 1098, kColorModeButtons},
    {"GAMMA :", 1127, 1101, kGammaButtons},
    {"WHITE BALANCE :", 1128, 1105, kWhiteBalanceButtons},
    {"FLESH TONE :", 1133, 1057, kOffLowHigh1},
    {"3D-NR :", 1134, 1058, kOffLowHigh2},
    {"MPEG-NR :", 1135, 1059, kMpegButtons},
    {"3D-Y/C :", 1136, 1060, kYcButtons},
    {"LOCAL DIMMING :", 1139, 1095, kDimmingButtons},
    {"POWER LIMITED :", 1141, 1142, kPowerButtons},
    {"RGB INPUT RANGE :", 1138, 1561, kRangeButtons},
};
// The set formats of the rows that send through SendCommandString (the first three go with a read-back).
constexpr const char* kModeFormats[] = {"BMOD%04d", "GAMM%04d", "CTMP%04d", "FLES%04d", "TDNR%04d",
                                        "MPNR%04d", "YCSP%04d", "LODI%04d", "PWSV%04d", nullptr};

constexpr int kSendCaption = kIdsSendingPicture;
constexpr int kUserTemperature = 99;
constexpr int kPresetTemperature = 13;
constexpr int kUserPattern = 99;
constexpr int kUserGamma = 4;
constexpr int kDimmingHigh = 3;
constexpr int kStdColorMode = 0;
// What "2.2" sends: the standard curve from family 7 model 9 on, else 1.
constexpr int kStdGamma = 6;
constexpr int kGamma22 = 1;

// The gamma button that shows GAMM: "2.2" stands for 1 and 6; 3 and values outside 0-6 have none (0).
int GammaButtonId(int gamm) {
    switch (gamm) {
    case 0:
        return 1102;
    case 5:
        return 1137;
    case 1:
    case 6:
        return 1103;
    case 2:
        return 1104;
    case kUserGamma:
        return 1118;
    default:
        // With 0, LatchOnly releases the whole row. LatchModeRow would instead show 1.8 for a
        // gamma that has no button.
        return 0;
    }
}

// ---- The template ----

std::vector<ControlTemplate> BuildControls() {
    std::vector<ControlTemplate> c;
    // The left column: the value rows, then the colour mode's gamma and white balance.
    int y = 4;
    // Six rows from 4 in steps of 14 leave y at 88, where the gamma and white-balance group
    // begins.
    for (const PictureValueRow* row : {&kBright, &kContrast, &kBlackLevel, &kTint, &kColors, &kSharpness}) {
        AddValueRowControls(&c, *row, 4, y);
        y += 14;
    }
    AddColorModeGroupControls(&c,
                              {Id::kColorModeGroupId, kModeRows[kGamma], kModeRows[kWhiteBalance], Id::kPresetGroupId,
                               Id::kPresetLabelId, Id::kPresetCheckId, "PRESET :", Id::kPresetComboId, Id::kUserGroupId,
                               Id::kUserCheckId, "USER", kWhiteBalanceRows},
                              y);
    // The right column: the mode rows, the colour pattern and C.M.S.
    int x = 190;
    // The right column starts again at the top; from here y no longer says anything about the left
    // one.
    y = 4;
    AddStackedModeRowControls(&c, kModeRows[kColorMode], x, y, 28);
    y += kStackedModeRowHeight;
    for (int row : {kFlesh, kNr3d, kMpeg, kYc}) {
        AddModeRowControls(&c, kModeRows[row], x, y, 32);
        y += 14;
    }
    AddStackedModeRowControls(&c, kModeRows[kDimming], x, y, 32);
    y += kStackedModeRowHeight;
    for (int row : {kPower, kRange}) {
        AddModeRowControls(&c, kModeRows[row], x, y, 32);
        y += 14;
    }
    y = AddColorPatternGroupControls(&c, {Id::kPatternGroupId, Id::kPatternCheckId, Id::kPatternComboId, kPatternRows},
                                     x, y);
    // C.M.S. is placed from the y that the pattern group returns and so follows changes above it.
    // The bottom buttons are fixed at 296, which the column must not reach.
    y += 4;
    c.push_back({ControlKind::GroupBox, Id::kCmsGroupId, "C.M.S.", x, y, 180, 26});
    c.push_back({ControlKind::PushButton, Id::kHueId, "HUE...", x + 6, y + 10, 50, 12});
    c.push_back({ControlKind::PushButton, Id::kSaturationId, "SATURATION...", x + 60, y + 10, 60, 12});
    c.push_back({ControlKind::PushButton, Id::kValueId, "VALUE...", x + 124, y + 10, 50, 12});
    c.push_back({ControlKind::PushButton, Id::kCopyToUserId, "COPY TO USER", 4, 296, 56, 16});
    c.push_back({ControlKind::PushButton, Id::kResetId, "RESET", 64, 296, 40, 16});
    c.push_back({ControlKind::PushButton, Id::kPictureCopyId, "PICTURE VALUE COPY", 108, 296, 80, 16});
    c.push_back({ControlKind::PushButton, Id::kSendId, "Send", 250, 296, 56, 16});
    c.push_back({ControlKind::PushButton, Id::kReceiveId, "Receive", 310, 296, 56, 16});
    return c;
}

const std::vector<ControlTemplate>& Controls() {
    // Built on the first call and kept, so further pages reuse the same table.
    static const std::vector<ControlTemplate> controls = BuildControls();
    return controls;
}

// Labels shown only in single mode and check boxes shown only in multi mode.
constexpr int kSingleModeLabels[] = {1121, 1122, 1123, 1124, 1125, 1153, 1126, 1127, 1128, 1133,
                                     1134, 1135, 1136, 1139, 1141, 393,  394,  395,  1138};
// A new row needs its label in the list above and its check box here, else both would show in
// either mode. The six gain and offset labels are in neither list's pairing, as their rows have no
// check box of their own.
constexpr int kMultiModeChecks[] = {1070, 1090, 1016, 1017, 1018, 1154, 1098, 1101, 1105, 1108, 1110,
                                    1057, 1058, 1059, 1060, 1095, 1142, 1150, 1147, 1148, 1149, 1561};

// The initialiser is positional, so the entries have to keep the member order of SharedControls;
// two swapped ids would still compile.
constexpr CPictureOperation::SharedControls kSharedControls{
    Id::kPresetComboId, Id::kPresetCheckId, Id::kPatternGroupId,     Id::kPatternComboId, Id::kPatternCheckId,
    Id::kResetId,       Id::kCopyToUserId,  Id::kPictureCopyId,      Id::kReceiveId,      Id::kSendId,
    kSingleModeLabels,  kMultiModeChecks,   ReceiveAvPictureCallback};

} // namespace

CAVPictureOperation::CAVPictureOperation(QWidget* parent)
    : CPictureOperation(IDD, kSharedControls, parent, kReceiveId) {
    BuildDialogControls(this, DialogTemplate{"", 372, 322, Controls()});
    // The plain buttons must exist before they can be replaced, and OnInitDialog connects the
    // clicks later, so the handlers land on the latched buttons.
    for (const ModeButtonRow& row : kModeRows)
        MakeLatchedButtons(this, row);
    // Qt makes push buttons in a dialog auto-default, which would let Enter in one of the edits
    // press a button and send a command.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
}

bool CAVPictureOperation::OnInitDialog() {
    // Comes first because the binding below takes the addresses of fields in picture_.
    TakePictureBlock();
    // The up-down controls are created here rather than by the table, and they have to exist
    // before ranges are set and items are bound to their ids.
    for (const auto& row : {kBright, kContrast, kBlackLevel, kTint, kColors, kSharpness, kGainR, kGainG, kGainB,
                            kOffsetR, kOffsetG, kOffsetB, kPatternR, kPatternG, kPatternB})
        CreateUpDown(row.spinId, row.editId);
    // These four ranges do not depend on the model and are set once; SetInputMode sets those of
    // the other rows.
    for (const PictureValueRow* row : {&kContrast, &kBlackLevel, &kTint, &kColors})
        SetValueRowRange(this, *row, 0, 60, 30);
    // Without a record there are no fields to point at, so the value rows stay unbound. BRIGHT is
    // the odd one in the table: VLMP lives in the control block, the others in the picture block.
    if (picture_) {
        ST_MONITOR_SETTING* s = Settings();
        const struct {
            const PictureValueRow* row;
            int* field;
        } bound[] = {{&kBright, &s->control.VLMP},  {&kContrast, &picture_->CONT}, {&kBlackLevel, &picture_->BLVL},
                     {&kTint, &picture_->TINT},     {&kColors, &picture_->COLR},   {&kSharpness, &picture_->SHRP},
                     {&kGainR, &picture_->CRTR},    {&kGainG, &picture_->CRTG},    {&kGainB, &picture_->CRTB},
                     {&kOffsetR, &picture_->OFSR},  {&kOffsetG, &picture_->OFSG},  {&kOffsetB, &picture_->OFSB},
                     {&kPatternR, &picture_->PTDR}, {&kPatternG, &picture_->PTDG}, {&kPatternB, &picture_->PTDB}};
        for (const auto& item : bound)
            BindValueItem({kSendCaption, item.row->checkId, item.row->editId, item.row->spinId, item.row->sliderId,
                           item.row->format, item.field, false, 1});
    }
    // The row index and the button are captured by copy, because the loop variables are gone when
    // a click arrives. The index is what OnModeButton uses to find the row, its format and its
    // field.
    for (int r = 0; r < static_cast<int>(std::size(kModeRows)); ++r)
        for (const ModeButton& button : kModeRows[r].buttons)
            OnCommand(this, button.id, [this, r, button] { OnModeButton(r, button.id, button.value); });
    // Qt emits activated for a choice by the user and not for changes made by code, so refilling
    // the list in SetInputMode does not send a pattern.
    connect(ui::FindControl<QComboBox>(this, kPatternComboId), &QComboBox::activated, this,
            [this](int position) { OnPatternSelected(position); });
    OnCommand(this, kHueId, [this] { OnCms(kCmsHue); });
    OnCommand(this, kSaturationId, [this] { OnCms(kCmsSaturation); });
    OnCommand(this, kValueId, [this] { OnCms(kCmsValue); });
    ConnectSharedControls();
    Refresh();
    return true;
}

// ---- Facts of the model and the record ----


bool CAVPictureOperation::Family7Model9OrLater() const {
    // False without a model, so callers need no test of their own.
    return Model() && Model()->IsFamily7Model9OrLater();
}

// ---- The page contract ----

void CAVPictureOperation::SetInputMode(int inputMode) {
    // The base call goes first, since EnableRgbRange and UpdateRgbRangeButtons below ask
    // InputMode() instead of taking the argument.
    CBaseOperation::SetInputMode(inputMode);
    // For position 0, or without a record or model, the controls stay as they were.
    if (inputMode == 0 || !picture_ || !Model())
        return;
    const CModelCode& model = *Model();
    // Both lists are refilled before anything is selected: clearing drops the current item, and
    // UpdateWhiteBalance, reached through UpdateColorModeButtons, picks the preset by its index.
    FillPresetList(ui::FindControl<QComboBox>(this, kPresetComboId), model);
    FillPatternList(ui::FindControl<QComboBox>(this, kPatternComboId));

    const bool family4 = model.IsFamily4OrLater();
    const bool family7 = model.IsFamily7OrLater();
    // Ranges go before values, because QSlider cuts a value to the range it has at that moment: a
    // sharpness of 24 would stop at 20 if the old range still applied.
    SetValueRowRange(this, kSharpness, 0, family4 ? 24 : 20, family4 ? 12 : 10);
    SetValueRowRange(this, kBright, 0, 31, kNoTick);
    for (const PictureValueRow* row : kPatternRows)
        SetValueRowRange(this, *row, 0, 15, kNoTick);
    const bool wide = family4 && !family7; // 0-512 with ticks
    // Before family 4 the gains end at 128. From family 4 up to family 7 they end at 512 with a
    // tick at 256, and from family 7 on at 256 without a tick.
    const int gainHigh = family4 ? (family7 ? 256 : 512) : 128;
    for (const PictureValueRow* row : {&kGainR, &kGainG, &kGainB})
        SetValueRowRange(this, *row, 0, gainHigh, wide ? 256 : kNoTick);
    for (const PictureValueRow* row : {&kOffsetR, &kOffsetG, &kOffsetB})
        SetValueRowRange(this, *row, -127, 127, wide ? 0 : kNoTick);
    EnableControls(this, {kResetId}, family4);

    const ST_PICTURE_SETTING& p = *picture_;
    // BRIGHT is not in this table; its value follows below, after its row has been enabled or
    // disabled.
    const struct {
        const PictureValueRow* row;
        int value;
    } shown[] = {{&kContrast, p.CONT},  {&kBlackLevel, p.BLVL}, {&kTint, p.TINT},   {&kColors, p.COLR},
                 {&kSharpness, p.SHRP}, {&kGainR, p.CRTR},      {&kGainG, p.CRTG},  {&kGainB, p.CRTB},
                 {&kOffsetR, p.OFSR},   {&kOffsetG, p.OFSG},    {&kOffsetB, p.OFSB}};
    for (const auto& item : shown)
        SetValueControls(item.row->editId, item.row->spinId, item.row->sliderId, item.value);

    UpdateColorModeButtons();
    EnableControls(this, {kCmsGroupId, kHueId, kSaturationId, kValueId}, p.FLES == 0 && Supports("CMHR"));
    EnableControls(this, {1114}, Supports("BMOD0001"));
    EnableControls(this, {1085}, model.IsFamily7Model9OrLater());

    EnableValueRow(this, kBright, Supports("VLMP"));
    SetValueControls(kBright.editId, kBright.spinId, kBright.sliderId, Settings()->control.VLMP);
    EnableModeRow(this, kModeRows[kFlesh], Supports("FLES"));
    LatchFleshTone();
    EnableModeRow(this, kModeRows[kNr3d], Supports("TDNR"));
    LatchModeRow(this, kModeRows[kNr3d], p.TDNR);
    EnableModeRow(this, kModeRows[kMpeg], Supports("MPNR"));
    // MPNR and YCSP count as on for any value but 0. Passing a 2 straight to LatchModeRow would
    // find no button and show OFF.
    LatchModeRow(this, kModeRows[kMpeg], p.MPNR != 0 ? 1 : 0);
    // 3D-Y/C needs the command and a composite input as well, so this row can change with the
    // input on the same monitor.
    EnableModeRow(this, kModeRows[kYc], Supports("YCSP") && IsCompositeInputIndex(inputMode));
    LatchModeRow(this, kModeRows[kYc], p.YCSP != 0 ? 1 : 0);
    EnableModeRow(this, kModeRows[kDimming], Supports("LODI"));
    UpdateLocalDimming();
    EnablePatternGroup(Supports("PTDF"));
    EnableRgbRange(Supports("AHDR"));

    const bool newCaptions = model.IsFamily7Model9OrLater();
    // Ids and values of the buttons stay, just the texts differ by model. The two arrays run in
    // step: 1102 goes with 1.8, 1137 with 2.0, 1103 with 2.2 and 1104 with 2.4.
    const std::pair<int, int> captions[] = {
        {1102, kIdsGammaLight2}, {1137, kIdsGammaLight1}, {1103, kIdsGammaStd}, {1104, kIdsGammaDark}};
    const char* oldCaptions[] = {"1.8", "2.0", "2.2", "2.4"};
    for (size_t i = 0; i < std::size(captions); ++i)
        ui::FindControl<QAbstractButton>(this, captions[i].first)
            ->setText(newCaptions ? ui::LoadResQString(captions[i].second) : QString::fromLatin1(oldCaptions[i]));
    EnableControls(this, {kPictureCopyId}, model.IsFamily7Model9OrLater());
}

// ---- Latches and enables ----

void CAVPictureOperation::LatchFleshTone() {
    LatchModeRow(this, kModeRows[kFlesh], picture_->FLES);
    // C.M.S. is available only while flesh tone is OFF: FLES 0 opens its buttons on a model with
    // CMHR, 1 or 2 closes them. That is why a change of flesh tone has to come through here.
    EnableControls(this, {kCmsGroupId, kHueId, kSaturationId, kValueId}, picture_->FLES == 0 && Supports("CMHR"));
}

void CAVPictureOperation::LatchGamma() {
    LatchOnly(this, kModeRows[kGamma], GammaButtonId(picture_->GAMM));
}

// Model, settings and picture block are used without a test, here and in the two functions it
// leads to, so a caller must have made sure of them.
void CAVPictureOperation::UpdateColorModeButtons() {
    const int bmod = Settings()->control.BMOD;
    LatchModeRow(this, kModeRows[kColorMode], bmod);
    const CModelCode& model = *Model();
    // BMOD 2 keeps the groups open from family 7 model 5 on and BMOD 4 from family 7 model 9 on.
    // The other modes pass true and leave the finer limits to UpdateModeGroups.
    bool enable = true;
    if (bmod == 2)
        enable = model.IsFamily7Model5OrLater();
    else if (bmod == 4)
        enable = model.IsFamily7Model9OrLater();
    UpdateModeGroups(enable);
}

void CAVPictureOperation::UpdateModeGroups(bool enable) {
    const CModelCode& model = *Model();
    const int bmod = Settings()->control.BMOD;
    const bool vivid = IsVividAllowed(model, bmod);
    const bool high = IsHighIlluminanceAllowed(model, bmod);
    EnableControls(this, {kColorModeGroupId}, enable);
    // White balance stays closed before family 4. Later it follows enable, except with USER gamma
    // on family 7 model 6: there BMOD 0 with GAMM 4 closes the row, while GAMM 2 leaves it open.
    bool wb = false;
    if (model.IsFamily4OrLater()) {
        wb = enable;
        if (picture_->GAMM == kUserGamma && model.IsFamily7Model6() && !vivid && bmod != 4)
            wb = false;
    }
    EnableModeRow(this, kModeRows[kWhiteBalance], wb);
    UpdateWhiteBalance();
    // A colour mode for which the vivid or high-illuminance test holds closes gamma, though white
    // balance may stay open.
    const bool gamma = enable && !vivid && !high;
    EnableControls(this, {kModeRows[kGamma].labelId, kModeRows[kGamma].checkId, 1102, 1103, 1104}, gamma);
    // 2.0 and USER are tied to one test, whether the model takes GAMM0005, so on other models the
    // row offers three buttons.
    EnableControls(this, {1137, 1118}, gamma && Supports("GAMM0005"));
    // EnableModeRow would treat the five buttons alike, so the row is switched piece by piece, and
    // its tick has to be cleared here by hand.
    if (!gamma)
        Untick(this, kModeRows[kGamma].checkId);
    LatchGamma();
}

void CAVPictureOperation::UpdateWhiteBalance() {
    const CModelCode& model = *Model();
    const int bmod = Settings()->control.BMOD;
    const bool user = picture_->CTMP == kUserTemperature;
    auto* presets = ui::FindControl<QComboBox>(this, kPresetComboId);
    // A preset's list index is CTMP minus 1: 8 selects index 7, the 6500K item. USER parks the
    // list on 13, the value PRESET would send, and a value outside 1 to 18 falls back to the first
    // item.
    const int position = picture_->CTMP - 1;
    presets->setCurrentIndex(user ? kPresetTemperature - 1 : (position >= 0 && position <= 17 ? position : 0));
    LatchOnly(this, kModeRows[kWhiteBalance], user ? 1107 : 1106);
    const bool userGamma = picture_->GAMM == kUserGamma;
    // Copying makes sense while a preset is active. With USER gamma it is refused on family 7
    // model 6, and on family 7 model 9 below firmware 105: 104 disables the button, 105 leaves it
    // on.
    bool copyToUser = !user;
    if (userGamma && (model.IsFamily7Model6() || (model.IsFamily7Model9() && GetFirmwareNumber(firmware_) < 105)))
        copyToUser = false;
    EnableControls(this, {kCopyToUserId}, copyToUser);
    // At most one group is open: when allowed, CTMP 99 opens USER and another value opens PRESET;
    // otherwise both are closed. Ticks are not cleared here, which is why BuildSendRecords tests
    // CTMP again before it uses either check box.
    const bool allowed = ((bmod == 0 || bmod == 1) && !(userGamma && model.IsFamily7Model6())) ||
                         IsVividAllowed(model, bmod) || IsHighIlluminanceAllowed(model, bmod);
    EnableControls(this, {kUserGroupId, kUserCheckId}, allowed && user);
    for (const PictureValueRow* row : kWhiteBalanceRows)
        EnableControls(this, {row->labelId, row->sliderId, row->editId, row->spinId}, allowed && user);
    EnableControls(this, {kPresetGroupId, kPresetLabelId, kPresetCheckId, kPresetComboId}, allowed && !user);
}

void CAVPictureOperation::UpdateLocalDimming() {
    LatchModeRow(this, kModeRows[kDimming], picture_->LODI);
    // POWER LIMITED depends on local dimming at HIGH: LODI 3 opens the row, 2 closes and unticks
    // it. BuildSendRecords applies the same condition to PWSV.
    EnableModeRow(this, kModeRows[kPower], Supports("PWSV") && picture_->LODI == kDimmingHigh);
    LatchModeRow(this, kModeRows[kPower], picture_->PWSV);
}

void CAVPictureOperation::UpdatePatternDependents() {
    // A pattern on the screen closes the RGB range, sharpness, noise and Y/C rows; PTDF 0 brings
    // them back. R, G and B go by their own rule and open for 99 alone, so PTDF 2 closes both
    // sets.
    const bool off = picture_->PTDF == 0;
    EnableRgbRange(off);
    EnableValueRow(this, kSharpness, off);
    SetValueControls(kSharpness.editId, kSharpness.spinId, kSharpness.sliderId, picture_->SHRP);
    // The noise and Y/C rows come back only where the model has them.
    EnableModeRow(this, kModeRows[kNr3d], off && Supports("TDNR"));
    LatchModeRow(this, kModeRows[kNr3d], picture_->TDNR);
    EnableModeRow(this, kModeRows[kMpeg], off && Supports("MPNR"));
    LatchModeRow(this, kModeRows[kMpeg], picture_->MPNR != 0 ? 1 : 0);
    EnableModeRow(this, kModeRows[kYc], off && Supports("YCSP") && IsCompositeInputIndex(InputMode()));
    LatchModeRow(this, kModeRows[kYc], picture_->YCSP != 0 ? 1 : 0);
    const ST_PICTURE_SETTING& p = *picture_;
    const int values[] = {p.PTDR, p.PTDG, p.PTDB};
    for (size_t i = 0; i < std::size(kPatternRows); ++i) {
        EnableValueRow(this, *kPatternRows[i], picture_->PTDF == kUserPattern);
        SetValueControls(kPatternRows[i]->editId, kPatternRows[i]->spinId, kPatternRows[i]->sliderId, values[i]);
    }
}

void CAVPictureOperation::EnableRgbRange(bool enable) {
    // The caller's flag can be narrowed but not widened: the pattern must be off and the model
    // family 7 model 9 or later.
    const bool effective = enable && picture_->PTDF == 0 && Family7Model9OrLater();
    const int position = InputMode();
    const ModeButtonRow& row = kModeRows[kRange];
    // The buttons are switched apart because AUTO is offered at fewer positions. With effective
    // true, position 3 gives FULL and LIMITED, position 2 gives the three of them, and position 7
    // none.
    EnableControls(this, {row.checkId, row.labelId, 1089, 1091}, effective && position >= 1 && position <= 6);
    EnableControls(this, {1087}, effective && (position == 2 || position == 6));
    UpdateRgbRangeButtons();
}

void CAVPictureOperation::UpdateRgbRangeButtons() {
    const int* field = RgbRangeField();
    // A position without a range field shows AUTO, the button for 0.
    LatchModeRow(this, kModeRows[kRange], field ? *field : 0);
}

// ---- Choices the model offers ----

void CAVPictureOperation::FitChoicesToOffer() {
    if (!picture_ || !Model())
        return;
    // In this order: the colour mode decides what the gamma and white-balance rows offer, the gamma what white
    // balance does. A colour mode without a button here (sRGB) is the CONTROL page's to fit.
    int* bmod = &Settings()->control.BMOD;
    const int modeButton = ModeButtonIdOfValue(kModeRows[kColorMode], *bmod);
    FitModeRow(kModeRows[kColorMode], modeButton == 0 || IsModeButtonOffered(this, kModeRows[kColorMode], modeButton),
               bmod, kStdColorMode);
    // A gamma without a button (3) is left as it is; one the model lacks becomes what "2.2" sends to it.
    const int gammaButton = GammaButtonId(picture_->GAMM);
    FitModeRow(kModeRows[kGamma], gammaButton == 0 || IsModeButtonOffered(this, kModeRows[kGamma], gammaButton),
               &picture_->GAMM, Family7Model9OrLater() ? kStdGamma : kGamma22);
    // USER, or a preset of the model's list; no other colour temperature (THRU) is a choice of this page.
    const int ctmp = picture_->CTMP;
    const ModeButtonRow& balance = kModeRows[kWhiteBalance];
    // 99 asks for the USER button. Another value has to be in the preset list and needs the PRESET
    // button too, so 40 is not offered. The fallback 13 lies within the presets 1 to 15 that the
    // list has for each model.
    const bool offered = ctmp == kUserTemperature ? IsModeButtonOffered(this, balance, 1107)
                                                  : IsPresetListed(ctmp) && IsModeButtonOffered(this, balance, 1106);
    FitModeRow(balance, offered, &picture_->CTMP, kPresetTemperature);
}

// ---- The mode buttons and lists ----

void CAVPictureOperation::OnModeButton(int rowIndex, int buttonId, int value) {
    const ModeButtonRow& row = kModeRows[rowIndex];
    if (!picture_)
        return;
    // Read before anything is sent. A click on the button that is already latched sends nothing,
    // but the row is still redrawn from the record at the end.
    const bool latched = LatchedButtonId(this, row) == buttonId;
    ST_PICTURE_SETTING& p = *picture_;
    // These three rows return early: their change affects other rows, so they finish with an
    // update of the whole dependent part instead of a single latch.
    switch (rowIndex) {
    case kColorMode:
        if (!latched)
            SendModeCommand(row.checkId, "BMOD%04d", &Settings()->control.BMOD, value);
        UpdateColorModeButtons();
        return;
    case kGamma:
        if (!latched) {
            // The table holds 1 for 2.2; from family 7 model 9 on 6 is sent instead. GammaButtonId
            // maps both to this button, so the latch looks the same.
            if (buttonId == 1103 && Model()->IsFamily7Model9OrLater())
                value = kStdGamma;
            SendModeCommand(row.checkId, "GAMM%04d", &p.GAMM, value);
        }
        // Passing true is right here because the gamma buttons are enabled only when the last call
        // had enable set. The call is needed for white balance, which the new gamma may open or
        // close.
        UpdateModeGroups(true);
        return;
    case kWhiteBalance:
        if (!latched)
            SendModeCommand(row.checkId, "CTMP%04d", &p.CTMP, value);
        UpdateWhiteBalance();
        return;
    default:
        break;
    }
    int* field = nullptr;
    const char* format = kModeFormats[rowIndex];
    int caption = kSendCaption;
    // Declared outside the switch because format points into its buffer until the command has been
    // sent.
    std::string rangeFormat;
    switch (rowIndex) {
    case kFlesh:
        field = &p.FLES;
        break;
    case kNr3d:
        field = &p.TDNR;
        break;
    case kMpeg:
        field = &p.MPNR;
        break;
    case kYc:
        field = &p.YCSP;
        break;
    case kDimming:
        field = &p.LODI;
        break;
    case kPower:
        field = &p.PWSV;
        break;
    default: // RGB INPUT RANGE: only where the position has a command
        if (!GetRgbRangeCommand(InputMode()))
            return;
        field = RgbRangeField();
        rangeFormat = std::string(GetRgbRangeCommand(InputMode())) + "%04d";
        format = rangeFormat.c_str();
        caption = kIdsSendingOption;
        break;
    }
    // The field takes the value only after SendCommandString reports success. FLES with 2 goes out
    // as FLES0002; if that fails, the redraw below shows the old value again.
    if (!latched && field && SendCommandString(row.checkId, FormatInt(format, value).c_str(), caption))
        *field = value;
    // Flesh tone also switches C.M.S. and dimming the POWER LIMITED row, so both use their own
    // update. The range row has one because its field may be null, which the last two cases would
    // dereference.
    switch (rowIndex) {
    case kFlesh:
        LatchFleshTone();
        break;
    case kDimming:
        UpdateLocalDimming();
        break;
    case kRange:
        UpdateRgbRangeButtons();
        break;
    case kMpeg:
    case kYc:
        LatchModeRow(this, row, *field != 0 ? 1 : 0);
        break;
    default:
        LatchModeRow(this, row, *field);
        break;
    }
}

// ---- The buttons ----

void CAVPictureOperation::ResetOtherBlocks() {
    // Sets the colour fields of the three C.M.S. blocks to 0 in the record; no command is sent
    // from here.
    for (ST_CMS_SETTING* block : {&Settings()->cmsHue, &Settings()->cmsSaturation, &Settings()->cmsValue})
        for (int color = 0; color < kCmsColorCount; ++color)
            *CmsField(block, color) = 0;
}

void CAVPictureOperation::OnCms(int mode) {
    PanelDataArray monitors = SelectedMonitors();
    if (monitors.empty() || !Settings())
        return;
    // The mode is used as the index, so the order hue, saturation, value has to agree with the
    // kCms mode constants.
    ST_CMS_SETTING* blocks[] = {&Settings()->cmsHue, &Settings()->cmsSaturation, &Settings()->cmsValue};
    CColorManagementDlg dialog(IsMultiMode(), mode, blocks[mode], &monitors);
    // In single mode missing values are read before the dialog opens, so that it starts with the
    // monitor's own. In multi mode this is skipped. The dialog holds the address of the local
    // monitors list, which lives until DoModal returns.
    if (!IsMultiMode() && dialog.NeedsReceive())
        dialog.ReceiveValues();
    dialog.DoModal();
}

// ---- Reading ----

int CAVPictureOperation::BuildOwnReceiveRecords(ST_MONITOR_COMMAND* out) {
    // A null out means counting. The count is the offset at which the C.M.S. records continue, so
    // the picture records must come first, and both passes have to take the same branches.
    int count = BuildReceiveRecords(out);
    if (!Settings() || !Model() || Model()->IsPelmarFamily() || GetPcInputName(InputMode()) || !Supports("CMHR"))
        return count;
    ST_CMS_SETTING* blocks[] = {&Settings()->cmsHue, &Settings()->cmsSaturation, &Settings()->cmsValue};
    for (int mode = 0; mode < kCmsModeCount; ++mode)
        count += BuildCmsReceiveRecords(out ? out + count : nullptr, mode, blocks[mode]);
    return count;
}

// Called with null to count and with an array to fill. Both passes have to give the same number,
// so a query that does not apply to the input is turned into CMD_SKIP and keeps its place instead
// of being left out.
int CAVPictureOperation::BuildReceiveRecords(ST_MONITOR_COMMAND* out) {
    CommandRecordList list(out);
    ST_PICTURE_SETTING* p = picture_;
    ST_MONITOR_SETTING* s = Settings();
    if (!p || !s)
        return 0;
    // While counting, the queries get null in place of a field address.
    auto field = [out](int* f) { return out ? f : nullptr; };
    list.Query("CONT", field(p ? &p->CONT : nullptr));
    list.Query("BLVL", field(p ? &p->BLVL : nullptr));
    list.Query("TINT", field(p ? &p->TINT : nullptr));
    list.Query("COLR", field(p ? &p->COLR : nullptr));
    list.Query("SHRP", field(p ? &p->SHRP : nullptr));
    // GAMM, CTMP, the gains and the offsets have no query in this list. Which of them to ask
    // depends on the answer to BMOD, so the callback reads them one after the other and gets the
    // whole settings record for it.
    if (ST_MONITOR_COMMAND* r = list.Add(CMD_CALLBACK, "BMOD????", s))
        r->callback = ReceiveAvPictureCallback;
    list.Query("VLMP", field(s ? &s->control.VLMP : nullptr));
    list.Query("FLES", field(p ? &p->FLES : nullptr));
    list.Query("TDNR", field(p ? &p->TDNR : nullptr));
    list.Query("MPNR", field(p ? &p->MPNR : nullptr));
    list.Query("YCSP", field(p ? &p->YCSP : nullptr));
    // Count() - 1 is the record just added, so this has to stay directly behind the YCSP query; a
    // query put in between would be skipped in its place.
    if (out && !IsCompositeInputIndex(InputMode()))
        out[list.Count() - 1].type = CMD_SKIP;
    list.Query("LODI", field(p ? &p->LODI : nullptr));
    list.Query("PTDF", field(p ? &p->PTDF : nullptr));
    list.Query("PTDR", field(p ? &p->PTDR : nullptr));
    list.Query("PTDG", field(p ? &p->PTDG : nullptr));
    list.Query("PTDB", field(p ? &p->PTDB : nullptr));
    const char* range = GetRgbRangeCommand(InputMode());
    // Where the position has no range command, PDSR merely fills the slot and the test below marks
    // it as skipped.
    list.Query(range ? range : "PDSR", field(RgbRangeField()));
    if (out && (!range || !Supports(range)))
        out[list.Count() - 1].type = CMD_SKIP;
    list.Query("PWSV", field(p ? &p->PWSV : nullptr));
    // Cleared in the filling pass alone, so counting keeps the known version. An old version would
    // otherwise survive a read without an answer, and UpdateWhiteBalance decides by it.
    if (out)
        std::memset(firmware_, 0, sizeof firmware_);
    list.Add(CMD_GET_STRING, "FMVR????", firmware_, sizeof firmware_);
    return list.Count();
}

int CAVPictureOperation::BuildSendRecords(bool allItems, ST_MONITOR_COMMAND* out) {
    if (!picture_ || !Model())
        return 0;
    const CModelCode& model = *Model();
    const ST_PICTURE_SETTING& p = *picture_;
    const int bmod = Settings()->control.BMOD;
    CommandRecordList list(out);
    // Sending all items ignores the ticks, but the conditions on model, input and record around
    // the calls still apply.
    auto taken = [this, allItems](int checkId) { return allItems || IsTicked(this, checkId); };
    const bool family79 = model.IsFamily7Model9OrLater();
    if (taken(kPatternCheckId) && family79)
        list.Set("PTDF%04d", p.PTDF);
    // These six depend on nothing but their check box; the ids are those of the rows' check boxes
    // in the tables above.
    const struct {
        int checkId;
        const char* format;
        int value;
    } plain[] = {{1098, "BMOD%04d", bmod},   {1154, "VLMP%04d", Settings()->control.VLMP},
                 {1070, "CONT%04d", p.CONT}, {1090, "BLVL%04d", p.BLVL},
                 {1016, "TINT%04d", p.TINT}, {1017, "COLR%04d", p.COLR}};
    for (const auto& item : plain)
        if (taken(item.checkId))
            list.Set(item.format, item.value);
    // With a pattern on, SHRP, TDNR, MPNR, YCSP and the RGB range are left out even when all items
    // are sent, matching the rows that UpdatePatternDependents closes.
    const bool patternOff = p.PTDF == 0;
    if (taken(kSharpness.checkId) && patternOff)
        list.Set("SHRP%04d", p.SHRP);
    // Gamma goes out in colour modes 0 and 1 only. White balance has its own, separate test below.
    const bool gammaAndWb = bmod == 0 || bmod == 1;
    if (gammaAndWb && taken(kModeRows[kGamma].checkId)) {
        // 1 and 6 both latch "2.2": a model that does not take 6 gets its own "2.2" value.
        const bool standardTaken = p.GAMM != 6 || model.IsCommandSupported("GAMM0006", nullptr);
        list.Set("GAMM%04d", standardTaken ? p.GAMM : 1);
    }
    if (IsWhiteBalanceMode(model, bmod)) {
        // CTMP can be asked for by the row's check box or by PRESET, the latter for a preset value
        // alone. With just PRESET ticked, 8 gives CTMP0008 and 99 gives nothing.
        if (allItems || IsTicked(this, kModeRows[kWhiteBalance].checkId) ||
            (p.CTMP >= 1 && p.CTMP <= 18 && IsTicked(this, kPresetCheckId)))
            list.Set("CTMP%04d", p.CTMP);
        // The gains and offsets belong to USER and go out as a set of six after CTMP. Ticking USER
        // by itself does not add the CTMP command.
        if (p.CTMP == kUserTemperature && taken(kUserCheckId)) {
            for (const auto& [format, value] :
                 {std::pair{"CRTR%04d", p.CRTR}, std::pair{"CRTG%04d", p.CRTG}, std::pair{"CRTB%04d", p.CRTB},
                  std::pair{"OFSR%04d", p.OFSR}, std::pair{"OFSG%04d", p.OFSG}, std::pair{"OFSB%04d", p.OFSB}})
                list.Set(format, value);
        }
    }
    if (taken(kModeRows[kFlesh].checkId))
        list.Set("FLES%04d", p.FLES);
    if (patternOff && taken(kModeRows[kNr3d].checkId))
        list.Set("TDNR%04d", p.TDNR);
    if (patternOff && taken(kModeRows[kMpeg].checkId))
        list.Set("MPNR%04d", p.MPNR);
    if (patternOff && IsCompositeInputIndex(InputMode()) && taken(kModeRows[kYc].checkId))
        list.Set("YCSP%04d", p.YCSP);
    if (family79) {
        if (taken(kModeRows[kDimming].checkId))
            list.Set("LODI%04d", p.LODI);
        // Follows LODI and is sent for HIGH only, the one setting in which the page opens the row.
        if (p.LODI == kDimmingHigh && taken(kModeRows[kPower].checkId))
            list.Set("PWSV%04d", p.PWSV);
        // R, G and B count for the USER pattern alone. Unlike the gains they have a check box
        // each, so one colour can be sent without the others.
        if (p.PTDF == kUserPattern) {
            const int values[] = {p.PTDR, p.PTDG, p.PTDB};
            for (size_t i = 0; i < std::size(kPatternRows); ++i)
                if (taken(kPatternRows[i]->checkId))
                    list.Set(kPatternRows[i]->format, values[i]);
        }
    }
    const char* range = GetRgbRangeCommand(InputMode());
    // The field is dereferenced only after the position proved to have a range command that the
    // model supports.
    if (range && Supports(range) && patternOff && taken(kModeRows[kRange].checkId))
        list.Set((std::string(range) + "%04d").c_str(), *RgbRangeField());
    return list.Count();
}

// Reads colour mode, gamma, white balance and gains in order of dependence, each answer deciding
// whether the next is asked. Value must be the ST_MONITOR_SETTING that BuildReceiveRecords put
// into the BMOD record. A result other than 0 ends the reading and is passed on; fields read
// before it keep their new values.
int ReceiveAvPictureCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                             void* value) {
    auto* s = static_cast<ST_MONITOR_SETTING*>(value);
    const CModelCode model(modelName, optionFlags);
    ST_PICTURE_SETTING& p = s->picture;
    if (const int result = QueryNumberInto(commandText, handle, "BMOD", &s->control.BMOD); result != 0)
        return result;
    const int bmod = s->control.BMOD;
    // In a colour mode without white balance this is a normal end, not an error: GAMM, CTMP and
    // the gains keep what they had.
    if (!IsWhiteBalanceMode(model, bmod))
        return 0;
    if (const int result = QueryNumberInto(commandText, handle, "GAMM", &p.GAMM); result != 0)
        return result;
    // With USER gamma in colour mode 0 or 1, family 7 model 6 is not asked for CTMP. The record
    // gets 13 instead, so the page shows PRESET and the gains are not read. GAMM 2 on the same
    // model does ask.
    if (p.GAMM == kUserGamma && model.IsFamily7Model6() && (bmod == 0 || bmod == 1)) {
        p.CTMP = kPresetTemperature;
    } else if (const int result = QueryNumberInto(commandText, handle, "CTMP", &p.CTMP); result != 0) {
        return result;
    }
    // The six values are read for USER only; under a preset such as 8 the record keeps its earlier
    // ones.
    if (p.CTMP != kUserTemperature)
        return 0;
    const std::pair<const char*, int*> gains[] = {{"CRTR", &p.CRTR}, {"CRTG", &p.CRTG}, {"CRTB", &p.CRTB},
                                                  {"OFSR", &p.OFSR}, {"OFSG", &p.OFSG}, {"OFSB", &p.OFSB}};
    for (const auto& [command, field] : gains)
        if (const int result = QueryNumberInto(commandText, handle, command, field); result != 0)
            return result;
    return 0;
}
