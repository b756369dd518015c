#include "Stellwarden/calibration/engine/CCalibrationTarget.h"

#include "Stellwarden/calibration/engine/TargetPresets.h"
#include "platform/number_text.h"
#include "platform/profile.h"

#include <utility>
#include <vector>

namespace {

constexpr int kMissingInt = -9999;
constexpr char kMissingDecimal[] = "-9.999";
constexpr std::size_t kTextBufferSize = 260; // texts are read up to 259 characters

} // namespace

std::string CCalibrationTarget::GetBrightnessText() const {
    return GetTargetBrightnessText(BrightnessVal);
}

const char* CCalibrationTarget::GetGammaText() const {
    return GetGammaName(GAMMA);
}

bool CCalibrationTarget::Write() {
    const std::vector<std::pair<std::string, std::string>> values = {
        {"Name", Name},
        {"Brightness", std::to_string(Brightness)},
        {"BrightnessVal", std::to_string(BrightnessVal)},
        {"White", std::to_string(White)},
        {"ColorTemp", std::to_string(ColorTemp)},
        {"CIEX", platform::FormatFixed(CIEX, 6)},
        {"CIEY", platform::FormatFixed(CIEY, 6)},
        {"GAMMA", std::to_string(GAMMA)},
        {"GAMMAType", std::to_string(GAMMAType)},
    };
    // One rewrite: a failed write leaves the old target whole.
    return platform::WriteProfileStrings(kSection, values, path);
}

bool CCalibrationTarget::SaveAs(const std::string& newPath) {
    path = newPath;
    return Write();
}

int CCalibrationTarget::Read() {
    const std::string name = platform::ReadProfileString(kSection, "Name", "", path, kTextBufferSize);
    if (!name.empty())
        Name = name;

    // Each value is stored before it is tested, so the fields before a missing key hold the file's values.
    const auto readInt = [this](const char* key, int* field) {
        *field = platform::ReadProfileInt(kSection, key, kMissingInt, path);
        return *field != kMissingInt;
    };
    const auto readDecimal = [this](const char* key, double* field) {
        const std::string text = platform::ReadProfileString(kSection, key, kMissingDecimal, path, kTextBufferSize);
        if (text.empty() || text == kMissingDecimal)
            return false;
        *field = platform::ParseLeadingDouble(text);
        return true;
    };
    if (!readInt("Brightness", &Brightness))
        return kMissingBrightness;
    if (!readInt("BrightnessVal", &BrightnessVal))
        return kMissingBrightnessVal;
    if (!readInt("White", &White))
        return kMissingWhite;
    if (!readInt("ColorTemp", &ColorTemp))
        return kMissingColorTemp;
    if (!readDecimal("CIEX", &CIEX))
        return kMissingCIEX;
    if (!readDecimal("CIEY", &CIEY))
        return kMissingCIEY;
    if (!readInt("GAMMA", &GAMMA))
        return kMissingGAMMA;
    if (!readInt("GAMMAType", &GAMMAType))
        return kMissingGAMMAType;
    return kReadOk;
}

int CCalibrationTarget::Load(const std::string& newPath) {
    path = newPath;
    return Read();
}
