#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/calibration/engine/CGammaCalibration.h"
#include "Stellwarden/calibration/engine/CPointCalibration.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/MonitorCalibrationReads.h"
#include "Stellwarden/calibration/pages/BacklightState.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/PositioningPattern.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

namespace {

// A points model whose monitor keeps a user gamma: its runs tune the tone curve there.
bool PointsBesideUserGamma(const PanelDataArray* monitors) {
    const CModelCode model = FirstMonitorModel(monitors);
    return model.IsCommandSupported("UGRR0001", nullptr) && model.IsCommandSupported("UGRW01", nullptr);
}

bool WritePoints(CCalibrationData* data, PanelDataArray* monitors) {
    CPointCalibration points;
    points.SetPointCount(data->GetPositionNum());
    return points.Write(data, monitors) == 1;
}

} // namespace

bool UndoRun(bool measuring, const std::function<bool()>& writeBack, PanelDataArray* monitors,
             ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState) {
    // The display's own patterns end first; the pattern of the positioning uses the same way out.
    const bool patternEnded =
        prepareState->patternShown == 0 || EndPositioningPattern(monitors, &kPreparationNoCancel);
    if (patternEnded)
        prepareState->patternShown = 0;
    // A calibration the engine never touched stays as it is: writing it would also select the user gamma on the
    // input the monitor shows now.
    const bool written = !writeBack || prepareState->calibrationChanged == 0 || writeBack();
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
        if (WriteCalibrationRecord(communication.GetModelInfo().GetCalibType(), workingData, monitors)) {
            workingData->Clear();
            return true;
        }
        // The record stays: it is the only copy in memory of what the monitor held before the run.
        ui::Prompt({kIdsWriteBackFailed, {}, {}, ui::MB_OK | ui::MB_ICONWARNING, owner});
        return false;
    };
    return UndoRun(false, writeBack, monitors, prepareState, backlightState);
}

bool NoteCalibrationMayChange(ST_PREPARE_STATE* state) {
    state->calibrationChanged = 1;
    if (KeepPreparationState(*state))
        return true;
    state->calibrationChanged = 0;
    return false;
}

int ReadCalibrationBeforeRun(CDisplayCommunication& communication, CCalibrationData* data, PanelDataArray* monitors) {
    if (data == nullptr)
        return 0;
    data->pAllowCancel = &kPreparationNoCancel;
    if (communication.ReadCalibration(data, monitors) != 1)
        return 0;
    if (communication.GetModelInfo().GetCalibType() != kCalibKindPoints || !PointsBesideUserGamma(monitors))
        return 1;
    return ReadUserGammaData(data, monitors, nullptr) != 0 ? 1 : 0;
}

bool WriteCalibrationRecord(int calibType, CCalibrationData* data, PanelDataArray* monitors) {
    if (data == nullptr)
        return false;
    data->pAllowCancel = &kPreparationNoCancel;
    if (calibType == 0)
        calibType = data->GetRange() > 0 ? kCalibKindUserGamma : kCalibKindPoints;
    if (calibType == kCalibKindUserGamma)
        return CGammaCalibration().Write(data, monitors) == 1;
    if (calibType != kCalibKindPoints || data->GetPositionNum() < 1 || !WritePoints(data, monitors))
        return false;
    // The gamma the monitor's own input uses is put back with its picture values.
    return data->GetRange() < 1 || CGammaCalibration::WriteTableAlone(data, monitors) == 1;
}
