/*
 * Routes a calibration read or write to one of two owned transfer objects, chosen from the stored
 * model entry. SetModel has to come first, because without it both calls return 0. The choice is
 * made anew on each call, so a new model counts from the next transfer. The monitors addressed are
 * those the caller passes, not the one noted by SetMonitor.
 */
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"

#include <utility>

void CDisplayCommunication::SetModel(CDisplayModelInfo info) {
    ModelInfo = std::move(info);
    modelSet = true;
}

int CDisplayCommunication::SetMonitor(const PanelDataArray* monitors) {
    if (monitors == nullptr || monitors->empty() || monitors->front() == nullptr) {
        return 0;
    }
    monitorModel = monitors->front()->modelName.Str();
    monitorSerial = monitors->front()->serialNo.Str();
    monitorSet = true;
    return 1;
}

std::string CDisplayCommunication::GetMonitorModel() const {
    return monitorSet ? monitorModel : std::string();
}

std::string CDisplayCommunication::GetSerial() const {
    return monitorSet ? monitorSerial : std::string();
}

int CDisplayCommunication::GetUsageTime() const {
    // A usage time stored earlier stays hidden until SetMonitor has succeeded.
    return monitorSet ? UsageTime : 0;
}

CReadWriteCalibration* CDisplayCommunication::Transfer() {
    if (!modelSet) {
        return nullptr;
    }
    switch (ModelInfo.GetCalibType()) {
    case kCalibKindPoints:
        // The count is refreshed on every call because the same object serves successive models
        // and checks records against it.
        PointCalibration.SetPointCount(ModelInfo.GetCalibPointNum());
        return &PointCalibration;
    case kCalibKindUserGamma:
        return &GammaCalibration;
    default:
        return nullptr;
    }
}

int CDisplayCommunication::ReadCalibration(CCalibrationData* data, PanelDataArray* monitors) {
    CReadWriteCalibration* transfer = Transfer();
    if (transfer == nullptr || data == nullptr || monitors == nullptr) {
        return 0;
    }
    return transfer->Read(data, monitors);
}

int CDisplayCommunication::WriteCalibration(CCalibrationData* data, PanelDataArray* monitors) {
    CReadWriteCalibration* transfer = Transfer();
    if (transfer == nullptr || data == nullptr || monitors == nullptr) {
        return 0;
    }
    return transfer->Write(data, monitors);
}
