/*
 * Moves a calibration target between its fields and one section of a profile file. Write sends all
 * nine keys together. Read goes through the keys in a fixed order and stops at the first one
 * missing, while LoadPresentKeys goes through all of them and collects the gaps in a bit mask.
 * SaveAs, Load and LoadPresentKeys replace the target's path before they touch the file, and later
 * Write and Read calls use that path.
 */
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"

#include "Stellwarden/calibration/engine/TargetPresets.h"
#include "platform/number_text.h"
#include "platform/profile.h"

#include <utility>
#include <vector>

namespace {

// Default handed to the profile reader to detect a missing key, so a file that really holds -9999
// is treated as lacking that key.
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

// The new path stays in place even when the write fails, so a later Write goes to newPath and not
// to the earlier file.
bool CCalibrationTarget::SaveAs(const std::string& newPath) {
    path = newPath;
    return Write();
}

std::optional<int> CCalibrationTarget::ReadIntKey(const char* key) const {
    const int value = platform::ReadProfileInt(kSection, key, kMissingInt, path);
    return value != kMissingInt ? std::optional<int>(value) : std::nullopt;
}

// An empty value counts as missing too. The marker is compared as text before parsing, so "-9.999"
// means missing while "-9.9990" is parsed as a number.
std::optional<double> CCalibrationTarget::ReadDecimalKey(const char* key) const {
    const std::string text = platform::ReadProfileString(kSection, key, kMissingDecimal, path, kTextBufferSize);
    if (text.empty() || text == kMissingDecimal)
        return std::nullopt;
    return platform::ParseLeadingDouble(text);
}

// A missing or empty Name keeps the earlier name and is not reported. With White absent, the
// result is 3: Brightness and BrightnessVal hold the file's values, White holds -9999, and
// ColorTemp and the later fields are untouched.
int CCalibrationTarget::Read() {
    const std::string name = platform::ReadProfileString(kSection, "Name", "", path, kTextBufferSize);
    if (!name.empty())
        Name = name;

    // Each value is stored before it is tested, so the fields before a missing key hold the file's values.
    const auto readInt = [this](const char* key, int* field) {
        *field = ReadIntKey(key).value_or(kMissingInt);
        return *field != kMissingInt;
    };
    // Unlike readInt, this leaves the field at its earlier value when the key is missing.
    const auto readDecimal = [this](const char* key, double* field) {
        const std::optional<double> value = ReadDecimalKey(key);
        if (value)
            *field = *value;
        return value.has_value();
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

// Values are taken as they stand, without a range check. Name follows the same rule as in Read and
// has no bit in the mask.
unsigned CCalibrationTarget::LoadPresentKeys(const std::string& newPath) {
    path = newPath;
    const std::string name = platform::ReadProfileString(kSection, "Name", "", path, kTextBufferSize);
    if (!name.empty())
        Name = name;
    unsigned missing = 0;
    // Generic because the keys come as optional int or optional double. With only White (3) and
    // CIEY (6) missing, bits 2 and 5 are set and the mask is 4 + 32 = 36.
    const auto take = [&missing](auto value, auto* field, int key) {
        if (value)
            *field = *value;
        else
            missing |= 1u << (key - 1);
    };
    take(ReadIntKey("Brightness"), &Brightness, kMissingBrightness);
    take(ReadIntKey("BrightnessVal"), &BrightnessVal, kMissingBrightnessVal);
    take(ReadIntKey("White"), &White, kMissingWhite);
    take(ReadIntKey("ColorTemp"), &ColorTemp, kMissingColorTemp);
    take(ReadDecimalKey("CIEX"), &CIEX, kMissingCIEX);
    take(ReadDecimalKey("CIEY"), &CIEY, kMissingCIEY);
    take(ReadIntKey("GAMMA"), &GAMMA, kMissingGAMMA);
    take(ReadIntKey("GAMMAType"), &GAMMAType, kMissingGAMMAType);
    return missing;
}

int CCalibrationTarget::Load(const std::string& newPath) {
    path = newPath;
    return Read();
}
