/*
 * Fills monitor command records, sends a single number query over an already open link, and swaps
 * a dialog's plain button for a latched one.
 */
#include "Stellwarden/operation/tabs/PageRecords.h"

#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CPushButton.h"
#include "Stellwarden/operation/tabs/ValueText.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QDialog>
#include <cstring>

std::string WithValue(const std::string& command, int value) {
    return FormatInt((command + "%04d").c_str(), value);
}

void PutRecord(ST_MONITOR_COMMAND* record, int type, const std::string& text, int* value) {
    // Clearing first also ends the text: strncpy adds no zero when text fills all the bytes it may
    // copy.
    std::memset(record, 0, sizeof *record);
    record->type = type;
    std::strncpy(record->command, text.c_str(), sizeof record->command - 1);
    if (value) {
        record->value = value;
        record->valueSize = sizeof *value;
    }
}

void MakeLatched(QDialog* page, int id) {
    auto* plain = ui::FindControl<QAbstractButton>(page, id);
    auto* latched = new CPushButton(plain->text(), page);
    latched->setGeometry(plain->geometry());
    ui::SetControlId(latched, id);
    // Qt links two living widgets, so plain can be deleted only after its place has passed to
    // latched.
    QWidget::setTabOrder(plain, latched);
    delete plain;
}

int QueryNumber(ZLV_HANDLE handle, const char* query, int* field) {
    ST_MONITOR_COMMAND record;
    PutRecord(&record, CMD_GET_NUMBER, query, field);
    return DispatchMonitorCommand(handle, &record, 0);
}
