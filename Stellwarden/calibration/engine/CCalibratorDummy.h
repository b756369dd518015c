// The instrument used when none is found: never available, never opened, its readings leave the values alone.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrator.h"

class CCalibratorDummy : public CCalibrator {
public:
    bool Open() override { return false; }
    int Measure(double*, double*, double*) override { return kMeasureOk; }
    std::string GetName() override { return "dummy"; }
    bool SetLED(int, int) override { return false; }
};
