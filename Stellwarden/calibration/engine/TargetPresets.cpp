/*
 * Turns trackbar positions into the texts of a calibration target. The table getters test the
 * index with InRange and answer one outside the table with a null pointer or an empty optional,
 * while the luminance text is computed and accepts any index. The pointers handed out refer to
 * string literals, so they stay valid for the whole run and must not be freed.
 */
#include "Stellwarden/calibration/engine/TargetPresets.h"

namespace {

struct ColorTempPreset {
    const char* name;
    const char* x;
    const char* y;
};

// The position is the index here, so reordering or inserting an entry changes what a given
// position means.
constexpr ColorTempPreset kColorTemps[kColorTempPresetCount] = {
    {"3000", "0.436", "0.402"},  {"3500", "0.405", "0.390"},  {"4000", "0.380", "0.375"},   {"4500", "0.361", "0.365"},
    {"D50", "0.3457", "0.3587"}, {"5000", "0.345", "0.353"},  {"5500", "0.333", "0.341"},   {"5600", "0.330", "0.339"},
    {"6000", "0.322", "0.333"},  {"D65", "0.3127", "0.3291"}, {"6500", "0.3127", "0.3291"}, {"7000", "0.306", "0.316"},
    {"7500", "0.301", "0.310"},  {"8000", "0.295", "0.305"},  {"8500", "0.291", "0.300"},   {"9000", "0.287", "0.295"},
    {"9300", "0.285", "0.293"},  {"9500", "0.284", "0.291"},  {"10000", "0.281", "0.288"},
};

constexpr const char* kGammas[kGammaPresetCount] = {"1.0", "1.1", "1.2", "1.3", "1.4", "1.5", "1.6",
                                                    "1.7", "1.8", "1.9", "2.0", "2.1", "2.2", "2.3",
                                                    "2.4", "2.5", "2.6", "2.7", "2.8"};

constexpr int kBaseLuminance = 80;
constexpr int kLuminanceStep = 10;

bool InRange(int index, int count) {
    return index >= 0 && index < count;
}

} // namespace

std::string GetTargetBrightnessText(int index) {
    // Widening the index first keeps the product from overflowing int; index 4 gives 80 + 40, the
    // text "120".
    return std::to_string(kBaseLuminance + kLuminanceStep * static_cast<long long>(index));
}

const char* GetColorTempName(int index) {
    return InRange(index, kColorTempPresetCount) ? kColorTemps[index].name : nullptr;
}

std::optional<std::pair<const char*, const char*>> GetColorTempChromaticity(int index) {
    if (!InRange(index, kColorTempPresetCount))
        return std::nullopt;
    return std::make_pair(kColorTemps[index].x, kColorTemps[index].y);
}

const char* GetGammaName(int index) {
    return InRange(index, kGammaPresetCount) ? kGammas[index] : nullptr;
}
