/*
 * Finds the first part of a record that a model's transfer would refuse: the backlight value is
 * checked for any model, then the rule of its calibration kind decides.
 */
#include "Stellwarden/calibration/engine/CalibrationRecordFit.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CGammaCalibration.h"
#include "Stellwarden/calibration/engine/CPointCalibration.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"

const char* UnsendableCalibrationKey(const CCalibrationData& data, const CDisplayModelInfo& model) {
    if (!FitsFourDigits(data.GetBright()))
        return "Bright";
    switch (model.GetCalibType()) {
    case kCalibKindPoints: {
        // The model's point count must be set before CanWrite, which judges the record through
        // this temporary object.
        CPointCalibration points;
        points.SetPointCount(model.GetCalibPointNum());
        return points.CanWrite(data) ? nullptr : "PositionNum";
    }
    case kCalibKindUserGamma:
        return CGammaCalibration::CanWrite(data) ? nullptr : "Range";
    default:
        return "Type";
    }
}
