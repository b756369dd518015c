#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/calibration/engine/CGammaCalibration.h"
#include "Stellwarden/calibration/engine/CPointCalibration.h"
#include "Stellwarden/calibration/pages/BacklightState.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/PositioningPattern.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

bool UndoRun(bool measuring, const std::function<bool()>& writeBack, PanelDataArray* monitors,
             ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState) {
    // The display's own patterns end first; the pattern of the positioning uses the same way out.
    const bool patternEnded =
        prepareState->patternShown == 0 || EndPositioningPattern(monitors, &kPreparationNoCancel);
    if (patternEnded)
        prepareState->patternShown = 0;
    const bool written = !writeBack || writeBack();
    // The backlight and the settings go back even when the calibration could not: the monitor must not be left in
    // the run's backlight mode, input and screen settings. The settings come last, since they hold the backlight
    // mode and picture values from before the preparation.
    const bool backlightRestored = RestoreBacklight(measuring, monitors, backlightState, &kPreparationNoCancel);
    const bool settingsRestored = RestoreMonitors(measuring, monitors, prepareState, RunOutcome::WithoutResult);
    return patternEnded && written && backlightRestored && settingsRestored;
}

bool WriteBackAndRestore(CDisplayCommunication& communication, CCalibrationData* workingData, PanelDataArray* monitors,
                         ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState, QWidget* owner) {
    const auto writeBack = [&] {
        workingData->pAllowCancel = &kPreparationNoCancel;
        if (communication.WriteCalibration(workingData, monitors) == 1) {
            workingData->Clear();
            return true;
        }
        // The record stays: it is the only copy in memory of what the monitor held before the run.
        ui::Prompt({kIdsWriteBackFailed, {}, {}, ui::MB_OK | ui::MB_ICONWARNING, owner});
        return false;
    };
    return UndoRun(false, writeBack, monitors, prepareState, backlightState);
}

bool WriteCalibrationRecord(CCalibrationData* data, PanelDataArray* monitors) {
    data->pAllowCancel = &kPreparationNoCancel;
    if (data->GetRange() > 0)
        return CGammaCalibration().Write(data, monitors) == 1;
    if (data->GetPositionNum() > 0) {
        CPointCalibration points;
        points.SetPointCount(data->GetPositionNum());
        return points.Write(data, monitors) == 1;
    }
    return false;
}
