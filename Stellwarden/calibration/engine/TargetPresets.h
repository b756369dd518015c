// The preset tables a calibration target's trackbar positions translate through: luminance steps, colour
// temperatures with their CIE chromaticity, gamma values.
#pragma once

#include <optional>
#include <string>
#include <utility>

inline constexpr int kColorTempPresetCount = 19;
inline constexpr int kGammaPresetCount = 19;

// "%d" of 80 + 10 x index (cd/m2), returned by value so that every thread has its own text.
std::string GetTargetBrightnessText(int index);
// The preset's name ("3000" ... "D65", "6500" ... "10000"); nullptr outside 0-18.
const char* GetColorTempName(int index);
// The preset's chromaticity texts (x, y); none outside 0-18.
std::optional<std::pair<const char*, const char*>> GetColorTempChromaticity(int index);
// "1.0" ... "2.8" (1.0 + 0.1 x index); nullptr outside 0-18.
const char* GetGammaName(int index);
