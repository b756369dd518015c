/*
 * Runs the colour adjustment page: it reads a selected monitor's picture values, sends each change
 * at once and keeps a way back to the values the page started from. A selection in the tree leads
 * through the white balance check and the value reads, and only when both succeed are the contrast
 * controls shown and the undo history started. Every adjustable number is a trio of edit, spin and
 * slider bound to one stored value, and a refused send puts the old value back in all three.
 * Pattern colours pass the same sending path but are translated for each monitor's model. The
 * mode, the unsaved flag and the verbose flag are shared by nearly all handlers and decide when
 * the operator is asked first.
 */
#include "Stellwarden/calibration/pages/CAdjustColorDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/DisplayPatternSwitch.h"
#include "Stellwarden/calibration/pages/OwnPatternCommands.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/kit/VideoWallLayoutSource.h"
#include "Stellwarden/layout/CEnlargeFrame.h"
#include "Stellwarden/layout/TreeWallPreview.h"
#include "Stellwarden/operation/tabs/CUpDownCtrl.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "Stellwarden/operation/tabs/ValueSlider.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/number_text.h"
#include "ui/control_id.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

using Dlg = CAdjustColorDlg;
using K = ControlKind;

// Each row gives kind, id, text, left, top, width and height in template units. The tree and the
// preview stand here as plain labels that the constructor replaces with the real widgets. The
// spins are not in the table; InitControls creates them.
constexpr ControlTemplate kControls[] = {
    {K::PushButton, Dlg::kSingleModeId, "Single Mode", 7, 6, 86, 14},
    {K::PushButton, Dlg::kMultiModeId, "Multi Mode", 97, 6, 86, 14},
    {K::Label, Dlg::kTreeId, "", 7, 24, 176, 100},
    {K::Label, Dlg::kPreviewId, "", 7, 128, 176, 96},
    {K::Label, Dlg::kBrightLabelId, "Bright :", 7, 232, 30, 10},
    {K::Slider, Dlg::kBrightSliderId, "", 38, 230, 100, 14},
    {K::Edit, Dlg::kBrightEditId, "", 142, 230, 41, 14},
    {K::GroupBox, Dlg::kPatternGroupId, "Display Pattern", 7, 248, 176, 110},
    {K::PushButton, Dlg::kPatternOffId, "OFF", 13, 260, 38, 14},
    {K::PushButton, Dlg::kPatternWhiteId, "WHITE", 55, 260, 38, 14},
    {K::PushButton, Dlg::kPatternUserId, "USER", 97, 260, 38, 14},
    {K::PushButton, Dlg::kPatternGrayId, "GRAY", 139, 260, 38, 14},
    {K::PushButton, Dlg::kPatternRedId, "RED", 13, 278, 52, 14},
    {K::PushButton, Dlg::kPatternGreenId, "GREEN", 69, 278, 52, 14},
    {K::PushButton, Dlg::kPatternBlueId, "BLUE", 125, 278, 52, 14},
    {K::Label, Dlg::kLevelRedLabelId, "R :", 13, 300, 30, 10},
    {K::Slider, Dlg::kLevelRedSliderId, "", 44, 298, 90, 14},
    {K::Edit, Dlg::kLevelRedEditId, "", 138, 298, 39, 14},
    {K::Label, Dlg::kLevelGreenLabelId, "G :", 13, 318, 30, 10},
    {K::Slider, Dlg::kLevelGreenSliderId, "", 44, 316, 90, 14},
    {K::Edit, Dlg::kLevelGreenEditId, "", 138, 316, 39, 14},
    {K::Label, Dlg::kLevelBlueLabelId, "B :", 13, 336, 30, 10},
    {K::Slider, Dlg::kLevelBlueSliderId, "", 44, 334, 90, 14},
    {K::Edit, Dlg::kLevelBlueEditId, "", 138, 334, 39, 14},
    {K::Label, Dlg::kMessageId, "", 196, 150, 350, 30},
    {K::GroupBox, Dlg::kWhiteBalanceGroupId, "White Balance User Setting", 190, 4, 362, 354},
    {K::Label, Dlg::kIconId, "", 198, 18, 20, 20},
    {K::Label, Dlg::kGuideTextId,
     "Please select the monitor that you want to adjust and then click the button of specific color that you want "
     "to weaken (the closest color to monitor displaying white pattern).",
     222, 16, 324, 26},
    {K::Label, Dlg::kTipsTextId,
     "Tips: Selecting WHITE or GRAY from Display Pattern helps the check for differences in color between the "
     "monitors.",
     222, 44, 324, 18},
    {K::PushButton, Dlg::kWeakenRedId, "RED", 220, 70, 60, 36},
    {K::PushButton, Dlg::kWeakenYellowId, "YELLOW", 290, 70, 60, 36},
    {K::PushButton, Dlg::kWeakenGreenId, "GREEN", 360, 70, 60, 36},
    {K::PushButton, Dlg::kWeakenMagentaId, "MAGENTA", 220, 112, 60, 36},
    {K::PushButton, Dlg::kWeakenBlueId, "BLUE", 290, 112, 60, 36},
    {K::PushButton, Dlg::kWeakenCyanId, "CYAN", 360, 112, 60, 36},
    {K::Label, Dlg::kLevelLabelId, "Adjustment Level:", 220, 160, 66, 10},
    {K::DropDownList, Dlg::kLevelComboId, "", 288, 158, 36, 80},
    {K::PushButton, Dlg::kUndoId, "Undo", 340, 157, 50, 14},
    {K::PushButton, Dlg::kRedoId, "Redo", 396, 157, 50, 14},
    {K::GroupBox, Dlg::kContrastGroupId, "RGB Contrast(0-256)", 210, 180, 150, 76},
    {K::Label, Dlg::kContrastRedLabelId, "R :", 220, 196, 20, 10},
    {K::Edit, Dlg::kContrastRedEditId, "", 242, 194, 50, 14},
    {K::Slider, Dlg::kContrastRedSliderId, "", 296, 194, 56, 14},
    {K::Label, Dlg::kContrastGreenLabelId, "G :", 220, 216, 20, 10},
    {K::Edit, Dlg::kContrastGreenEditId, "", 242, 214, 50, 14},
    {K::Slider, Dlg::kContrastGreenSliderId, "", 296, 214, 56, 14},
    {K::Label, Dlg::kContrastBlueLabelId, "B :", 220, 236, 20, 10},
    {K::Edit, Dlg::kContrastBlueEditId, "", 242, 234, 50, 14},
    {K::Slider, Dlg::kContrastBlueSliderId, "", 296, 234, 56, 14},
    {K::CheckBox, Dlg::kVerboseId, "Verbose Mode", 372, 196, 90, 12},
    {K::Label, Dlg::kConfirmTextId,
     "Please click [Save Changes] to confirm the changes, or click [Cancel Changes] to cancel any changes.", 220, 266,
     320, 20},
    {K::PushButton, Dlg::kSaveChangesId, "Save Changes", 300, 296, 80, 16},
    {K::PushButton, Dlg::kCancelChangesId, "Cancel Changes", 390, 296, 80, 16},
};
constexpr DialogTemplate kTemplate{"", 559, 363, kControls};

// String ids of the page.
constexpr int kIdsSelectMonitorLabel = 116; // "Please select monitor."
constexpr int kIdsVerboseTip = 1855;        // "If your changes are not yet saved, ..."
constexpr int kIdsChangeToUser = 7820;      // "Are you sure to change \"WHITE BALANCE\" ... %s to \"USER\"?"
constexpr int kIdsGammaToStd = 7821;        // "... GAMMA ... %s to \"STD\" ..."
// This question and the "2.2" one below belong to the same step: EnsureWhiteBalanceUser picks
// between them by whether the monitor shows a PC input.
constexpr int kIdsSaveQuestion = 7822;      // "Are you sure the current white balance user setting will be saved?"
constexpr int kIdsCancelQuestion = 7823;    // "... will be canceled?"
constexpr int kIdsMultiModeMessage = 7824;  // "You can control only Bright and Display Pattern when multi mode ..."
constexpr int kIdsNotUserMessage = 7825;    // "... when \"WHITE BALANCE\" setting of the monitor isn't \"USER\"."
constexpr int kIdsReceiving = 7826;         // "Receiving Adjust Color setting"
constexpr int kIdsSending = 7827;           // "Sending Adjust Color setting"
constexpr int kIdsGammaTo22 = 7828;         // "... GAMMA ... %s to \"2.2\" ..."
constexpr int kIdsColorModeToStd = 7829;    // "... Color Mode ... from \"sRGB\" ... %s to \"STD\"?"
// Shown by both reads of a selection, the white balance check and the value read; the text
// receives the monitor's bracketed number.
constexpr int kIdsNotRead = 62700;          // "The settings of the monitor%s could not be read."

// Blanks before the message label's texts, which centre them under the page's original font.
constexpr int kSingleModeBlanks = 38;
constexpr int kMultiModeBlanks = 7;

constexpr int kMaxBright = 31;
// A level must stay below 100, because PatternCodeOf gives each channel two decimal digits.
constexpr int kMaxLevel = 15;
constexpr int kWhiteBalanceUser = 99;
constexpr int kColorModeSrgb = 3;
constexpr int kColorModeVivid = 2;
// Counts only on models for which IsFamily7Model6 holds; elsewhere the white balance check ignores
// it.
constexpr int kGammaUser = 4;
// The combo offers 1 to 5, while levelIndex_ counts from 0, so the step is levelIndex_ + 1.
constexpr int kLevelCount = 5;

// The weaken buttons: which gains each raises by the adjustment level.
struct WeakenButton {
    int id;
    // The three gains are factors of 0 or 1 that WeakenColor multiplies by the step: RED at level
    // 3 gives 0, 3 and 3.
    int red;
    int green;
    int blue;
    const char* colour; // the button's face
};
constexpr WeakenButton kWeakenButtons[] = {
    {Dlg::kWeakenRedId, 0, 1, 1, "#ff0000"},   {Dlg::kWeakenMagentaId, 0, 1, 0, "#ff00ff"},
    {Dlg::kWeakenBlueId, 1, 1, 0, "#0000ff"},  {Dlg::kWeakenCyanId, 1, 0, 0, "#00ffff"},
    {Dlg::kWeakenGreenId, 1, 0, 1, "#00ff00"}, {Dlg::kWeakenYellowId, 0, 0, 1, "#ffff00"},
};

// The pattern buttons: the colour each sends.
struct PatternButton {
    int id;
    Dlg::PatternKind kind;
    // Two decimal digits per channel, red first. 150000 is red 15 alone, 1500 is green 15 and 15
    // is blue 15; the leading zeros come back when the command is formatted with six digits, so
    // green goes out as PATC001500.
    int code;
};
// USER starts from the same colour as WHITE; the difference is that its level rows are enabled
// afterwards. The GRAY code must match the level 7 that ShowPatternControls sets for that pattern.
constexpr PatternButton kPatternButtons[] = {
    {Dlg::kPatternOffId, Dlg::kPatternOff, kPatternOffCode},
    {Dlg::kPatternWhiteId, Dlg::kPatternWhite, 151515},
    {Dlg::kPatternRedId, Dlg::kPatternRed, 150000},
    {Dlg::kPatternGreenId, Dlg::kPatternGreen, 1500},
    {Dlg::kPatternBlueId, Dlg::kPatternBlue, 15},
    {Dlg::kPatternGrayId, Dlg::kPatternGray, 70707},
    {Dlg::kPatternUserId, Dlg::kPatternUser, 151515},
};

// The white balance controls, shown together; the message label takes their place when they are hidden.
constexpr int kWhiteBalanceControls[] = {
    Dlg::kWeakenRedId,
    Dlg::kWeakenMagentaId,
    Dlg::kWeakenBlueId,
    Dlg::kWeakenCyanId,
    Dlg::kWeakenGreenId,
    Dlg::kWeakenYellowId,
    Dlg::kContrastGroupId,
    Dlg::kContrastRedLabelId,
    Dlg::kContrastGreenLabelId,
    Dlg::kContrastBlueLabelId,
    Dlg::kContrastRedEditId,
    Dlg::kContrastGreenEditId,
    Dlg::kContrastBlueEditId,
    Dlg::kContrastRedSpinId,
    Dlg::kContrastGreenSpinId,
    Dlg::kContrastBlueSpinId,
    Dlg::kLevelLabelId,
    Dlg::kLevelComboId,
    Dlg::kUndoId,
    Dlg::kRedoId,
    Dlg::kVerboseId,
    Dlg::kSaveChangesId,
    Dlg::kCancelChangesId,
    Dlg::kWhiteBalanceGroupId,
    Dlg::kGuideTextId,
    Dlg::kTipsTextId,
    Dlg::kConfirmTextId,
    Dlg::kIconId,
};

// The level rows are left out on purpose of order: EnablePatternLevelControls switches them by the
// pattern kind and not by the selection alone.
constexpr int kBrightControls[] = {Dlg::kBrightLabelId,  Dlg::kBrightSliderId, Dlg::kBrightEditId,
                                   Dlg::kBrightSpinId,   Dlg::kPatternGroupId, Dlg::kPatternOffId,
                                   Dlg::kPatternWhiteId, Dlg::kPatternUserId,  Dlg::kPatternGrayId,
                                   Dlg::kPatternRedId,   Dlg::kPatternGreenId, Dlg::kPatternBlueId};

// The pattern buttons of colours that only monitors with colour patterns show.
constexpr int kColourPatternButtons[] = {Dlg::kPatternUserId, Dlg::kPatternRedId, Dlg::kPatternGreenId,
                                         Dlg::kPatternBlueId};

// The level rows, red to blue: label, slider, edit, spin.
struct LevelRow {
    int label;
    int slider;
    int edit;
    int spin;
};
// The index of a row is also the index into levels_, so the order here must stay red, green, blue.
// Row 0 doubles as the single grey row.
constexpr LevelRow kLevelRows[3] = {
    {Dlg::kLevelRedLabelId, Dlg::kLevelRedSliderId, Dlg::kLevelRedEditId, Dlg::kLevelRedSpinId},
    {Dlg::kLevelGreenLabelId, Dlg::kLevelGreenSliderId, Dlg::kLevelGreenEditId, Dlg::kLevelGreenSpinId},
    {Dlg::kLevelBlueLabelId, Dlg::kLevelBlueSliderId, Dlg::kLevelBlueEditId, Dlg::kLevelBlueSpinId},
};

// The contrast commands, red to blue.
constexpr const char* kContrastFormats[3] = {"CRTR%04d", "CRTG%04d", "CRTB%04d"};

// Packs the levels as decimal pairs: 7, 7, 7 gives 70707 and 15, 4, 15 gives 150415. A level above
// 99 would spill into the channel to its left.
int PatternCodeOf(const int levels[3]) {
    return levels[0] * 10000 + levels[1] * 100 + levels[2];
}

// Builds one batch record. For a query, value is where the answer is written, so the variable must
// outlive the batch; a set command passes none and leaves the zeroed fields. A command longer than
// the record's buffer is cut by snprintf.
ST_MONITOR_COMMAND MakeRecord(int type, const std::string& command, int* value = nullptr) {
    ST_MONITOR_COMMAND record{};
    record.type = type;
    std::snprintf(record.command, sizeof record.command, "%s", command.c_str());
    if (value) {
        record.value = value;
        record.valueSize = sizeof *value;
    }
    return record;
}

// The monitor's name up to and including its first "]" (its bracketed number); empty without one.
std::string BracketedNumber(const PANEL_DATA& monitor) {
    const std::string name = monitor.name.CStr();
    const size_t close = name.find(']');
    // The added 1 keeps the bracket itself: in "[12] Hall" it is found at index 3, and four
    // characters are returned.
    return close == std::string::npos ? std::string() : name.substr(0, close + 1);
}

} // namespace

// Builds the controls first, because every later step looks one up by its id or replaces it.
// Values, ranges and handlers come later, in OnInitDialog.
CAdjustColorDlg::CAdjustColorDlg(QWidget* parent) : CBaseDialog(IDD, parent) {
    BuildDialogControls(this, kTemplate);
    singleButton_ = ReplaceWithLatchedButton(this, kSingleModeId);
    multiButton_ = ReplaceWithLatchedButton(this, kMultiModeId);
    tree_ = static_cast<CPanelTreeCtrl*>(ReplaceControl(this, kTreeId, new CPanelTreeCtrl));
    // The original place is kept because UpdateLayoutPreview stretches the tree over a hidden
    // preview and needs the first height to shrink it again.
    treePlace_ = tree_->geometry();
    tree_->SetMode(CPanelTreeCtrl::kModeColorAdjust);
    levelCombo_ = ui::FindControl<QComboBox>(this, kLevelComboId);
    // The preview takes the placeholder's place; the tree grows over it while it is hidden.
    preview_ = static_cast<CEnlargeFrame*>(ReplaceControl(this, kPreviewId, new CEnlargeFrame(this)));
    // Taken from the replaced label before anything can resize the preview; both the drawing area
    // and the stretched tree height are derived from it.
    previewArea_ = preview_->geometry();
    preview_->hide();
    for (const WeakenButton& button : kWeakenButtons) {
        QWidget* face = Control(button.id);
        face->setStyleSheet(QStringLiteral("background-color: %1; color: black;").arg(QLatin1String(button.colour)));
    }
    auto* icon = ui::FindControl<QLabel>(this, kIconId);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(icon->size()));
    for (const int id : {kMessageId, kGuideTextId, kTipsTextId, kConfirmTextId})
        ui::FindControl<QLabel>(this, id)->setWordWrap(true);
    // The contrast sliders stay hidden but are still needed: the spin and edit handlers use a
    // trio's slider to clamp the value, so removing them would break contrast input.
    for (const int id : {kContrastRedSliderId, kContrastGreenSliderId, kContrastBlueSliderId})
        Control(id)->hide();
}

// The listener is taken away before the members go.
CAdjustColorDlg::~CAdjustColorDlg() {
    // The tree must not call back into a page that is going away.
    tree_->SetListener(nullptr);
}

// ---- Start ----

bool CAdjustColorDlg::OnInitDialog() {
    Control(kVerboseId)->setToolTip(ui::LoadResQString(kIdsVerboseTip));
    patternKind_ = kPatternOff;
    unsaved_ = false;
    // These levels and the pattern code below describe the same full white, 15 for each channel.
    levels_[0] = levels_[1] = levels_[2] = kMaxLevel;
    patternCode_ = 151515;
    // This call and the next run before InitControls has created the spins. That works because the
    // control helpers pass over an id that has no widget.
    EnableBrightAndPattern(false);
    ShowWhiteBalanceControls(false);
    InitControls();
    values_ = ADJUST_COLOR_VALUES{};
    // With nothing unsaved this asks no question; it sets the faces of the two mode buttons and,
    // if the page was in multi mode, takes it back to single mode.
    OnSingleMode();
    return true;
}

// The order matters: the spins are created and ranged first, then BindTrio looks them up by id to
// hook their steps, then the buttons are connected, and the tree comes last because its callbacks
// use all of these.
void CAdjustColorDlg::InitControls() {
    // Gives slider and spin the same range from 0 to upper. They must agree, since the slider's
    // clamping decides which spin steps are taken. The spin is created as a child of the dialog,
    // which therefore owns it.
    const auto range = [this](int sliderId, int spinId, int editId, int upper) {
        Slider(sliderId)->setRange(0, upper);
        auto* spin = new CUpDownCtrl(this);
        ui::SetControlId(spin, spinId);
        spin->SetBuddy(Edit(editId));
        spin->SetRange(0, upper);
    };
    range(kBrightSliderId, kBrightSpinId, kBrightEditId, kMaxBright);
    for (const LevelRow& row : kLevelRows)
        range(row.slider, row.spin, row.edit, kMaxLevel);
    range(kContrastRedSliderId, kContrastRedSpinId, kContrastRedEditId, kMaxContrast);
    range(kContrastGreenSliderId, kContrastGreenSpinId, kContrastGreenEditId, kMaxContrast);
    range(kContrastBlueSliderId, kContrastBlueSpinId, kContrastBlueEditId, kMaxContrast);

    // The trio keeps the address of the field inside values_. Assigning a whole new struct to
    // values_ leaves that address valid, so the trios need no new binding after a reset.
    BindTrio({TrioKind::Bright, kBrightEditId, kBrightSpinId, kBrightSliderId, "VLMP%04d", &values_.VLMP});
    for (int i = 0; i < 3; ++i) {
        const LevelRow& row = kLevelRows[i];
        // All three rows use the same command, because one pattern code carries all the channels;
        // SendTrioValue packs levels_ instead of the single value.
        BindTrio({TrioKind::Level, row.edit, row.spin, row.slider, "PATC%06d", &levels_[i]});
    }
    BindTrio({TrioKind::Contrast, kContrastRedEditId, kContrastRedSpinId, kContrastRedSliderId, kContrastFormats[0],
              &values_.CRTR});
    BindTrio({TrioKind::Contrast, kContrastGreenEditId, kContrastGreenSpinId, kContrastGreenSliderId,
              kContrastFormats[1], &values_.CRTG});
    BindTrio({TrioKind::Contrast, kContrastBlueEditId, kContrastBlueSpinId, kContrastBlueSliderId, kContrastFormats[2],
              &values_.CRTB});

    OnCommand(this, kSingleModeId, [this] { OnSingleMode(); });
    OnCommand(this, kMultiModeId, [this] { OnMultiMode(); });
    for (const WeakenButton& button : kWeakenButtons)
        OnCommand(this, button.id, [this, button] { WeakenColor(button.red, button.green, button.blue); });
    for (const PatternButton& button : kPatternButtons)
        OnCommand(this, button.id, [this, kind = button.kind] { OnPatternButton(kind); });
    OnCommand(this, kUndoId, [this] { OnUndo(); });
    OnCommand(this, kRedoId, [this] { OnRedo(); });
    OnCommand(this, kSaveChangesId, [this] { OnSaveChanges(); });
    OnCommand(this, kCancelChangesId, [this] { OnCancelChanges(); });
    OnCommand(this, kVerboseId, [this] { verbose_ = ui::FindControl<QAbstractButton>(this, kVerboseId)->isChecked(); });
    // The activated signal comes from the operator's choice only, so refilling the list in
    // ShowWhiteBalanceControls leaves levelIndex_ alone.
    connect(levelCombo_, &QComboBox::activated, this,
            [this] { levelIndex_ = std::max(0, levelCombo_->currentIndex()); });

    tree_->SetListener(this);
    // The check mode is set before the tree is filled, so that its items appear in the mode the
    // page is in.
    tree_->SetCheckMode(multiMode_);
    if (tree_->IsAttached())
        tree_->Reload();
    else
        tree_->Attach();
    UpdateLayoutPreview(true);
}

// ---- Page host ----

void CAdjustColorDlg::RefreshPage() {
    tree_->Reload();
}

// Returns false only when the operator cancels the question about unsaved changes; the page then
// stays as it is. Otherwise it hides, forgets the values, returns to single mode and reloads the
// tree, ready for the next visit.
bool CAdjustColorDlg::CanLeavePage() {
    if (!AskUnsavedIfNeeded())
        return false;
    hide();
    values_ = ADJUST_COLOR_VALUES{};
    // Does not ask a second time: Yes and No have both cleared unsaved_, and without verbose mode
    // there is no question at all.
    OnSingleMode();
    tree_->Reload();
    return true;
}

// ---- Controls ----

QWidget* CAdjustColorDlg::Control(int id) const {
    return ui::FindControlWidget(this, id);
}

QLineEdit* CAdjustColorDlg::Edit(int id) const {
    return ui::FindControl<QLineEdit>(this, id);
}

QSlider* CAdjustColorDlg::Slider(int id) const {
    return ui::FindControl<QSlider>(this, id);
}

// Null when the id has no widget or the widget is not a spin, which callers test for.
CUpDownCtrl* CAdjustColorDlg::UpDown(int id) const {
    return dynamic_cast<CUpDownCtrl*>(Control(id));
}

// An unknown id is passed over, so that the control lists may name spins before InitControls has
// made them.
void CAdjustColorDlg::ShowControl(int id, bool show) {
    if (QWidget* control = Control(id))
        control->setVisible(show);
}

void CAdjustColorDlg::EnableControl(int id, bool enable) {
    if (QWidget* control = Control(id))
        control->setEnabled(enable);
}

void CAdjustColorDlg::SetMessage(const std::string& text) {
    ui::FindControl<QLabel>(this, kMessageId)->setText(ui::ToQString(text));
}

// Save and Cancel share one state, since both make sense only while there is something to confirm
// or take back.
void CAdjustColorDlg::EnableUndoButtons(bool undo, bool redo, bool saveAndCancel) {
    EnableControl(kUndoId, undo);
    EnableControl(kRedoId, redo);
    EnableControl(kSaveChangesId, saveAndCancel);
    EnableControl(kCancelChangesId, saveAndCancel);
}

// Shows one value in all three parts of a trio and sends nothing itself. Setting the edit's text
// also clears its modified mark, so that a later Enter does not send a value the operator never
// typed.
void CAdjustColorDlg::SetValueControls(int editId, int spinId, int sliderId, int value) {
    if (CUpDownCtrl* spin = UpDown(spinId))
        spin->SetPos(value);
    if (QSlider* slider = Slider(sliderId))
        slider->setValue(value);
    // The edit last: a value not read stays an empty field whatever the spin and slider clamp it to.
    if (QLineEdit* edit = Edit(editId))
        edit->setText(value == kValueNotRead ? QString() : ui::ToQString(FormatInt("%d", value)));
}

void CAdjustColorDlg::ShowBright() {
    SetValueControls(kBrightEditId, kBrightSpinId, kBrightSliderId, values_.VLMP);
}

void CAdjustColorDlg::ShowContrast() {
    SetValueControls(kContrastRedEditId, kContrastRedSpinId, kContrastRedSliderId, values_.CRTR);
    SetValueControls(kContrastGreenEditId, kContrastGreenSpinId, kContrastGreenSliderId, values_.CRTG);
    SetValueControls(kContrastBlueEditId, kContrastBlueSpinId, kContrastBlueSliderId, values_.CRTB);
}

// Showing the controls also starts a new editing session: the gains now in values_ become the
// reference that Cancel returns to, and the undo history begins there. Call it with true only
// after the gains were read. Hiding returns early and leaves the unsaved flag and the history
// untouched.
void CAdjustColorDlg::ShowWhiteBalanceControls(bool show) {
    for (const int id : kWhiteBalanceControls)
        ShowControl(id, show);
    ShowControl(kMessageId, !show);
    if (!show)
        return;
    levelCombo_->clear();
    for (int level = 1; level <= kLevelCount; ++level)
        levelCombo_->addItem(QString::number(level));
    // The chosen level survives the refilling, and so carries over from one monitor to the next.
    levelCombo_->setCurrentIndex(levelIndex_);
    ShowContrast();
    reference_ = Contrast();
    undo_.Reset(reference_);
    unsaved_ = false;
    EnableUndoButtons(false, false, false);
    ui::FindControl<QAbstractButton>(this, kVerboseId)->setChecked(verbose_);
}

// Enables or disables brightness and the pattern buttons together, shows the stored brightness and
// sets the levels back to their start. The level rows end up disabled either way, until a pattern
// button has been pressed.
void CAdjustColorDlg::EnableBrightAndPattern(bool enable) {
    for (const int id : kBrightControls)
        EnableControl(id, enable);
    // One selected monitor without colour patterns is enough to turn off USER, RED, GREEN and BLUE
    // for the whole selection; OFF, WHITE and GRAY stay available.
    if (enable && !SelectionHasColourPatterns()) {
        for (const int id : kColourPatternButtons)
            EnableControl(id, false);
    }
    ShowBright();
    ShowPatternControls(true);
    // Must follow ShowPatternControls, which enables the rows again when the last pattern was GRAY
    // or USER.
    EnablePatternLevelControls(false);
    greyLink_ = false;
}

void CAdjustColorDlg::EnablePatternLevelControls(bool enable) {
    for (const LevelRow& row : kLevelRows) {
        for (const int id : {row.label, row.slider, row.edit, row.spin})
            EnableControl(id, enable);
    }
}

// Arranges the level rows for the current patternKind_. Under GRAY the first row stands for all
// three channels and the other two are hidden. With resetLevels false only the stored levels are
// shown again, which undoes what the controls displayed.
void CAdjustColorDlg::ShowPatternControls(bool resetLevels) {
    const bool gray = patternKind_ == kPatternGray;
    EnablePatternLevelControls(gray || patternKind_ == kPatternUser);
    ui::FindControl<QLabel>(this, kLevelRedLabelId)->setText(gray ? QStringLiteral("R/G/B :") : QStringLiteral("R :"));
    for (const LevelRow& row : {kLevelRows[1], kLevelRows[2]}) {
        for (const int id : {row.label, row.slider, row.edit, row.spin})
            ShowControl(id, !gray);
    }
    // The levels start anew only with a pattern that went out: the monitors still show the last one sent.
    if (resetLevels) {
        // 7 is the level of the GRAY button's code 70707, so the rows agree with what was just
        // sent.
        const int level = gray ? 7 : kMaxLevel;
        levels_[0] = levels_[1] = levels_[2] = level;
        patternCode_ = PatternCodeOf(levels_);
    }
    for (int i = 0; i < 3; ++i)
        SetValueControls(kLevelRows[i].edit, kLevelRows[i].spin, kLevelRows[i].slider, levels_[i]);
}

// ---- Value trios ----

void CAdjustColorDlg::BindTrio(const VALUE_TRIO& trio) {
    // The handlers below capture their own copies of the trio, because trios_ may move its
    // elements when the next one is added.
    trios_.push_back(trio);
    if (CUpDownCtrl* spin = UpDown(trio.spinId)) {
        spin->onDeltaPos = [this, trio](NMUPDOWN* change) {
            OnValueSpinDelta(trio, change);
            // Zero lets the step go ahead; OnValueSpinDelta refuses one by setting its iDelta to
            // 0.
            return 0;
        };
    }
    if (QLineEdit* edit = Edit(trio.editId))
        edit->installEventFilter(this);
    ConnectValueSlider(
        this, Slider(trio.sliderId), [this, trio] { OnValueSliderTrack(trio); },
        [this, trio] { OnValueSliderReleased(trio); });
}

// Finds the trio an edit belongs to, or null for any other object. The argument may be null
// itself, as when nothing has the focus.
const CAdjustColorDlg::VALUE_TRIO* CAdjustColorDlg::TrioOfEdit(const QObject* edit) const {
    for (const VALUE_TRIO& trio : trios_) {
        if (edit && edit == Edit(trio.editId))
            return &trio;
    }
    return nullptr;
}

bool CAdjustColorDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (const VALUE_TRIO* trio = TrioOfEdit(watched))
            OnValueEditKillFocus(*trio);
    }
    // The event is only observed: the edit must still receive its own focus change.
    return CBaseDialog::eventFilter(watched, event);
}

// Enter is handled here so that it takes over a typed value; it does not close the page as it
// would in an ordinary dialog.
void CAdjustColorDlg::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        OnOK();
        return;
    case Qt::Key_Escape:
        return; // Esc never closes the page
    default:
        CBaseDialog::keyPressEvent(event);
    }
}

void CAdjustColorDlg::OnOK() {
    // Enter acts only when the focus is in one of the value edits; elsewhere it does nothing.
    if (const VALUE_TRIO* trio = TrioOfEdit(focusWidget())) {
        const VALUE_TRIO copy = *trio;
        OnValueEditEnter(copy);
    }
}

// The one way a trio's value reaches the monitor. The new value is stored first, because a pattern
// command is built from all of levels_: with 15, 15, 15 and green moved to 4, PATC150415 goes out.
// If the send fails, the stored values and the three controls return to the old state and the
// result is false.
bool CAdjustColorDlg::SendTrioValue(const VALUE_TRIO& trio, int newValue) {
    const int old = *trio.value;
    // Copied before the value is written, since the value of a level trio is itself one of these
    // three.
    const int oldLevels[3] = {levels_[0], levels_[1], levels_[2]};
    *trio.value = newValue;
    std::string command;
    if (trio.kind == TrioKind::Level)
        command = FormatInt(trio.format, PatternCodeOf(levels_));
    else
        command = FormatInt(trio.format, newValue);
    if (!SendPageCommand(command)) {
        // The linked grey levels moved together, and go back together.
        for (int i = 0; i < 3; ++i)
            levels_[i] = oldLevels[i];
        *trio.value = old;
        // Slider, spin and edit may already show the refused number, so all three are set back.
        SetValueControls(trio.editId, trio.spinId, trio.sliderId, old);
        return false;
    }
    // Packed again after the send, because a linked grey level has changed all three entries
    // meanwhile.
    if (trio.kind == TrioKind::Level)
        patternCode_ = PatternCodeOf(levels_);
    // Only contrast changes enter the undo history; brightness and pattern levels cannot be undone
    // and do not mark the page unsaved.
    if (trio.kind == TrioKind::Contrast)
        PushUndo();
    return true;
}

// While the slider is dragged only the number follows; the command goes out on release, which
// spares the monitor a command for each position. A move made by the program is ignored, because
// the slider is not held down then.
void CAdjustColorDlg::OnValueSliderTrack(const VALUE_TRIO& trio) {
    QSlider* slider = Slider(trio.sliderId);
    if (slider->isSliderDown())
        Edit(trio.editId)->setText(ui::ToQString(FormatInt("%d", slider->sliderPosition())));
}

void CAdjustColorDlg::OnValueSliderReleased(const VALUE_TRIO& trio) {
    const int position = Slider(trio.sliderId)->sliderPosition();
    // A click that did not move the slider sends nothing and adds no undo entry.
    if (position == *trio.value)
        return;
    Edit(trio.editId)->setText(ui::ToQString(FormatInt("%d", position)));
    SendTrioValue(trio, position);
}

void CAdjustColorDlg::OnValueSpinDelta(const VALUE_TRIO& trio, NMUPDOWN* change) {
    // Disabling ends the arrow's auto-repeat: one click is one step.
    CUpDownCtrl* spin = UpDown(trio.spinId);
    spin->setEnabled(false);
    spin->setEnabled(true);
    const int proposed = change->iPos + change->iDelta;
    QSlider* slider = Slider(trio.sliderId);
    // The slider serves as the range check. Brightness at 31 with a step of 1 proposes 32; the
    // slider stays at 31, the two differ, and the step is refused.
    slider->setValue(proposed);
    // A step past either end is not taken; a failed send is not either, and the trio shows the stored value.
    if (slider->sliderPosition() != proposed) {
        change->iDelta = 0;
        SetValueControls(trio.editId, trio.spinId, trio.sliderId, *trio.value);
        return;
    }
    // On failure the trio already shows the old value, and the cleared delta keeps the spin from
    // stepping past it.
    if (!SendTrioValue(trio, proposed))
        change->iDelta = 0;
}

// Takes a typed number over when Enter is pressed: it is parsed, clamped by the slider's range and
// sent. A brightness typed as 50 becomes 31.
void CAdjustColorDlg::OnValueEditEnter(const VALUE_TRIO& trio) {
    QLineEdit* edit = Edit(trio.editId);
    // The mark is set by typing and cleared by setText, so pressing Enter again without new input
    // sends nothing.
    if (!edit->isModified())
        return;
    const int typed = platform::ParseLeadingInt(ui::ToStdString(edit->text()));
    QSlider* slider = Slider(trio.sliderId);
    slider->setValue(typed);
    const int clamped = slider->sliderPosition();
    edit->setText(ui::ToQString(FormatInt("%d", clamped)));
    if (SendTrioValue(trio, clamped)) {
        // Set only after success; after a failure SendTrioValue has already put the spin back.
        if (CUpDownCtrl* spin = UpDown(trio.spinId))
            spin->SetPos(clamped);
    }
}

// Typed text counts only once Enter was pressed. Leaving the field shows the stored value again,
// or nothing if it was not read.
void CAdjustColorDlg::OnValueEditKillFocus(const VALUE_TRIO& trio) {
    Edit(trio.editId)->setText(*trio.value == kValueNotRead ? QString() : ui::ToQString(FormatInt("%d", *trio.value)));
}

// ---- Sending ----

bool CAdjustColorDlg::SendPageCommand(const std::string& command) {
    PanelDataArray monitors;
    // With no monitor selected the operator is told so and the command counts as failed, so that
    // callers put their controls back.
    if (tree_->GetSelectedMonitors(&monitors) == 0) {
        ui::MessageRequest request;
        request.textId = kIdsSelectMonitor;
        request.type = ui::MB_OK | ui::MB_ICONERROR;
        request.owner = this;
        ui::Prompt(request);
        return false;
    }
    std::string text = command;
    if (greyLink_ && text.rfind("PATC", 0) == 0) {
        // One grey level drives all three channels.
        const int level = platform::ParseLeadingInt(text.substr(4)) / 10000;
        // Changes the stored levels before the send. A caller that must undo this on failure has
        // to keep the old ones, as SendTrioValue does.
        levels_[0] = levels_[1] = levels_[2] = level;
        // Multiplying by 10101 repeats the level in each pair of digits. Moving the visible row
        // from 7 to 12 first gives 120707; its red pair is 12, and PATC121212 goes out.
        text = FormatInt("PATC%06d", level * 10101);
    }
    // Pattern commands differ between models and are sent group by group; any other command goes
    // to the whole selection in one batch.
    if (text.rfind("PATC", 0) == 0)
        return SendOwnPatterns(platform::ParseLeadingInt(text.substr(4)), monitors);
    const std::vector<std::string> commands{text};
    return RunCommandStrings(&commands, &monitors, kIdsSending, 0, nullptr, false);
}

// Translates a pattern code for each monitor's model and sends it. Monitors that need the same
// command share one batch, and the batches keep the order in which the commands first appeared.
bool CAdjustColorDlg::SendOwnPatterns(int code, const PanelDataArray& monitors) {
    std::vector<std::pair<std::string, PanelDataArray>> batches;
    for (PANEL_DATA* monitor : monitors) {
        const std::optional<std::string> command =
            OwnPatternCommand(MonitorModel(*monitor), code);
        // A model without a command for this code is left out and is no failure: if this holds for
        // all the monitors, nothing is sent and the result is true.
        if (!command)
            continue;
        const auto batch = std::find_if(batches.begin(), batches.end(),
                                        [&](const auto& entry) { return entry.first == *command; });
        if (batch == batches.end())
            batches.push_back({*command, {monitor}});
        else
            batch->second.push_back(monitor);
    }
    for (auto& [command, group] : batches) {
        const std::vector<std::string> commands{command};
        // Stops at the first group that fails. Groups before it already show the new pattern,
        // although the whole call reports failure.
        if (!RunCommandStrings(&commands, &group, kIdsSending, 0, nullptr, false))
            return false;
    }
    return true;
}

// An empty selection also gives true, so the answer means something only while monitors are
// selected.
bool CAdjustColorDlg::SelectionHasColourPatterns() const {
    PanelDataArray monitors;
    tree_->GetSelectedMonitors(&monitors);
    return std::all_of(monitors.begin(), monitors.end(), [](const PANEL_DATA* monitor) {
        return HasColourPatterns(MonitorModel(*monitor));
    });
}

// Stores the code before it is known whether the send succeeds; OnPatternButton keeps the old one
// and restores it on failure. Six digits keep the channels in place: 15 goes out as PATC000015.
bool CAdjustColorDlg::SendPatternColor(int code) {
    patternCode_ = code;
    return SendPageCommand(FormatInt("PATC%06d", code));
}

// Answers are written through the value pointers in the records, so the variables they point to
// must live until this returns.
bool CAdjustColorDlg::RunRecords(std::vector<ST_MONITOR_COMMAND>* records, PanelDataArray* monitors, int captionId) {
    return RunCommandBatch(static_cast<int>(records->size()), records->data(), monitors, captionId, 0, nullptr, false);
}

// ---- Questions ----

int CAdjustColorDlg::Ask(int textId, unsigned type, const std::string& monitorName) {
    ui::MessageRequest request;
    request.textId = textId;
    // The name fills the text's placeholder; questions without one are asked with no name given.
    request.text = ui::FormatResString(textId, {monitorName});
    request.type = type | ui::MB_ICONQUESTION;
    request.owner = this;
    return ui::Prompt(request);
}

// True means that the caller may go on. It asks only when there are unsaved changes and verbose
// mode is on; without verbose mode the changes simply stay on the monitor.
bool CAdjustColorDlg::AskUnsavedIfNeeded() {
    return !(unsaved_ && verbose_) || ConfirmUnsavedChanges();
}

// Yes keeps the changes, which needs no command because each was sent when it was made. No sends
// the reference gains back. Cancel, or any other answer, returns false and leaves everything as it
// was.
bool CAdjustColorDlg::ConfirmUnsavedChanges() {
    switch (Ask(kIdsSaveQuestion, ui::MB_YESNOCANCEL)) {
    case ui::IDYES:
        unsaved_ = false;
        return true;
    case ui::IDNO:
        RevertChanges();
        // Cleared whatever RevertChanges gave: it keeps the flag when a channel was refused, and
        // the question would otherwise come up again at the next step.
        unsaved_ = false;
        return true;
    default:
        return false;
    }
}

// ---- White balance check ----

bool CAdjustColorDlg::EnsureWhiteBalanceUser(PanelDataArray* monitors) {
    // This check decides whether the gains may be adjusted: the monitor must be on USER white
    // balance, outside sRGB mode and, on the models concerned, without the user gamma. Each change
    // needed is put to the operator first. The list must hold at least one monitor, and the first
    // one names it in the texts.
    const PANEL_DATA& monitor = *monitors->front();
    const std::string name = BracketedNumber(monitor);
    // Answers go into a copy, so that a batch failing half-way cannot mix new values with old ones
    // in values_.
    ADJUST_COLOR_VALUES read = values_;
    std::vector<ST_MONITOR_COMMAND> reads{
        MakeRecord(CMD_GET_NUMBER, "CTMP????", &read.CTMP), MakeRecord(CMD_GET_NUMBER, "GAMM????", &read.GAMM),
        MakeRecord(CMD_GET_NUMBER, "BMOD????", &read.BMOD), MakeRecord(CMD_GET_NUMBER, "INPS????", &read.INPS)};
    if (!RunRecords(&reads, monitors, kIdsReceiving)) {
        // Nothing of another monitor may stand for this one's: the page holds no values until a read succeeds.
        values_ = UnreadValues();
        // Tells OnSelChanged that the monitor did not answer, so that it skips the second read. A
        // refusal by the operator leaves the flag true, and brightness is still read.
        settingsRead_ = false;
        SetMessage(ui::FormatResString(kIdsNotRead, {name}));
        return false;
    }
    values_.CTMP = read.CTMP;
    values_.GAMM = read.GAMM;
    values_.BMOD = read.BMOD;
    values_.INPS = read.INPS;

    const auto refused = [this] {
        SetMessage(ui::LoadResString(kIdsNotUserMessage));
        return false;
    };
    // Sends the commands as one batch, in the order given. The stored values are changed by the
    // callers below only after it succeeded.
    const auto send = [&](std::vector<std::string> commands) {
        std::vector<ST_MONITOR_COMMAND> records;
        for (const std::string& command : commands)
            records.push_back(MakeRecord(CMD_SET, command));
        return RunRecords(&records, monitors, kIdsSending);
    };

    // The colour mode comes first, since the tests below rely on the mode the monitor has after
    // this step.
    if (values_.BMOD == kColorModeSrgb) {
        if (Ask(kIdsColorModeToStd, ui::MB_OKCANCEL, name) != ui::IDOK)
            return refused();
        if (!send({"BMOD0000"}))
            return false;
        values_.BMOD = 0;
    }
    const CModelCode model(monitor.modelName.CStr(), monitor.optionFlags);
    const bool userGamma = model.IsFamily7Model6() && values_.GAMM == kGammaUser;
    // Nothing to change and nothing to ask. A monitor on USER white balance that also has the user
    // gamma does not pass here and is asked about its gamma.
    if (values_.CTMP == kWhiteBalanceUser && !userGamma)
        return true;
    // In vivid mode the user gamma is left alone, and only the white balance question below
    // remains.
    if (userGamma && values_.BMOD != kColorModeVivid) {
        const bool pcInput = GetPcInputName(model.InpsValueToInputIndex(values_.INPS, 0)) != nullptr;
        if (Ask(pcInput ? kIdsGammaToStd : kIdsGammaTo22, ui::MB_OKCANCEL, name) != ui::IDOK)
            return refused();
        // The value follows the question just asked: GAMM0006 for "STD" on a PC input, GAMM0001
        // for "2.2" on the others. Gamma and white balance go out in one batch, so one answer
        // covers both.
        const int gamma = pcInput ? 6 : 1;
        if (!send({FormatInt("GAMM%04d", gamma), "CTMP0099"}))
            return false;
        values_.GAMM = gamma;
        values_.CTMP = kWhiteBalanceUser;
        return true;
    }
    if (Ask(kIdsChangeToUser, ui::MB_OKCANCEL, name) != ui::IDOK)
        return refused();
    if (!send({"CTMP0099"}))
        return false;
    values_.CTMP = kWhiteBalanceUser;
    return true;
}

// Reads the brightness and, when the white balance check passed, the three gains. On failure all
// four become unread, even if the gains were not asked for. Without withContrast the gains keep
// what they held, and the caller hides their controls.
bool CAdjustColorDlg::ReadAdjustValues(PanelDataArray* monitors, bool withContrast) {
    ADJUST_COLOR_VALUES read = values_;
    std::vector<ST_MONITOR_COMMAND> reads{MakeRecord(CMD_GET_NUMBER, "VLMP????", &read.VLMP)};
    if (withContrast) {
        reads.push_back(MakeRecord(CMD_GET_NUMBER, "CRTR????", &read.CRTR));
        reads.push_back(MakeRecord(CMD_GET_NUMBER, "CRTG????", &read.CRTG));
        reads.push_back(MakeRecord(CMD_GET_NUMBER, "CRTB????", &read.CRTB));
    }
    if (!RunRecords(&reads, monitors, kIdsReceiving)) {
        const ADJUST_COLOR_VALUES unread = UnreadValues();
        values_.VLMP = unread.VLMP;
        values_.CRTR = unread.CRTR;
        values_.CRTG = unread.CRTG;
        values_.CRTB = unread.CRTB;
        return false;
    }
    values_.VLMP = read.VLMP;
    if (withContrast) {
        values_.CRTR = read.CRTR;
        values_.CRTG = read.CRTG;
        values_.CRTB = read.CRTB;
    }
    return true;
}

// ---- Weaken, undo and redo ----

bool CAdjustColorDlg::SendContrastChannels(const RGB_CONTRAST& target) {
    // Sends only the channels that differ from the target: going from 200, 256, 256 to 200, 250,
    // 256 sends just CRTG0250. A refused channel does not stop the others; the result is true only
    // if none was refused.
    int* current[3] = {&values_.CRTR, &values_.CRTG, &values_.CRTB};
    const int wanted[3] = {target.red, target.green, target.blue};
    bool all = true;
    for (int i = 0; i < 3; ++i) {
        if (*current[i] == wanted[i])
            continue;
        // A channel the monitor did not take keeps its value, so that the page shows what the monitor holds.
        if (SendPageCommand(FormatInt(kContrastFormats[i], wanted[i])))
            *current[i] = wanted[i];
        else
            all = false;
    }
    return all;
}

// Raises the gains marked by the button by one to five steps. The undo entry is taken after the
// send, so a channel the monitor refused enters the history with its old value.
void CAdjustColorDlg::WeakenColor(int addRed, int addGreen, int addBlue) {
    const int step = levelIndex_ + 1;
    SendContrastChannels(WeakenContrast(Contrast(), {addRed * step, addGreen * step, addBlue * step}));
    ShowContrast();
    PushUndo();
}

// Called after a change has been sent. A new change ends the chance to redo, so that button goes
// off while Undo, Save and Cancel come on.
void CAdjustColorDlg::PushUndo() {
    unsaved_ = true;
    undo_.Push(Contrast());
    EnableUndoButtons(true, false, true);
}

// Goes one entry back and sends the channels that differ. The page stays unsaved even when this
// reaches the first entry, so Save and Cancel stay enabled.
void CAdjustColorDlg::OnUndo() {
    if (!undo_.CanUndo())
        return;
    const RGB_CONTRAST entry = undo_.Undo();
    EnableControl(kUndoId, undo_.CanUndo());
    EnableControl(kRedoId, true);
    SendContrastChannels(entry);
    ShowContrast();
}

void CAdjustColorDlg::OnRedo() {
    if (!undo_.CanRedo())
        return;
    const RGB_CONTRAST entry = undo_.Redo();
    EnableUndoButtons(true, undo_.CanRedo(), true);
    SendContrastChannels(entry);
    ShowContrast();
}

// Sends nothing, because the monitor already holds the changes. Saving makes the present gains the
// new reference and empties the history, after which neither Undo nor Cancel can go behind this
// point.
void CAdjustColorDlg::OnSaveChanges() {
    if (verbose_ && Ask(kIdsSaveQuestion, ui::MB_OKCANCEL) != ui::IDOK)
        return;
    reference_ = Contrast();
    undo_.Reset(reference_);
    EnableUndoButtons(false, false, false);
    unsaved_ = false;
}

void CAdjustColorDlg::OnCancelChanges() {
    if (verbose_ && Ask(kIdsCancelQuestion, ui::MB_OKCANCEL) != ui::IDOK)
        return;
    RevertChanges();
}

// Returns the monitor to the gains of the last save, or of the last time the controls were shown.
// True when each channel that differed was taken; only then are the history and the unsaved flag
// reset.
bool CAdjustColorDlg::RevertChanges() {
    const bool reverted = SendContrastChannels(reference_);
    ShowContrast();
    // A channel the monitor refused still holds a change: the page stays unsaved, so that Cancel can be tried again.
    if (!reverted)
        return false;
    undo_.Reset(reference_);
    EnableUndoButtons(false, false, false);
    unsaved_ = false;
    return true;
}

// ---- Patterns ----

void CAdjustColorDlg::OnPatternButton(PatternKind kind) {
    // Every way out without a new pattern ends here: the rows are drawn again from the old kind
    // and the stored levels.
    const auto finish = [this] { ShowPatternControls(false); };
    if (!AskUnsavedIfNeeded())
        return finish();
    // The monitors must be prepared before the colour is sent. If one cannot be, no pattern goes
    // out and the previous one stays in force on the page.
    if (kind != kPatternOff && !PrepareDisplayPattern())
        return finish();
    // For OFF the monitors are taken back first, and the off code follows through the ordinary
    // sending path.
    if (kind == kPatternOff)
        RestoreDisplayPatternMonitors();
    int code = kPatternOffCode;
    for (const PatternButton& button : kPatternButtons) {
        if (button.kind == kind)
            code = button.code;
    }
    // The grey link belongs to the GRAY pattern alone: another pattern's colour must go out as it is.
    const bool wasLinked = greyLink_;
    const int shownCode = patternCode_;
    // Must be off during the send: with the link still on from GRAY, the code 150000 for RED would
    // be spread to all channels and go out as 151515.
    greyLink_ = false;
    if (SendPatternColor(code)) {
        // Set before ShowPatternControls, which chooses the visible rows and the starting levels
        // by the kind.
        patternKind_ = kind;
        greyLink_ = kind == kPatternGray;
        ShowPatternControls(true);
        return;
    }
    greyLink_ = wasLinked;
    patternCode_ = shownCode;
    finish();
}

// ---- Modes ----

void CAdjustColorDlg::OnSingleMode() {
    if (!AskUnsavedIfNeeded())
        return;
    singleButton_->SetPushed(true);
    multiButton_->SetPushed(false);
    // Already in single mode, so the preview and the tree keep their current cell and selection.
    if (!multiMode_)
        return;
    currentCell_ = -1;
    preview_->SetCurrentCell(-1);
    preview_->setEnabled(true);
    // Stored before the tree is told, so that a callback during the change of mode already finds
    // the new one. OnMultiMode keeps the same order.
    multiMode_ = false;
    tree_->SetCheckMode(false);
}

// Several monitors may be ticked here, and only brightness and patterns can be adjusted. If the
// operator cancels the question, the mode stays as it was, and pressing the button while already
// in multi mode only refreshes the controls.
void CAdjustColorDlg::OnMultiMode() {
    SetMessage(std::string(kMultiModeBlanks, ' ') + ui::LoadResString(kIdsMultiModeMessage));
    if (AskUnsavedIfNeeded()) {
        singleButton_->SetPushed(false);
        multiButton_->SetPushed(true);
        if (!multiMode_) {
            currentCell_ = -1;
            preview_->SetCurrentCell(-1);
            preview_->setEnabled(false);
            multiMode_ = true;
            tree_->SetCheckMode(true);
        }
    }
    // Monitors that are already ticked make brightness and patterns available at once, without
    // another click in the tree.
    if (multiMode_ && tree_->GetSelectedMonitors(nullptr) > 0)
        EnableBrightAndPattern(true);
}

// ---- Tree and preview ----

void CAdjustColorDlg::RememberCaret() {
    const PANEL_DATA* data = tree_->GetCaretItemData();
    hasRemembered_ = data != nullptr;
    if (data) {
        rememberedNumber_ = data->number;
        // The kind is kept with the number because FindItemByNumber needs both to tell a group
        // from a monitor.
        rememberedGroup_ = data->kind == kPanelKindGroup;
    }
}

// After Cancel the caret's item is noted, which is where OnSelChanged returns to. In multi mode a
// click on a check box enables the controls while at least one monitor is ticked.
void CAdjustColorDlg::OnItemClick(HTREEITEM /*item*/, bool checkClick) {
    if (!AskUnsavedIfNeeded()) {
        RememberCaret();
        return;
    }
    if (multiMode_ && checkClick)
        EnableBrightAndPattern(tree_->GetSelectedMonitors(nullptr) > 0);
}

void CAdjustColorDlg::OnSelChanged() {
    // Both flags are still set only if the operator answered Cancel, since Yes and No clear
    // unsaved_. Nothing is read then, and the page keeps its values.
    if (unsaved_ && verbose_) {
        // The operator kept the unsaved changes: the caret goes back to their monitor.
        if (hasRemembered_) {
            if (HTREEITEM item = tree_->FindItemByNumber(rememberedNumber_, rememberedGroup_))
                tree_->SelectItemByData(tree_->GetItemData(item));
        }
        return;
    }
    // Everything is locked and the gains are hidden before the reads, so that the old monitor's
    // values cannot be adjusted for the new one.
    EnableBrightAndPattern(false);
    ShowWhiteBalanceControls(false);
    if (!multiMode_) {
        SetMessage(std::string(kSingleModeBlanks, ' ') + ui::LoadResString(kIdsSelectMonitorLabel));
        PanelDataArray monitors;
        // A monitor that is not enabled is asked for nothing, and its controls stay locked.
        if (tree_->GetSelectedMonitors(&monitors) > 0 && monitors.front()->enabled) {
            settingsRead_ = true;
            bool ok = EnsureWhiteBalanceUser(&monitors);
            // A monitor that did not answer is not asked again: its failure has been said once.
            if (settingsRead_ && !ReadAdjustValues(&monitors, ok)) {
                settingsRead_ = false;
                SetMessage(ui::FormatResString(kIdsNotRead, {BracketedNumber(*monitors.front())}));
                ok = false;
            }
            // Enabled even if the read failed: the brightness edit is then empty, but a value can
            // still be entered and a pattern chosen. The gains appear only when both the check and
            // the read succeeded.
            EnableBrightAndPattern(true);
            ShowWhiteBalanceControls(ok);
            RememberCaret();
        }
    }
    // The preview follows the caret's wall, and is drawn anew in any case: the grid is always that of the wall it
    // shows, also after the wall's layout or registration changed meanwhile.
    FollowCaretWall(*tree_);
    UpdateLayoutPreview(true);
    const PANEL_DATA* caret = tree_->GetCaretItemData();
    if (caret && caret->kind == kPanelKindMonitor && !caret->enabled)
        return;
    // A monitor's own cell is shown even when it is the current cell already.
    SelectLayoutCell(CaretPreviewCell(*tree_), false, caret && caret->kind == kPanelKindMonitor);
}

// Marks a cell of the preview as current. With selectInTree the monitor of that cell is selected
// in the tree too; OnSelChanged passes false, because the tree is already where it should be.
// Force marks the cell again even if it has not changed.
void CAdjustColorDlg::SelectLayoutCell(int cell, bool selectInTree, bool force) {
    if (!AskUnsavedIfNeeded()) {
        RememberCaret();
        return;
    }
    if (selectInTree)
        SelectCellMonitorInTree(*preview_, *tree_, cell);
    if (cell != currentCell_ || force) {
        currentCell_ = cell;
        preview_->SetCurrentCell(cell);
    }
}

// Draws the preview for the wall around the caret and shares the space between it and the tree.
// With setRect the drawing area is set to the stored place first.
void CAdjustColorDlg::UpdateLayoutPreview(bool setRect) {
    if (setRect)
        preview_->SetLayoutRect({previewArea_.left(), previewArea_.top(), previewArea_.width(), previewArea_.height()});
    // These sizes stand only until the parent window or, without a suitable one, the tree's root
    // group gives the real ones.
    WALL_GRID grid{2, 2, false};
    WALL_GRID root = grid;
    if (auto* mainWindow = dynamic_cast<VideoWallLayoutSource*>(parentWidget())) {
        int portrait = 0;
        mainWindow->GetVideoWallLayout(&grid.columns, &grid.rows, &portrait);
        grid.portrait = portrait != 0;
        mainWindow->GetRootVideoWallLayout(&root.columns, &root.rows, &portrait);
        root.portrait = portrait != 0;
    } else {
        const tagTOLVEX_GROUP_DATA* rootGroup = tree_->GetRootGroupData();
        // Here the root group's layout serves as both the current and the root grid.
        grid = root = {rootGroup->columns, rootGroup->rows, rootGroup->portrait != 0};
    }
    grid = DrawnWallGrid(*tree_, grid, root);
    const bool shown =
        FillPreviewWithCurrentWall(*preview_, *tree_, grid, kEnlargeOwnerAdjustColor, EnlargeColouring::ByState);
    // A hidden preview lets the tree reach down to its lower edge. In template units the preview
    // ends at 128 + 96 - 1 = 223 and the tree starts at 24, so the tree becomes 223 - 24 + 1 = 200
    // high instead of 100. The 1 is needed because bottom() names the last row inside.
    preview_->setVisible(shown);
    // The tree takes the preview's place while there is nothing to show.
    tree_->resize(treePlace_.width(), shown ? treePlace_.height() : previewArea_.bottom() - treePlace_.top() + 1);
    // The mark is set again after the grid was filled anew, so that the preview agrees with
    // currentCell_.
    preview_->SetCurrentCell(currentCell_);
}
