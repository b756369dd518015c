#pragma once
// Dialogs built from their template's control table: each row makes one control at its place in dialog units,
// with its numeric id and its text, so that code and tests find every control by id. Ferrowin and Linnowar both
// build their dialogs with it (Linnowar compiles this source in, hidden).

#include <QDialog>
#include <functional>
#include <span>

// The kinds of control a template row can make.
enum class ControlKind {
    Label,         // static text
    GroupBox,      // frame with a caption
    Edit,          // single-line edit
    PasswordEdit,  // single-line edit that shows no typed character
    DropDownList,  // combo box without an edit part
    PushButton,    // button
    DefPushButton, // the dialog's default button
    CheckBox,      // check box with its label
    RadioButton,   // auto radio button; those of one dialog exclude each other
    IpAddress,     // IPv4 address field (dotted, four numbers 0-255)
    ProgressBar,   // progress bar without text
    ReadOnlyText,  // read-only multi-line edit with a vertical scroll bar
    Slider,        // horizontal track bar
};

// No id: a static control that code never looks up.
inline constexpr int kNoControlId = -1;

// One row of a control table; the place is in dialog units (a quarter of the font's average character width,
// an eighth of its height); a drop-down list's height includes its open list. The text is the string textId
// when that is not 0.
struct ControlTemplate {
    ControlKind kind;
    int id;
    const char* text;
    int x;
    int y;
    int cx;
    int cy;
    int textId = 0;
};

// A dialog template: its caption, its size in dialog units and its control table.
struct DialogTemplate {
    const char* caption;
    int cx;
    int cy;
    std::span<const ControlTemplate> controls;
};

// Gives dialog the template's caption and fixed size and makes every control of the table in the table's order
// (which is the tab order). As in every dialog, a button with the id IDOK calls accept() and one with IDCANCEL
// reject(), which the dialog overrides with its own OK and Cancel handling.
void BuildDialogControls(QDialog* dialog, const DialogTemplate& dialogTemplate);

// Puts replacement in place of the template's control id: same place, id and tab position; the template's control
// is deleted. Pages use it for controls the table cannot make (latched buttons, trees, previews, tab controls).
QWidget* ReplaceControl(QDialog* dialog, int id, QWidget* replacement);

// The pixel rectangle of a place in dialog units of dialog, for controls that a page makes itself.
QRect DialogUnitsToPixels(const QWidget* dialog, int x, int y, int cx, int cy);

// Calls handler whenever the button (or check box) with the id in dialog is clicked.
void OnCommand(QDialog* dialog, int id, std::function<void()> handler);
