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
// have shown one), writeBack (when given) writes the calibration back, then RestoreBacklight and RestoreMonitors
// as after a run without a result. True when every part went back; the states are kept for another try.
bool UndoRun(bool measuring, const std::function<bool()>& writeBack, PanelDataArray* monitors,
             ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState);

// UndoRun of a calibration whose working data (the calibration read before the run) goes back through the
// communication object. The working data is cleared once it was written; a failed write keeps it and shows box
// 7337 over owner. True when the write and both restorations worked.
bool WriteBackAndRestore(CDisplayCommunication& communication, CCalibrationData* workingData, PanelDataArray* monitors,
                         ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState, QWidget* owner);

// Writes a calibration read from a monitor back into the monitors in the form it holds (the user-gamma table or
// the white-balance points), without Cancel; false for a record that holds neither or a failed write.
bool WriteCalibrationRecord(CCalibrationData* data, PanelDataArray* monitors);
