// The monitor's own black pattern with the sensor mark, shown while the operator places the sensor.
#pragma once

#include "Linnowar/PANEL_DATA.h"

// Waits 1000 ms, then switches the pattern and the sensor mark on in one batch; when that fails, undoes what it
// may have switched on (result ignored). The first batch's result.
bool StartPositioningPattern(PanelDataArray* monitors, const bool* allowCancel);

// Switches the sensor mark and the pattern off again; the batch result.
bool EndPositioningPattern(PanelDataArray* monitors, const bool* allowCancel);
