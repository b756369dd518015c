#include "Stellwarden/calibration/pages/BacklightState.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"

#include <vector>

namespace {

bool HasBacklightMode(const PanelDataArray* monitors) {
    return FirstMonitorModel(monitors).IsCommandSupported("BCLM????", nullptr);
}

} // namespace

bool SaveBacklight(bool measuring, PanelDataArray* monitors, ST_BACKLIGHT_STATE* state, const bool* allowCancel) {
    RunJournal* journal = state->journal;
    *state = ST_BACKLIGHT_STATE{};
    state->journal = journal;
    if (!HasBacklightMode(monitors))
        return true;
    std::vector<ST_MONITOR_COMMAND> records{
        CalibrationNumberRecord("BCLM????", &state->bclm), CalibrationNumberRecord("BCLB????", &state->bclb),
        CalibrationNumberRecord("BRAD????", &state->brad), CalibrationNumberRecord("VLMP????", &state->vlmp)};
    if (!measuring) {
        records.push_back(CalibrationSetRecord("BCLR0000"));
        records.push_back(CalibrationSetRecord("BCLM0001"));
    }
    // A value is written only when its query succeeded: what stays -1 was not read. The reset goes out only once
    // the journal holds what was read.
    return RunJournaledBatch(std::move(records), monitors, journal, allowCancel);
}

bool RestoreBacklight(bool measuring, PanelDataArray* monitors, ST_BACKLIGHT_STATE* state, const bool* allowCancel) {
    if (measuring || !HasBacklightMode(monitors))
        return true;
    std::vector<ST_MONITOR_COMMAND> records;
    if (state->bclb != -1)
        records.push_back(CalibrationSetRecord(SettingText("BCLB", state->bclb)));
    if (state->bclm != -1)
        records.push_back(CalibrationSetRecord(SettingText("BCLM", state->bclm)));
    // A failed write keeps the values, so that the restoration can be tried again.
    return records.empty() || RunCalibrationBatch(records, monitors, allowCancel);
}
