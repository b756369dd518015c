// CCalibrator: the colorimeter every luminance and chromaticity reading comes from; one kind per instrument.
#pragma once

#include <string>

class CCalibrator {
public:
    // Measure results shared by the kinds.
    static constexpr int kMeasureOk = 0;
    static constexpr int kMeasureFailed = -1;         // i1, ColorMunki: trigger or device-state failure
    static constexpr int kMeasureSpyderFailed = 1;    // Spyder3: no valid reading
    static constexpr int kMeasureDiskMisplaced = -99; // ColorMunki: rotary disk in the wrong position

    CCalibrator() = default;
    virtual ~CCalibrator() = default;
    CCalibrator(const CCalibrator&) = delete;
    CCalibrator& operator=(const CCalibrator&) = delete;

    // Connects, configures and calibrates the instrument; sets and returns the opened flag.
    virtual bool Open() = 0;
    virtual bool IsOpened() { return opened; }
    virtual bool IsAvailable() { return available; }
    // One reading of the patch in front of the instrument: x, y (CIE 1931) and Y (cd/m2). 0 = valid.
    virtual int Measure(double* x, double* y, double* Y) = 0;
    virtual std::string GetName() = 0;
    virtual bool SetLED(int mode, int period) = 0;

protected:
    bool opened = false;
    bool available = false;
};

// The current instrument, or null; created and deleted by the sensor tab only.
extern CCalibrator* g_pCalibrator;
