// Building blocks of the picture pages: value rows (label or check box, slider, edit and up-down), rows of latched
// mode buttons, and enabling a row's controls together.
#pragma once

#include "Linnowar/DialogControlTable.h"

#include <initializer_list>
#include <span>
#include <vector>

class CModelCode;
class CPushButton;
class QComboBox;
class QDialog;
class QWidget;

// A value row: the plain label of single mode, the check box of multi mode (which may be shared by several rows)
// and the slider, edit and up-down control.
struct PictureValueRow {
    const char* text;
    int labelId;
    int checkId;
    int sliderId;
    int editId;
    int spinId;
    const char* format; // the set command with one integer conversion
};

// One latched button of a mode row and the value it stands for. A button wider than its row's others gives its
// width in dialog units; a button the template hides stands in the place of the button after it.
struct ModeButton {
    int id;
    const char* text;
    int value;
    int width = 0;
    bool hidden = false;
};

// A row of latched buttons: label (single mode), check box (multi mode) and the buttons in latch order (the first
// is latched for a value without a button).
struct ModeButtonRow {
    const char* text;
    int labelId;
    int checkId;
    std::span<const ModeButton> buttons;
};

// Dialog units of the rows: a value row's caption, a mode row's caption beside its buttons, and the height a mode
// row takes with its buttons on a line of their own below the caption.
inline constexpr int kValueCaptionWidth = 74;
inline constexpr int kModeCaptionWidth = 82;
inline constexpr int kStackedModeRowHeight = 26;

// Appends the row's label, check box, slider and edit at (x, y) in dialog units; the check box is left out when an
// earlier row already added it (shared check box).
void AddValueRowControls(std::vector<ControlTemplate>* controls, const PictureValueRow& row, int x, int y,
                         bool addCheck = true);
// Appends the row's label and check box (captionWidth wide) and a plain push button per mode button beside them
// at (x, y), buttonWidth apart.
void AddModeRowControls(std::vector<ControlTemplate>* controls, const ModeButtonRow& row, int x, int y, int buttonWidth,
                        int captionWidth = kModeCaptionWidth);
// The same with the buttons on a line of their own below the caption, for rows whose buttons do not fit beside it.
void AddStackedModeRowControls(std::vector<ControlTemplate>* controls, const ModeButtonRow& row, int x, int y,
                               int buttonWidth);
// The colour mode group of the picture pages in the left column: the gamma row with its buttons below the caption,
// the white-balance row, the preset group (the box of multi mode's check box in front of the caption both modes
// show, and the preset list) and the user group, whose check box stands over its six white-balance rows.
struct ColorModeGroup {
    int groupId;
    const ModeButtonRow& gamma;
    const ModeButtonRow& whiteBalance;
    int presetGroupId;
    int presetLabelId;
    int presetCheckId;
    const char* presetCheckText;
    int presetListId;
    int userGroupId;
    int userCheckId;
    const char* userCheckText;
    std::span<const PictureValueRow* const> userRows;
};
// Appends the group's controls with its top at y; returns the y below the group.
int AddColorModeGroupControls(std::vector<ControlTemplate>* controls, const ColorModeGroup& group, int y);

// The display colour pattern group of the picture pages: its check box, the pattern list and the R, G and B rows.
struct ColorPatternGroup {
    int groupId;
    int checkId;
    int listId;
    std::span<const PictureValueRow* const> rows;
};
// Appends the group's controls with its top left at (x, y); returns the y below the group.
int AddColorPatternGroupControls(std::vector<ControlTemplate>* controls, const ColorPatternGroup& group, int x, int y);

// Replaces each push button of the row made from the table with a latched button in the same place; a button the
// template hides stays hidden.
void MakeLatchedButtons(QDialog* page, const ModeButtonRow& row);

CPushButton* LatchedButton(const QWidget* page, int id);
// Latches the button of value, or the first one when no button stands for it; the others are released.
void LatchModeRow(const QWidget* page, const ModeButtonRow& row, int value);
// Latches only the button buttonId (none for 0).
void LatchOnly(const QWidget* page, const ModeButtonRow& row, int buttonId);
// The button of the row that is latched now; 0 when none.
int LatchedButtonId(const QWidget* page, const ModeButtonRow& row);
// The first button of the row that stands for value; 0 when none does.
int ModeButtonIdOfValue(const ModeButtonRow& row, int value);
// Whether the page offers the row's button buttonId to the operator: enabled and shown, or, for a button the
// template hides (OFFICE), enabled alone. A page not shown itself offers what it would offer shown.
bool IsModeButtonOffered(const QWidget* page, const ModeButtonRow& row, int buttonId);
// A choice the row does not offer (valueOffered false) while it offers another button takes fallback, so that a
// loaded file's choice the model or input lacks goes out as what the page shows; a row that offers nothing at all
// is left alone. True when *field changed.
bool FitModeRowToOffer(const QWidget* page, const ModeButtonRow& row, bool valueOffered, int* field, int fallback);

// Enables or disables each control by id (ids without a control are passed over).
void EnableControls(const QWidget* page, std::initializer_list<int> ids, bool enable);
// Enables or disables the row's label, check box and buttons; disabling unticks the check box when untick.
void EnableModeRow(const QWidget* page, const ModeButtonRow& row, bool enable, bool untick = true);
// The same for a value row.
void EnableValueRow(const QWidget* page, const PictureValueRow& row, bool enable, bool untick = true);
// Unticks the check box id when there is one.
void Untick(const QWidget* page, int checkId);
bool IsTicked(const QWidget* page, int checkId);

// The range of the row's slider and up-down control; a tick mark at tick (and, as Qt draws them, at both ends) or
// none for kNoTick.
inline constexpr int kNoTick = -100000;
void SetValueRowRange(const QWidget* page, const PictureValueRow& row, int low, int high, int tick);

// The white-balance preset list: "%2d: %dK" for 3000K to 10000K in steps of 500, then 5600K and 9300K where the
// model takes "CTMP0017" and 3200K on family 7 model 9 and later. Item n - 1 stands for CTMP n.
void FillPresetList(QComboBox* presets, const CModelCode& model);
// The display colour pattern list: OFF, WHITE, RED, GREEN, BLUE, USER (PTDF 0-4 and 99).
void FillPatternList(QComboBox* patterns);
// The pattern list's item of a PTDF value (USER for 99).
int PatternListPosition(int ptdf);
// The PTDF value of a pattern list item.
int PatternOfListPosition(int position);
