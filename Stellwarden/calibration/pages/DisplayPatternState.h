// Ending the display's own pattern that a monitor was left showing for a calibration or measurement run.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"

// When the monitor's preset file says the display pattern is on: sends the input stored to return to (unless it
// is none or the pattern input 2) and, after a calibration (measuring false) that produced its result,
// "GAMM0004", then marks the pattern off in the file. Returns the batch result (true when nothing was to be sent).
// A failed batch keeps the pattern marked on, so that the stored input is not lost. False, sending nothing,
// without a file or with the pattern off.
bool ResetDisplayPatternState(bool measuring, PanelDataArray* monitors, PANEL_DATA* monitor, const bool* allowCancel,
                              RunOutcome outcome);
