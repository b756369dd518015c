#include "Stellwarden/calibration/pages/DisplayPatternState.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/calibration/pages/PresetFile.h"

#include <vector>

namespace {

constexpr int kIdsPatternOffNotRecorded = 62320; // "The preset file could not record that the display pattern ..."

// Selects the user gamma table the calibration wrote.
constexpr char kUserGammaCommand[] = "GAMM0004";

} // namespace

PatternReset ResetDisplayPatternState(bool measuring, PanelDataArray* monitors, PANEL_DATA* monitor,
                                      const bool* allowCancel, RunOutcome outcome) {
    if (monitor == nullptr)
        return PatternReset::NotOn;
    const std::string path = CalibrationPresetPath(*monitor);
    if (!PresetFileExists(path) || !IsPresetPatternOn(path))
        return PatternReset::NotOn;
    std::vector<ST_MONITOR_COMMAND> records;
    const int input = ReadPresetPatternInput(path);
    if (IsInputToReturnTo(input))
        records.push_back(CalibrationSetRecord(SettingText("INPS", input)));
    // A run without a result leaves the gamma as it found it.
    if (!measuring && outcome == RunOutcome::WithResult)
        records.push_back(CalibrationSetRecord(kUserGammaCommand));
    if (!records.empty() && !RunCalibrationBatch(records, monitors, allowCancel))
        return PatternReset::NotSent;
    // A file cleared half-way still counts the pattern as on, with its input.
    if (!ClearPresetPattern(path) && IsPresetPatternOn(path))
        return PatternReset::NotRecorded;
    return PatternReset::Ended;
}

void TellPatternOffNotRecorded(const PanelDataArray& monitors, QWidget* owner) {
    TellMonitorsError(kIdsPatternOffNotRecorded, monitors, owner);
}
