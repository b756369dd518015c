// The calibration data files of monitors in the CalibrationData folder.
#pragma once

#include <string>

struct PANEL_DATA;

// Deletes every file (not folder) in folder named "<modelName>_<serialNo>_<anything>.ini" after the monitor, with
// model and serial made safe as in every calibration file name, or every "*.ini" for nullptr. The names are
// matched literally, never as a pattern or a path.
void DeleteCalibrationFiles(const std::string& folder, const PANEL_DATA* monitor);
