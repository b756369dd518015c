// The Spyder3 colorimeter, reached through its library's call table; the library is started at construction and
// restarted by each Open.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "outside/instruments/Spyder3Sdk.h"

#include <cstdint>
#include <memory>

class CCalibratorSpyder3 : public CCalibrator {
public:
    static constexpr std::uint16_t kMeasurementSetting = 120;

    CCalibratorSpyder3();
    explicit CCalibratorSpyder3(std::unique_ptr<instruments::Spyder3Sdk> sdk);

    bool Open() override;
    int Measure(double* x, double* y, double* Y) override;
    std::string GetName() override { return "Spyder3"; }
    bool SetLED(int mode, int period) override;

private:
    std::unique_ptr<instruments::Spyder3Sdk> sdk_;
    unsigned char workArea_[12] = {};
    std::uint16_t measurementSetting_ = kMeasurementSetting;
};
