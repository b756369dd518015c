// The operator's calibration data files: the user-data folder the file dialogs start in, and the name they offer
// for a monitor's written or hand-adjusted data.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <string>

// The calibration user-data folder, made (one level, shared like the data folder) when missing. False when it
// could not be made, with errno telling why.
bool MakeCalibrationUserDataFolder(std::string* folder);

// The path in folder offered for the monitor's data file: model, "_", serial and "_W.ini", both names made safe
// for a file name; "_W.ini" alone without a monitor.
std::string OfferedWriteDataPath(const std::string& folder, const PANEL_DATA* monitor);
