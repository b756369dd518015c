// The i1 Display colorimeter, reached through its library's call table.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "outside/instruments/I1Sdk.h"

#include <memory>

class CCalibratorI1Xrite : public CCalibrator {
public:
    // Readings taken while a component stays negative before Measure gives up with -1.
    static constexpr int kMaxMeasureAttempts = 10;

    // The back end of the current instrument setting.
    CCalibratorI1Xrite();
    explicit CCalibratorI1Xrite(std::unique_ptr<instruments::I1Sdk> sdk);

    bool Open() override;
    int Measure(double* x, double* y, double* Y) override;
    std::string GetName() override { return "I1"; }
    bool SetLED(int, int) override { return false; }

    // Sets the device and measurement options and calibrates.
    void SetMeasurementOptions();

private:
    std::unique_ptr<instruments::I1Sdk> sdk_;
};
