// Whether a calibration record can go to a monitor of a given model as it stands: the model's transfer refuses a
// record it cannot send whole, so a page asks first and tells the operator what is wrong.
#pragma once

class CCalibrationData;
class CDisplayModelInfo;

// The file key of the first part of the record that a monitor of the model cannot take ("Bright", "PositionNum"
// for white-balance points, "Range" for the user-gamma table, "Type" for a model that is not calibrated); nullptr
// when the model's transfer can send the record whole.
const char* UnsendableCalibrationKey(const CCalibrationData& data, const CDisplayModelInfo& model);
