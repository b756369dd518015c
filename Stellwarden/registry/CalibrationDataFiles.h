// The calibration data files of monitors in the CalibrationData folder.
#pragma once

#include <string>

struct PANEL_DATA;

// Deletes the monitor's calibration data files in folder: exactly the names its current data and histories are
// saved under, never another monitor's. For nullptr every "*.ini" file of the folder goes, except the files that
// hold a monitor's calibration mode or unfinished run (CalibrationFileNames.h). Folders stay; a link goes itself.
void DeleteCalibrationFiles(const std::string& folder, const PANEL_DATA* monitor);
