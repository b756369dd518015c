// The names of a monitor's calibration data files, built from its model name and serial number. Every path of
// the program that names such a file goes through here, so that saving, reading and deleting meet the same names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The kinds of calibration data file, the record's Type.
inline constexpr int kCalibrationTypeCurrent = 0;     // current data: one file, never rotated
inline constexpr int kCalibrationTypeCalibration = 1; // history "C"
inline constexpr int kCalibrationTypeMeasurement = 2; // history "M"
inline constexpr int kCalibrationTypeWritten = 3;     // history "W"
inline constexpr int kCalibrationTypeManualGamma = 4; // history "W", shared with written data

// Generations kept of each history, 1 the newest.
inline constexpr int kCalibrationGenerations = 3;

// A model name or serial number as it stands in a file name: empty when it holds any of \ / : * ? " < > |
// (so such monitors share their names); otherwise made safe for a file name as every monitor text is.
std::string CalibrationNamePart(std::string_view text);

// model + "_" + serial: the start of every file name of that monitor in the calibration data folder, and of no
// other monitor's. Texts of letters, digits and the usual punctuation stand as they are (the names saved files
// already carry); any byte that cannot stand in a file name, "%", each dot of a run of two or more, and "_" in the
// model (it ends the model) are written "%XX" in hexadecimal, so that no two monitors meet in one name.
std::string CalibrationFileStem(std::string_view model, std::string_view serial);

// The history letter of a type ('C', 'M', 'W'); '\0' for type 0 and for unknown types.
char CalibrationHistoryLetter(int type);

// The file name (no folder) of a type: stem + "_.ini" for type 0, stem + "_" + letter + generation + ".ini" for
// types 1-4. Empty for any other type or a generation outside 1-3.
std::string CalibrationDataFileName(int type, std::string_view model, std::string_view serial, int generation = 1);

// Every calibration data file name (no folder) a monitor can have: its current-data file and each generation of
// each history.
std::vector<std::string> CalibrationDataFileNames(std::string_view model, std::string_view serial);

// Endings (after the stem) of the files that hold a monitor's state rather than its calibration data: the preset
// file of calibration mode and the record of an unfinished run. Deleting calibration data never takes them.
inline constexpr char kRunRecordSuffix[] = "_RunRecord.ini";
inline constexpr char kRunCalibrationSuffix[] = "_RunCalibration.ini";
// "_" + string 366 "Preset.ini".
std::string CalibrationPresetSuffix();
// Whether a file name of the folder ends in one of those endings (letter case aside).
bool IsMonitorStateFileName(std::string_view name);
