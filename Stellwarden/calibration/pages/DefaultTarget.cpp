#include "Stellwarden/calibration/pages/DefaultTarget.h"

#include "Stellwarden/calibration/engine/TargetPresets.h"
#include "Stellwarden/dispatch/CModelCode.h"

#include <cstddef>

namespace {

// The keys of a target file's values, in the order of the read results 1-8.
constexpr const char* kValueKeys[] = {"Brightness", "BrightnessVal", "White", "ColorTemp",
                                      "CIEX",       "CIEY",          "GAMMA", "GAMMAType"};

// Highest brightness step a target file may hold for the model groups that limit it.
constexpr int kMaxStepFamily7Model9 = 143;
constexpr int kMaxStepFamily7Model6 = 73;
constexpr int kMaxStepFamily7Model15 = 43;

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Also false for a value that is not a number.
bool InUnitRange(double value) {
    return value >= 0.0 && value <= 1.0;
}

bool ValidBrightnessStep(int step, const CModelCode* model) {
    if (step < 0)
        return false;
    if (model == nullptr)
        return true;
    // Each limit that the model's group sets applies.
    return !(model->IsFamily7Model9() && step > kMaxStepFamily7Model9) &&
           !(model->IsFamily7Model6() && step > kMaxStepFamily7Model6) &&
           !(model->IsFamily7Model15() && step > kMaxStepFamily7Model15);
}

// Whether the value of key index (0-7, kValueKeys) is one a target may hold.
bool ValidValue(std::size_t key, const CCalibrationTarget& target, const CModelCode* model) {
    switch (key) {
    case 0:
        return InRange(target.Brightness, 0, 1);
    case 1:
        return ValidBrightnessStep(target.BrightnessVal, model);
    case 2:
        return InRange(target.White, 0, 1);
    case 3:
        return InRange(target.ColorTemp, 0, kColorTempPresetCount - 1);
    case 4:
        return InUnitRange(target.CIEX);
    case 5:
        return InUnitRange(target.CIEY);
    case 6:
        return InRange(target.GAMMA, 0, kGammaPresetCount - 1);
    default:
        return InRange(target.GAMMAType, 0, 1);
    }
}

// Gives to the value of key index the value from holds.
void CopyValue(std::size_t key, const CCalibrationTarget& from, CCalibrationTarget* to) {
    switch (key) {
    case 0:
        to->Brightness = from.Brightness;
        break;
    case 1:
        to->BrightnessVal = from.BrightnessVal;
        break;
    case 2:
        to->White = from.White;
        break;
    case 3:
        to->ColorTemp = from.ColorTemp;
        break;
    case 4:
        to->CIEX = from.CIEX;
        break;
    case 5:
        to->CIEY = from.CIEY;
        break;
    case 6:
        to->GAMMA = from.GAMMA;
        break;
    default:
        to->GAMMAType = from.GAMMAType;
        break;
    }
}

} // namespace

CCalibrationTarget BuiltInCalibrationTarget() {
    CCalibrationTarget target;
    target.Brightness = 0;
    target.BrightnessVal = 72;
    target.White = 0;
    target.ColorTemp = 15;
    target.CIEX = 0.287;
    target.CIEY = 0.295;
    target.GAMMA = 12;
    target.GAMMAType = 0;
    return target;
}

const char* TargetValueKey(int readResult) {
    if (readResult < 1 || readResult > static_cast<int>(std::size(kValueKeys)))
        return nullptr;
    return kValueKeys[readResult - 1];
}

const char* FirstInvalidTargetValue(const CCalibrationTarget& target, const CModelCode* model) {
    for (std::size_t key = 0; key < std::size(kValueKeys); ++key) {
        if (!ValidValue(key, target, model))
            return kValueKeys[key];
    }
    return nullptr;
}

CCalibrationTarget ReadMasterTarget(const std::string& path) {
    const CCalibrationTarget builtIn = BuiltInCalibrationTarget();
    CCalibrationTarget target = builtIn;
    target.LoadPresentKeys(path);
    for (std::size_t key = 0; key < std::size(kValueKeys); ++key) {
        if (!ValidValue(key, target, nullptr))
            CopyValue(key, builtIn, &target);
    }
    return target;
}
