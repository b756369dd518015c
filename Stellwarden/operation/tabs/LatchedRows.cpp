/*
 * Ties rows of buttons on a page to integer fields, with each button standing for one value.
 * MakeLatchedRows has to run before the functions that set or read a pushed state, because these
 * look the buttons up as CPushButton and use the result directly. Showing a row changes only the
 * buttons, while FitLatchedRowToOffer changes the field itself.
 */
#include "Stellwarden/operation/tabs/LatchedRows.h"

#include "Stellwarden/operation/tabs/PageRecords.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Linnowar/DialogControlTable.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QDialog>

namespace {

CPushButton* Latched(const QWidget* page, int id) {
    return dynamic_cast<CPushButton*>(ui::FindControlWidget(page, id));
}

} // namespace

void MakeLatchedRows(QDialog* page, std::span<const LatchedRow> rows) {
    for (const LatchedRow& row : rows) {
        for (const RowButton& button : row.Buttons())
            MakeLatched(page, button.id);
    }
}

void ConnectLatchedRows(QDialog* page, std::span<const LatchedRow> rows,
                        const std::function<void(int row, RowButton button)>& onClick) {
    for (std::size_t row = 0; row < rows.size(); ++row) {
        // The lambda holds its own copies of onClick, the index and the button, so the caller's
        // rows and function need not outlive this call.
        for (const RowButton& button : rows[row].Buttons())
            OnCommand(page, button.id, [onClick, row, button] { onClick(static_cast<int>(row), button); });
    }
}

void ShowLatchedRow(const QWidget* page, const LatchedRow& row, const int* field) {
    // With buttons 0, 1 and 2, fallback 1 and a field of 5, no button matches, shown stays 1 and
    // button 1 is pushed. The field keeps its 5.
    int shown = row.fallback;
    for (const RowButton& button : row.Buttons()) {
        if (field && button.value == *field)
            shown = *field;
    }
    for (const RowButton& button : row.Buttons())
        Latched(page, button.id)->SetPushed(field && button.value == shown);
}

void EnableLatchedRow(const QWidget* page, const LatchedRow& row, bool enabled) {
    auto* check = ui::FindControl<QAbstractButton>(page, row.checkId);
    check->setEnabled(enabled);
    if (!enabled)
        check->setChecked(false);
    ui::FindControlWidget(page, row.labelId)->setEnabled(enabled);
    for (const RowButton& button : row.Buttons())
        ui::FindControlWidget(page, button.id)->setEnabled(enabled);
}

void ShowLatchedRowCaption(const QWidget* page, const LatchedRow& row, bool multi) {
    ui::FindControlWidget(page, row.checkId)->setVisible(multi);
    ui::FindControlWidget(page, row.labelId)->setVisible(!multi);
}

bool IsRowValuePushed(const QWidget* page, const LatchedRow& row, int value) {
    for (const RowButton& button : row.Buttons()) {
        if (button.value == value && !IsButtonPushed(page, button.id))
            return false;
    }
    // Also reached when no button stands for value, so such a value counts as pushed.
    return true;
}

bool IsButtonPushed(const QWidget* page, int id) {
    return Latched(page, id)->IsPushed();
}

bool IsButtonOffered(const QWidget* page, int id) {
    const QWidget* button = ui::FindControlWidget(page, id);
    // Both tests are relative to the page, and an id without a widget counts as not offered.
    return button && button->isEnabledTo(page) && button->isVisibleTo(page);
}

bool FitLatchedRowToOffer(const QWidget* page, const LatchedRow& row, int* field) {
    if (!field)
        return false;
    bool rowOffers = false;
    bool hasButton = false;
    bool valueOffered = false;
    for (const RowButton& button : row.Buttons()) {
        const bool offered = IsButtonOffered(page, button.id);
        rowOffers = rowOffers || offered;
        if (button.value == *field) {
            hasButton = true;
            // Several buttons may share a value; one of them on offer is enough to keep it.
            valueOffered = valueOffered || offered;
        }
    }
    // Field 3 with its button disabled, another button enabled and fallback 1: the field becomes
    // 1.
    if (!rowOffers || !hasButton || valueOffered)
        return false;
    *field = row.fallback;
    return true;
}
