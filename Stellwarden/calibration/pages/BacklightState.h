// The backlight values a calibration changes (backlight mode, its value, BRAD and the brightness), read before
// and written back after the run.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"

// Reads the four values into state (-1 each when not read); a calibration (measuring false) then keeps them in the
// state's journal and resets the backlight and switches the backlight mode on. On a failed batch, the values read
// before the failure stay, so that the restoration can put back what the reset may have changed; false then.
// True also for models without the backlight mode.
bool SaveBacklight(bool measuring, PanelDataArray* monitors, ST_BACKLIGHT_STATE* state, const bool* allowCancel);

// After a calibration: writes BCLB and then BCLM back where they were read; false when that failed, with the
// values kept for another try. A measurement changes nothing and sends nothing.
bool RestoreBacklight(bool measuring, PanelDataArray* monitors, ST_BACKLIGHT_STATE* state, const bool* allowCancel);
