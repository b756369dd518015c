// CReadWriteCalibration: reads a monitor's calibration into a record and writes a record into the monitor, in
// the form the monitor's model keeps it (white-balance points or a user-gamma table). Every batch runs on all
// monitors of the array.
#pragma once

#include "Linnowar/PANEL_DATA.h"

class CCalibrationData;

class CReadWriteCalibration {
public:
    virtual ~CReadWriteCalibration() = default;
    // 1 on success, 0 on failure; the base does nothing and returns 0.
    virtual int Read(CCalibrationData* /*data*/, PanelDataArray* /*monitors*/) { return 0; }
    virtual int Write(CCalibrationData* /*data*/, PanelDataArray* /*monitors*/) { return 0; }
};
