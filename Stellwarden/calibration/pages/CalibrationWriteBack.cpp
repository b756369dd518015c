#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/calibration/pages/BacklightState.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

bool WriteBackAndRestore(CDisplayCommunication& communication, CCalibrationData* workingData, PanelDataArray* monitors,
                         ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState, QWidget* owner) {
    workingData->pAllowCancel = &kPreparationNoCancel;
    const bool written = communication.WriteCalibration(workingData, monitors) == 1;
    if (written) {
        workingData->Clear();
    } else {
        // The record stays: it is the only copy in memory of what the monitor held before the run.
        ui::Prompt({kIdsWriteBackFailed, {}, {}, ui::MB_OK | ui::MB_ICONWARNING, owner});
    }
    // The backlight and settings go back even when the calibration could not: the monitor must not be left in
    // the run's backlight mode, input and screen settings.
    const bool backlightRestored = RestoreBacklight(false, monitors, backlightState, &kPreparationNoCancel);
    const bool settingsRestored = backlightRestored && RestoreMonitors(false, monitors, prepareState);
    return written && settingsRestored;
}
