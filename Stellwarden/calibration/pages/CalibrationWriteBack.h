// Putting a monitor back after a calibration that produced no result: the calibration read before the run goes
// back into the monitor, then the backlight and the settings the preparation changed.
#pragma once

#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"
#include "Stellwarden/registry/PANEL_DATA.h"

class CCalibrationData;
class CDisplayCommunication;
class QWidget;

// String 7337, the warning that the calibration from before the run could not be written back.
inline constexpr int kIdsWriteBackFailed = 7337;

// Writes workingData (the calibration read before the run) to the monitors without Cancel and clears it once it
// was written; a failed write keeps it and shows box 7337 over owner. Whatever the write gave, the backlight is
// restored and then, when that worked, the prepared settings. True when the write and both restorations worked.
bool WriteBackAndRestore(CDisplayCommunication& communication, CCalibrationData* workingData, PanelDataArray* monitors,
                         ST_PREPARE_STATE* prepareState, ST_BACKLIGHT_STATE* backlightState, QWidget* owner);
