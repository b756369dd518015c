// Putting a monitor back after a run that produced no result: the display's own pattern the run may have left on
// ends, the calibration read before the run goes back into the monitor, then the backlight and the settings the
// preparation changed.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"

#include <functional>

class CCalibrationData;
class CDisplayCommunication;
class QWidget;

// String 7337, the warning that the calibration from before the run could not be written back.
inline constexpr int kIdsWriteBackFailed = 7337;

// Every part tried whatever the others gave, without Cancel: the pattern ends (when the state says the run may
// have shown one), writeBack (when given, and only when the state says the engine may have changed the
// calibration) writes the calibration back, then RestoreBacklight and RestoreMonitors as after a run without a
// result. True when every part went back; the states are kept for another try.
bool UndoRun(bool measuring, const std::function<bool()>& writeBack, PanelDataArray* monitors,
             ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState);

// UndoRun of a calibration whose working data (the calibration read before the run) goes back in the form of
// the communication object's model. The working data is cleared once it was written; a failed write keeps it and
// shows box 7337 over owner. True when the write and both restorations worked.
bool WriteBackAndRestore(CDisplayCommunication& communication, CCalibrationData* workingData, PanelDataArray* monitors,
                         ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState, QWidget* owner);

// Notes in the state, and in the run's journal, that the calibration engine may change the monitor's calibration
// from now on. False, with nothing noted, when the journal could not keep it: the engine must not start then.
bool NoteCalibrationMayChange(ST_PREPARE_STATE* state);

// Reads into data, without Cancel, all of the monitor's calibration that a run may change: the form of the
// communication object's model and, for a white-balance-points model with a user gamma (which the engine tunes),
// the user-gamma table too. The caller sizes the points first, as for ReadCalibration. 1 on success.
int ReadCalibrationBeforeRun(CDisplayCommunication& communication, CCalibrationData* data, PanelDataArray* monitors);

// Writes a calibration read before a run back into the monitors, without Cancel. calibType is the form of the
// model (1 points, 2 user gamma): the points go back with the user-gamma table the record holds beside them, and
// a user-gamma table as the transfer writes it. 0 (a record that names no form) takes the table when the record
// holds one, else the points. False for a record that holds neither or a failed write.
bool WriteCalibrationRecord(int calibType, CCalibrationData* data, PanelDataArray* monitors);
