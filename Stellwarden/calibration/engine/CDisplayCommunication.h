// CDisplayCommunication: the calibration page's transfer object for its selected monitor. It keeps a copy of the
// monitor's model entry and reads or writes a calibration record through the transfer of the model's form:
// white-balance points (CALIBTYPE 1) or the user-gamma table (CALIBTYPE 2).
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/engine/CGammaCalibration.h"
#include "Stellwarden/calibration/engine/CPointCalibration.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"

#include <string>

class CCalibrationData;

class CDisplayCommunication {
public:
    CDisplayCommunication() = default;
    virtual ~CDisplayCommunication() = default;

    void SetModel(CDisplayModelInfo info);
    // Copies the model name and serial number of the first monitor: 1. 0, with nothing changed, for a missing
    // or empty array.
    int SetMonitor(const PanelDataArray* monitors);

    const CDisplayModelInfo& GetModelInfo() const { return ModelInfo; }
    // "" while no monitor is set.
    std::string GetMonitorModel() const;
    std::string GetSerial() const;
    // The stored usage time, 0 while no monitor is set.
    int GetUsageTime() const;
    void SetUsageTime(int hours) { UsageTime = hours; }

    // 1 on success. 0, with nothing sent, while no model is set, for a model that is not calibrated, or without
    // a record or monitors. The caller sizes a points record to the model's point count first; a gamma record
    // gets its 512 entries here.
    virtual int ReadCalibration(CCalibrationData* data, PanelDataArray* monitors);
    // 1 on success. 0, with nothing sent, in the same cases as ReadCalibration and for a record the model's
    // transfer cannot send whole.
    virtual int WriteCalibration(CCalibrationData* data, PanelDataArray* monitors);

private:
    // The transfer of the model's form, or null while no model is set or the model is not calibrated.
    CReadWriteCalibration* Transfer();

    CDisplayModelInfo ModelInfo;
    bool modelSet = false;
    bool monitorSet = false;
    std::string monitorModel;
    std::string monitorSerial;
    int UsageTime = 0;
    CPointCalibration PointCalibration;
    CGammaCalibration GammaCalibration;
};
