// What the calibration and measurement tabs check before they start a run, so that a monitor that is not ready
// is never touched.
#pragma once

#include "Linnowar/PANEL_DATA.h"

class CCalibrationData;
class CDisplayCommunication;
class QWidget;

// True when every monitor is in calibration mode (has its preset file) and, when the PC shows the pattern, none
// shows the display pattern. Otherwise false after one box: 7704 naming the monitors not in calibration mode, or
// else 7709. In multi mode each name gets a comma before it and both boxes a warning icon; in single mode the
// name stands alone and 7709 has an error icon.
bool CheckMonitorsReadyForRun(const PanelDataArray& monitors, bool patternInPc, bool multi, QWidget* owner);

// Gives record the monitor of the communication object (model, serial number, usage time) and batches without
// Cancel, then makes sure the monitor has its current-data file, saving one (of the model's calibration kind)
// when it has none. False when that file could not be saved: after the box 7814 when the user-gamma read gave up,
// otherwise after the box of the failed read or save itself.
bool EnsureCurrentDataFile(CCalibrationData* record, const CDisplayCommunication& communication, int calibrationType,
                           PanelDataArray* monitors, QWidget* owner);
