// Rows of latched value buttons on the operation tab pages: a caption (a label in single mode, a check box in
// multi mode) and buttons that each stand for one value of the row's field, the button of the stored value pushed.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <span>

class QDialog;
class QWidget;

// One button of a row and the value it stands for.
struct RowButton {
    int id;
    int value;
};

inline constexpr int kMaxRowButtons = 9;

struct LatchedRow {
    int checkId;
    int labelId;
    std::array<RowButton, kMaxRowButtons> buttons;
    int buttonCount;
    // The value whose button is pushed when the stored value matches no button.
    int fallback;
    // The set command's keyword ("WIDE"); null where the page chooses it by the input or the model.
    const char* command = nullptr;

    std::span<const RowButton> Buttons() const { return {buttons.data(), static_cast<std::size_t>(buttonCount)}; }
};

// Replaces the plain buttons of every row by latched ones.
void MakeLatchedRows(QDialog* page, std::span<const LatchedRow> rows);
// Calls onClick with the row's index and the button when a button of a row is clicked.
void ConnectLatchedRows(QDialog* page, std::span<const LatchedRow> rows,
                        const std::function<void(int row, RowButton button)>& onClick);
// Pushes the buttons that stand for *field, or the fallback's when none does, and releases the others; without a
// field every button is released.
void ShowLatchedRow(const QWidget* page, const LatchedRow& row, const int* field);
// Enables or disables the row's check box, label and buttons; disabling unticks the check box.
void EnableLatchedRow(const QWidget* page, const LatchedRow& row, bool enabled);
// Shows the row's check box in multi mode and its label in single mode.
void ShowLatchedRowCaption(const QWidget* page, const LatchedRow& row, bool multi);
// True when the row's buttons that stand for value are all pushed already: a click on one sends nothing.
bool IsRowValuePushed(const QWidget* page, const LatchedRow& row, int value);
bool IsButtonPushed(const QWidget* page, int id);
// Whether the button id stands on the page for the operator to use: enabled and not hidden, whatever the page's own
// state (a page not shown or disabled whole still offers what it would offer shown).
bool IsButtonOffered(const QWidget* page, int id);
// A value whose button the row keeps disabled or hidden for the model and input, while the row offers another,
// takes the row's fallback, so that a loaded file's choice a model lacks goes out as what the page shows. A row
// that offers nothing at all, and a value without a button of the row, are left alone. True when *field changed.
bool FitLatchedRowToOffer(const QWidget* page, const LatchedRow& row, int* field);
