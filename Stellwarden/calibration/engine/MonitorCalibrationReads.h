// The monitor reads that fill a calibration data record's tables: the user-gamma table in 48 blocks, retried
// while a reply is not all digits, and the white-balance points.
#pragma once

#include "Linnowar/PANEL_DATA.h"

class CCalibrationData;

// Entries of the user-gamma table of a monitor per colour.
inline constexpr int kUserGammaEntries = 512;

// Fills the record's gamma table from the monitor, giving it 512 entries first when it holds another count. Non-zero on
// success; 0 when the batch failed, or when five attempts each brought a reply that was not all digits (then *failed =
// 1).
int ReadUserGammaData(CCalibrationData* data, PanelDataArray* monitors, int* failed);

// Fills the record's points from the monitor's four lists (positions, red, green, blue levels); 1 on success,
// 0 when a query failed or a list held fewer values than the record's points (that one said in a box of its own).
int ReadWhitePointData(CCalibrationData* data, PanelDataArray* monitors);
