// The ColorMunki colorimeter, reached through its library's call table; its rotary disk must be in the measuring
// position, else the operator is told to turn it.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "outside/instruments/ColormunkiSdk.h"

#include <memory>

class CCalibratorColormunkiXrite : public CCalibrator {
public:
    // Readings taken while a component stays negative before Measure gives up.
    static constexpr int kMaxMeasureAttempts = 10;

    CCalibratorColormunkiXrite();
    explicit CCalibratorColormunkiXrite(std::unique_ptr<instruments::ColormunkiSdk> sdk);
    // Resets the instrument's options.
    ~CCalibratorColormunkiXrite() override;

    bool Open() override;
    int Measure(double* x, double* y, double* Y) override;
    std::string GetName() override { return "Colormunki"; }
    bool SetLED(int, int) override { return false; }

private:
    std::unique_ptr<instruments::ColormunkiSdk> sdk_;
};
