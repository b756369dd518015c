// The files the calibration and measurement tabs write for the operator: a single run's result saved through
// the save dialog, and the time-stamped folder that a run over several monitors fills with result files.
#pragma once

#include <ctime>
#include <string>

class CCalibrationData;
class QWidget;

// Offers "<model>_<serial><suffix>" (suffix "_C.ini" or "_M.ini") in the save dialog over the data folder's
// "CalibrationUserData" folder (made when missing) and saves record there with its results. A file that could
// not be written is reported; nothing happens when the dialog was cancelled. True when a file was written.
bool SaveResultFile(CCalibrationData* record, const std::string& suffix, QWidget* owner);

// The folder a run over several monitors writes its result files to: folder, then the local time as
// "%Y%m%d%H%M%S", ending in a separator; made (one level) when missing.
std::string MakeResultLogFolder(const std::string& folder, std::time_t now);
