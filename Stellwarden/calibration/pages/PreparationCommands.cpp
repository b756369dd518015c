/*
 * Builds command records and runs them in batches, so that values read from the monitor are
 * journaled before a later change relies on them. RunJournaledBatch cuts the list into batches,
 * using IsQuery to tell reads from changes, and calls the journal before a batch with a change
 * goes out. The other functions supply the model, setting texts and callback records that callers
 * put into such lists.
 */
#include "Stellwarden/calibration/pages/PreparationCommands.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/operation/tabs/CCopyPictureDlg.h"

#include <QtGlobal>
#include <cstdio>

namespace {

// Any other type, a callback included, counts as a change.
bool IsQuery(const ST_MONITOR_COMMAND& record) {
    return record.type == CMD_GET_NUMBER || record.type == CMD_GET_NUMBER2 || record.type == CMD_GET_STRING ||
           record.type == CMD_GET_MULTILINE;
}

} // namespace

CModelCode FirstMonitorModel(const PanelDataArray* monitors) {
    if (monitors == nullptr || monitors->empty() || monitors->front() == nullptr)
        return CModelCode(nullptr, 0);
    const PANEL_DATA& first = *monitors->front();
    return CModelCode(first.modelName.CStr(), first.optionFlags);
}

std::string SettingText(const char* code, int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4s%04d", code, value);
    return text;
}

ST_MONITOR_COMMAND CallbackRecord(const std::string& command, CommandCallback callback, void* value) {
    ST_MONITOR_COMMAND record{};
    record.type = CMD_CALLBACK;
    std::snprintf(record.command, sizeof record.command, "%s", command.c_str());
    record.value = value;
    record.callback = callback;
    return record;
}

const std::array<const char*, kPictureValueCount>& PictureValueCodes() {
    static_assert(CCopyPictureDlg::kCopyCount == kPictureValueCount);
    return CCopyPictureDlg::kCopiedCommands;
}

bool KeepPreparationState(const ST_PREPARE_STATE& state) {
    // A state without a journal counts as kept.
    if (state.journal == nullptr || state.journal->Keep())
        return true;
    qWarning("The run's record could not be kept");
    return false;
}

bool RunJournaledBatch(std::vector<ST_MONITOR_COMMAND> records, PanelDataArray* monitors, RunJournal* journal,
                       const bool* allowCancel) {
    std::size_t start = 0;
    while (start < records.size()) {
        // The batch ends before the first change that follows a query of its own.
        std::size_t end = start;
        bool changes = false;
        bool queried = false;
        // Query A, set B, query C, set D runs as [A], [B, C], [D], so C's answer is in place when
        // the journal is kept before D. The first record never breaks the loop, so each batch
        // holds at least one.
        for (; end < records.size(); ++end) {
            const bool query = IsQuery(records[end]);
            if (!query && queried)
                break;
            queried = queried || query;
            changes = changes || !query;
        }
        if (changes && journal != nullptr && !journal->Keep()) {
            qWarning("The run's record could not be kept; \"%s\" is not sent", records[start].command);
            return false;
        }
        std::vector<ST_MONITOR_COMMAND> batch(records.begin() + static_cast<std::ptrdiff_t>(start),
                                              records.begin() + static_cast<std::ptrdiff_t>(end));
        // Batches already run are not undone here.
        if (!RunCalibrationBatch(batch, monitors, allowCancel))
            return false;
        start = end;
    }
    return true;
}
