#include "Stellwarden/calibration/pages/PositioningPattern.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"

#include <vector>

namespace {

constexpr std::uint32_t kBeforePatternMs = 1000;

// Older models show the pattern from factory mode and end it with the white-balance end; newer ones have the
// colour pattern command.
void AddPatternOff(std::vector<ST_MONITOR_COMMAND>& records, const CModelCode& model) {
    records.push_back(CalibrationSetRecord(model.IsFamily7Model9OrLater() ? "PATC999999" : "WBED0000"));
    if (!model.IsFamily7Model6OrLater())
        records.push_back(CalibrationSetRecord("FACT0104"));
}

} // namespace

bool StartPositioningPattern(PanelDataArray* monitors, const bool* allowCancel) {
    const CModelCode model = FirstMonitorModel(monitors);
    // The wait before the pattern is the batch's first record.
    std::vector<ST_MONITOR_COMMAND> records{CalibrationWaitRecord(kBeforePatternMs)};
    if (!model.IsFamily7Model6OrLater())
        records.push_back(CalibrationSetRecord("FACT0001"));
    records.push_back(CalibrationSetRecord(model.IsFamily7Model9OrLater() ? "PATC000000" : "PATW0000"));
    records.push_back(CalibrationSetRecord("WBPD0000"));
    if (RunCalibrationBatch(records, monitors, allowCancel))
        return true;
    std::vector<ST_MONITOR_COMMAND> undo;
    AddPatternOff(undo, model);
    RunCalibrationBatch(undo, monitors, allowCancel);
    return false;
}

bool EndPositioningPattern(PanelDataArray* monitors, const bool* allowCancel) {
    const CModelCode model = FirstMonitorModel(monitors);
    std::vector<ST_MONITOR_COMMAND> records{CalibrationSetRecord("WBPD9999")};
    AddPatternOff(records, model);
    return RunCalibrationBatch(records, monitors, allowCancel);
}
