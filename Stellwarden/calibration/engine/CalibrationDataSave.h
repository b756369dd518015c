// A monitor's calibration data files in the calibration data folder: their names and history, whether the
// current-data file exists, and saving a record after refreshing from the monitor what it must hold.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <string>

class CCalibrationData;

// Model calibration kinds (a model's CALIBTYPE).
inline constexpr int kCalibKindPoints = 1;
inline constexpr int kCalibKindUserGamma = 2;

// White-balance points saved for a points model whose point count is not usable.
inline constexpr int kDefaultWhitePointCount = 6;

// The path of a new file of type for the record's monitor, in the calibration data folder (created when
// missing). For types 1-4 the history moves up one generation first, the oldest being deleted. 1 on success; 0
// when the folder could not be made or the history could not move (the operator was told).
int GetCalibrationDataFileName(int type, CCalibrationData* data, std::string* name);

// Whether the record's monitor has its current-data file; the folder is not created.
bool CalibrationDataFileExists(const CCalibrationData* data);

// Refreshes the record from the one monitor in monitors and saves it as a new read-only file of type. Type 0
// first reads the usage time and backlight value (0 when that fails). kind 2 reads the user-gamma table, kind 1
// pointCount white-balance points (the model's CALIBPOINTNUM; 6 when it is below 1, at most 512); any other kind
// reads no table. *failed (may be null) is 0, or 1 when the user-gamma read gave up on bad replies.
// 1 when the file was written; 0 when a monitor read failed or the file could not be saved (the operator was told;
// the history is then as it was).
int SaveCalibrationData(int type, int kind, CCalibrationData* data, PanelDataArray* monitors, int* failed,
                        int pointCount);
