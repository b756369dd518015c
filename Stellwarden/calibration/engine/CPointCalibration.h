// CPointCalibration: a monitor's white-balance points. Read takes the monitor's identity, usage time, backlight
// and the four point lists in one batch; Write enters factory and white-balance mode, sends the backlight, the
// point positions and then the levels, one batch per command, and always leaves both modes again.
#pragma once

#include "Stellwarden/calibration/engine/CReadWriteCalibration.h"

class CPointCalibration : public CReadWriteCalibration {
public:
    // The number of points the model has, which Write sends.
    void SetPointCount(int count) { pointCount = count; }
    int GetPointCount() const { return pointCount; }

    // 1 when the batch succeeded and no reply may have been cut; the record then holds the model name, serial,
    // usage time, backlight and as many points as it has room for. 0 stores nothing.
    int Read(CCalibrationData* data, PanelDataArray* monitors) override;
    // 1 when every command succeeded and the monitor confirmed the positions. A record that cannot be sent whole
    // (see CanWrite) is refused with nothing sent. Once factory mode was asked for, every end sends "WBED0000"
    // (when white-balance mode was asked for) and "FACT0104", also after a failure.
    int Write(CCalibrationData* data, PanelDataArray* monitors) override;

    // Whether Write can send the record: at least one point in the model, the record holds that many points,
    // and the backlight and every field of those points fit four digits.
    bool CanWrite(const CCalibrationData& data) const;

private:
    // Steps from "BCLB" to the last level; wbEntered is set as "WBST0001" goes out. False at the first failure.
    bool SendPoints(const CCalibrationData& data, PanelDataArray* monitors, bool* wbEntered) const;

    int pointCount = 0;
};
