// A colorimeter kind whose presence and initialisation a test decides, and whose calls it reads back.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/pages/CalibratorKinds.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace calpagetest {

// One kind's device and what its instruments were asked: "Made", "Open", "SetLED m,p", "Deleted".
struct FakeDevice {
    bool present = true;
    std::deque<bool> opens{}; // results of Open in turn, then openFallback
    bool openFallback = true;
    std::vector<std::string> calls;
};

class FakeCalibrator : public CCalibrator {
public:
    FakeCalibrator(std::string name, std::shared_ptr<FakeDevice> device) : name_(std::move(name)), device_(device) {
        device_->calls.push_back("Made");
    }
    ~FakeCalibrator() override { device_->calls.push_back("Deleted"); }

    bool Open() override {
        device_->calls.push_back("Open");
        opened = device_->openFallback;
        if (!device_->opens.empty()) {
            opened = device_->opens.front();
            device_->opens.pop_front();
        }
        return opened;
    }
    // The device may be unplugged after the instrument was chosen.
    bool IsAvailable() override { return device_->present; }
    int Measure(double*, double*, double*) override { return kMeasureFailed; }
    std::string GetName() override { return name_; }
    bool SetLED(int mode, int period) override {
        device_->calls.push_back("SetLED " + std::to_string(mode) + "," + std::to_string(period));
        return true;
    }

private:
    std::string name_;
    std::shared_ptr<FakeDevice> device_;
};

inline CalibratorKind FakeKind(const std::string& name, std::shared_ptr<FakeDevice> device) {
    return {name, [name, device] { return std::unique_ptr<CCalibrator>(new FakeCalibrator(name, device)); }};
}

// The three kinds under their instruments' names, in the program's probing order, over the given devices.
struct FakeKinds {
    std::shared_ptr<FakeDevice> spyder3 = std::make_shared<FakeDevice>();
    std::shared_ptr<FakeDevice> i1 = std::make_shared<FakeDevice>();
    std::shared_ptr<FakeDevice> colormunki = std::make_shared<FakeDevice>();

    void Install() const {
        SetCalibratorKinds({FakeKind("Spyder3", spyder3), FakeKind("I1", i1), FakeKind("Colormunki", colormunki)});
    }
};

// Puts the program's kinds back when the test ends.
struct KindsReset {
    ~KindsReset() { SetCalibratorKinds({}); }
};

} // namespace calpagetest
