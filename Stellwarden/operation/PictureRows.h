// Building blocks of the picture pages: value rows (label or check box, slider, edit and up-down), rows of latched
// mode buttons, and enabling a row's controls together.
#pragma once

#include "Stellwarden/shell/DialogControlTable.h"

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

// One latched button of a mode row and the value it stands for.
struct ModeButton {
    int id;
    const char* text;
    int value;
};

// A row of latched buttons: label (single mode), check box (multi mode) and the buttons in latch order (the first
// is latched for a value without a button).
struct ModeButtonRow {
    const char* text;
    int labelId;
    int checkId;
    std::span<const ModeButton> buttons;
};

// Appends the row's label, check box, slider and edit at (x, y) in dialog units; the check box is left out when an
// earlier row already added it (shared check box).
void AddValueRowControls(std::vector<ControlTemplate>* controls, const PictureValueRow& row, int x, int y,
                         bool addCheck = true);
// Appends the row's label, check box and a plain push button per mode button at (x, y), buttonWidth apart.
void AddModeRowControls(std::vector<ControlTemplate>* controls, const ModeButtonRow& row, int x, int y,
                        int buttonWidth);
// Replaces each push button of the row made from the table with a latched button in the same place.
void MakeLatchedButtons(QDialog* page, const ModeButtonRow& row);

CPushButton* LatchedButton(const QWidget* page, int id);
// Latches the button of value, or the first one when no button stands for it; the others are released.
void LatchModeRow(const QWidget* page, const ModeButtonRow& row, int value);
// Latches only the button buttonId (none for 0).
void LatchOnly(const QWidget* page, const ModeButtonRow& row, int buttonId);
// The button of the row that is latched now; 0 when none.
int LatchedButtonId(const QWidget* page, const ModeButtonRow& row);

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
