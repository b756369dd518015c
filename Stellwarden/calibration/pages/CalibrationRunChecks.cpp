#include "Stellwarden/calibration/pages/CalibrationRunChecks.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

namespace {

constexpr int kIdsModeNotOn = 7704;     // "Calibration mode for Monitor%s is NOT ON. ..."
constexpr int kIdsPatternOn = 7709;     // "Display Pattern is ON. Please set to OFF before calibrate."
constexpr int kIdsNoCurrentData = 7814; // "Fail to get user gamma data."
constexpr std::size_t kNamePrefixLength = 5;

// The batches of a tab's run offer no Cancel.
constexpr bool kNoCancel = false;

// The monitors' name prefixes ("[002]"), each after a comma in multi mode.
std::string NamePrefixes(const PanelDataArray& monitors, bool multi) {
    std::string names;
    for (const PANEL_DATA* monitor : monitors) {
        if (multi)
            names += ",";
        names += monitor->name.Str().substr(0, kNamePrefixLength);
    }
    return names;
}

} // namespace

bool CheckMonitorsReadyForRun(const PanelDataArray& monitors, bool patternInPc, bool multi, QWidget* owner) {
    PanelDataArray modeOn;
    PanelDataArray patternOn;
    PanelDataArray modeOff;
    ListMonitorsByCalibrationState(&monitors, &modeOn, &patternOn, &modeOff);
    if (!modeOff.empty()) {
        ui::MessageBox(ui::FormatResString(kIdsModeNotOn, {NamePrefixes(modeOff, multi)}),
                       ui::MB_OK | ui::MB_ICONWARNING, owner);
        return false;
    }
    if (patternInPc && !patternOn.empty()) {
        ui::MessageBox(kIdsPatternOn, ui::MB_OK | (multi ? ui::MB_ICONWARNING : ui::MB_ICONERROR), owner);
        return false;
    }
    return true;
}

bool EnsureCurrentDataFile(CCalibrationData* record, const CDisplayCommunication& communication, int calibrationType,
                           PanelDataArray* monitors, QWidget* owner) {
    record->ModelName = communication.GetMonitorModel();
    record->Serial = communication.GetSerial();
    record->UsageTime = communication.GetUsageTime();
    record->pAllowCancel = &kNoCancel;
    if (CalibrationDataFileExists(record))
        return true;
    int gammaFailed = 0;
    if (SaveCalibrationData(0, calibrationType, record, monitors, &gammaFailed,
                            communication.GetModelInfo().GetCalibPointNum()) == 1)
        return true;
    // A failed read or save has had its own box already: one failure, one box.
    if (gammaFailed != 0)
        ui::MessageBox(kIdsNoCurrentData, ui::MB_OK | ui::MB_ICONWARNING, owner);
    return false;
}
