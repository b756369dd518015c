// Steps 0-11 of the preparation. Each step reads what it is about to change into the state before changing it,
// so that the restoration after any step sends back exactly what was read.
#include "Stellwarden/calibration/pages/MonitorPreparation.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/AdjustmentPatternRun.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <vector>

namespace {

constexpr int kIdsTemperatureTrouble = 340; // "You can not take %s because ... Please %s after ..."
constexpr int kIdsMeasurementNoun = 342;
constexpr int kIdsTryAgainCalibration = 353;
constexpr int kIdsTryAgainMeasurement = 354;
constexpr int kPowerStandby = 0;
constexpr int kPowerOnWithoutSignal = 2;
constexpr int kTemperatureTrouble = 3;

using Records = std::vector<ST_MONITOR_COMMAND>;

// Every change goes out only once the run's journal holds what was read before it.
bool Run(Records records, PanelDataArray* monitors, const ST_PREPARE_STATE* state) {
    return RunJournaledBatch(std::move(records), monitors, state->journal, &kPreparationNoCancel);
}

bool Set(const std::string& command, PanelDataArray* monitors, const ST_PREPARE_STATE* state) {
    return Run({CalibrationSetRecord(command)}, monitors, state);
}

bool Query(const char* command, int* value, PanelDataArray* monitors) {
    Records records{CalibrationNumberRecord(command, value)};
    return RunCalibrationBatch(records, monitors, &kPreparationNoCancel);
}

bool IsDigitalPcInput(int input) {
    return input == 1 || input == 10;
}

bool IsAnaloguePcInput(int input) {
    return input == 2 || input == 6;
}

// Step 0: a monitor in standby is switched on; without a signal its power management is switched off.
bool SwitchOn(PanelDataArray* monitors, ST_PREPARE_STATE* state) {
    if (!Query("POWR????", &state->power, monitors)) {
        state->power = -1;
        return false;
    }
    if (state->power != kPowerStandby)
        return true;
    if (!Run({CalibrationSetRecord("POWR0001"), CalibrationSetRecord("WBED0000")}, monitors, state))
        return false;
    int resolution = 0;
    if (Query("PXCK????", &resolution, monitors))
        return true; // a signal is present
    if (!Query("PMNG????", &state->powerMgmt, monitors)) {
        state->powerMgmt = -1;
        return false;
    }
    return state->powerMgmt != 1 || Set("PMNG0000", monitors, state);
}

// Step 1: a monitor that is on without a signal is moved to the analogue PC input and shows its own pattern.
bool HandlePowerWithoutSignal(PanelDataArray* monitors, ST_PREPARE_STATE* state) {
    if (state->power != kPowerStandby) {
        state->powerState = state->power;
    } else if (!Query("POWR????", &state->powerState, monitors)) {
        state->powerState = -1;
        return false;
    }
    if (state->powerState != kPowerOnWithoutSignal)
        return true;
    if (!Run({CalibrationNumberRecord("INPS????", &state->standbyInput), CalibrationSetRecord("INPS0002"),
              CalibrationNumberRecord("PMNG????", &state->standbyPowerMgmt), CalibrationSetRecord("PMNG0000")},
             monitors, state))
        return false;
    state->keepEnlarge = state->patternSource = state->inputFixed = 1;
    return true;
}

// Step 3: reads the screen functions; enlarge goes off unless the display's own pattern keeps it. The option slot
// is read on its own terms: a monitor without one refuses the query, and that only means it has no slot.
bool ReadScreenFunctions(PanelDataArray* monitors, ST_PREPARE_STATE* state, const CModelCode& model) {
    int screenMotionAvailable = 0;
    // A monitor that does not answer has no screen motion.
    if (!Query("ENSC????", &screenMotionAvailable, monitors))
        screenMotionAvailable = 0;
    Records records{CalibrationNumberRecord("ENLG????", &state->enlarge),
                    CalibrationNumberRecord("MWIN????", &state->multiWindow),
                    CalibrationNumberRecord("BOMD????", &state->bomd)};
    if (screenMotionAvailable != 0)
        records.push_back(CalibrationNumberRecord("SCSV????", &state->screenMotion));
    records.push_back(CallbackRecord("OPTS????", ReadOptionSlotCallback, &state->options));
    if (state->inputFixed == 0)
        records.push_back(CalibrationNumberRecord("INPS????", &state->geometryInput));
    if (model.IsFamily7Model9OrLaterNot15())
        records.push_back(CalibrationNumberRecord("LODI????", &state->localDimming));
    if (!RunCalibrationBatch(records, monitors, &kPreparationNoCancel)) {
        state->enlarge = state->multiWindow = state->bomd = state->screenMotion = state->options =
            state->geometryInput = -1;
        return false;
    }
    return state->enlarge != 1 || state->keepEnlarge != 0 || Set("ENLG0000", monitors, state);
}

// Steps 4-7: multi-window off, backlight mode on, screen motion off, option slot off.
bool SwitchOffScreenFunctions(PanelDataArray* monitors, ST_PREPARE_STATE* state) {
    if (state->multiWindow != 0 && !Set("MWIN0000", monitors, state))
        return false;
    if (state->bomd == 0 && !Set("BOMD0001", monitors, state))
        return false;
    const bool enlargeKept = state->enlarge == 1 && state->keepEnlarge == 1;
    if (state->screenMotion != 0 && state->screenMotion != -1 && !enlargeKept && !Set("SCSV0000", monitors, state))
        return false;
    // -1: no slot (or none read), nothing to switch off.
    if (state->options > 0) {
        int sent = 0;
        if (!Run({CallbackRecord("OPTS0000", SetOptionSlotCallback, &sent)}, monitors, state))
            return false;
    }
    return true;
}

// Step 8: saves the geometry of a PC input and resets it; an analogue input adjusts itself to the pattern.
bool ResetGeometry(PanelDataArray* monitors, ST_PREPARE_STATE* state) {
    if (IsDigitalPcInput(state->geometryInput)) {
        if (!Run({CalibrationNumberRecord("HPOS????", &state->hpos), CalibrationNumberRecord("VPOS????", &state->vpos),
                  CalibrationNumberRecord("HSIZ????", &state->hsize),
                  CalibrationNumberRecord("VSIZ????", &state->vsize)},
                 monitors, state)) {
            state->hpos = state->vpos = state->hsize = state->vsize = -1;
            return false;
        }
        return Set("ARST0001", monitors, state);
    }
    if (IsAnaloguePcInput(state->geometryInput)) {
        // The reset takes clock, phase and position with it, which a run without a result puts back too.
        if (!Run({CalibrationNumberRecord("HSIZ????", &state->hsizeA),
                  CalibrationNumberRecord("VSIZ????", &state->vsizeA),
                  CalibrationNumberRecord("HRES????", &state->hres), CalibrationNumberRecord("VRES????", &state->vres),
                  CalibrationNumberRecord("CLCK????", &state->clockA),
                  CalibrationNumberRecord("PHSE????", &state->phaseA),
                  CalibrationNumberRecord("HPOS????", &state->hposA),
                  CalibrationNumberRecord("VPOS????", &state->vposA)},
                 monitors, state)) {
            state->hsizeA = state->vsizeA = state->hres = state->vres = -1;
            state->clockA = state->phaseA = state->hposA = state->vposA = -1;
            return false;
        }
        return Set("ARST0001", monitors, state) && RunUnderAdjustmentPattern("ASNC0001", monitors, &kPreparationNoCancel);
    }
    return true;
}

// Step 9: picture reset and backlight mode; an analogue input adjusts its gain to the pattern. The picture values
// and the backlight mode are read first, for a run that ends without a result.
bool ResetPicture(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state) {
    if (measuring && state->resetPicture == 0)
        return true;
    Records reads;
    for (std::size_t i = 0; i < PictureValueCodes().size(); ++i)
        reads.push_back(CalibrationNumberRecord((std::string(PictureValueCodes()[i]) + "????").c_str(),
                                                &state->picture[i]));
    reads.push_back(CalibrationNumberRecord("BCLM????", &state->backlightMode));
    if (!RunCalibrationBatch(reads, monitors, &kPreparationNoCancel)) {
        state->picture = ST_PREPARE_STATE::MakeUnread();
        state->backlightMode = -1;
        return false;
    }
    if (!Run({CalibrationSetRecord("PRST0001"), CalibrationSetRecord("BCLM0000")}, monitors, state))
        return false;
    return !IsAnaloguePcInput(state->geometryInput) ||
           RunUnderAdjustmentPattern("AGIN0001", monitors, &kPreparationNoCancel);
}

// Step 10: a backlight dimmed by temperature trouble cannot be measured.
bool CheckTemperature(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state) {
    if (!Query("DSTA????", &state->temperatureState, monitors)) {
        state->temperatureState = -1;
        return false;
    }
    if (state->temperatureState != kTemperatureTrouble)
        return true;
    const std::string what = ui::LoadResString(measuring ? kIdsMeasurementNoun : kIdsCalibrateVerb);
    const std::string retry = ui::LoadResString(measuring ? kIdsTryAgainMeasurement : kIdsTryAgainCalibration);
    ui::MessageBox(ui::FormatResString(kIdsTemperatureTrouble, {what, retry}), ui::MB_OK | ui::MB_ICONERROR);
    return false;
}

} // namespace

bool PrepareMonitors(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state, bool* restored) {
    ST_PREPARE_STATE cleared;
    cleared.resetPicture = state->resetPicture;
    cleared.patternSource = state->patternSource;
    cleared.inputIndex = state->inputIndex;
    cleared.backlightLevel = state->backlightLevel;
    cleared.keepEnlarge = cleared.inputFixed = state->patternSource;
    cleared.journal = state->journal;
    *state = cleared;
    if (restored != nullptr)
        *restored = true;
    if (RunPreparationSteps(measuring, monitors, state))
        return true;
    const bool back = RestoreMonitors(measuring, monitors, state, RunOutcome::WithoutResult);
    if (restored != nullptr)
        *restored = back;
    return false;
}

bool RunPreparationSteps(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state) {
    const CModelCode model = FirstMonitorModel(monitors);
    if (!SwitchOn(monitors, state) || !HandlePowerWithoutSignal(monitors, state) ||
        !PrepareInput(measuring, monitors, state, &kPreparationNoCancel) ||
        !ReadScreenFunctions(monitors, state, model) || !SwitchOffScreenFunctions(monitors, state) ||
        !ResetGeometry(monitors, state) || !ResetPicture(measuring, monitors, state) ||
        !CheckTemperature(measuring, monitors, state))
        return false;
    // Step 11: local dimming off.
    if (model.IsFamily7Model9OrLaterNot15() && state->localDimming != -1)
        return Set("LODI0000", monitors, state);
    return true;
}
