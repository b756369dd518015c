// The rows of the calibration history: for one monitor, the newest calibration, measurement or write record among
// its calibration data files, and the order of rows by a list column.
#pragma once

#include "Stellwarden/calibration/pages/ST_CALIB_STATE.h"

#include <memory>
#include <string>

class CCalibrationData;

// Builds the row of a monitor from the files in the calibration data folder; with out, the chosen record is
// copied into it. A file that does not load counts as missing.
std::unique_ptr<ST_CALIB_STATE> BuildCalibStateRow(const std::string& name, const std::string& serial,
                                                   const std::string& model, CCalibrationData* out);

// Whether the file's [CalibrationSection] "Type" is 4 (a manual gamma file).
bool IsManualGammaFile(const std::string& path);

// Columns of the history list.
enum CalibStateColumn {
    kColumnName,
    kColumnSerial,
    kColumnModel,
    kColumnMeasured,
    kColumnCalibrated,
    kColumnResult,
    kColumnBrightness,
    kColumnColorTemp,
    kColumnWhiteX,
    kColumnWhiteY,
    kColumnGamma,
    kColumnBrightSetting,
    kColumnInput,
    kCalibStateColumnCount
};

// Negative, 0 or positive as row1 goes before, with or after row2 by the column in ascending order; a missing
// row2 gives -1, a missing row1 +1.
int CompareCalibStateRows(const ST_CALIB_STATE* row1, const ST_CALIB_STATE* row2, int column);

// Whether the row holds a record with a valid white brightness.
bool HasBrightness(const ST_CALIB_STATE& row);

// The text of a column of the row; the value columns read "---" without a valid brightness.
std::string CalibStateColumnText(const ST_CALIB_STATE& row, int column);
