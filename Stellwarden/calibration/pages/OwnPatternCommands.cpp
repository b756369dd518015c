/*
 * Turns a pattern code into the command text for a model, or into no command, and sends nothing
 * itself.
 */
#include "Stellwarden/calibration/pages/OwnPatternCommands.h"

#include "Stellwarden/operation/tabs/ValueText.h"

namespace {

constexpr char kWhiteBalanceEnd[] = "WBED0000";

} // namespace

bool HasColourPatterns(const CModelCode& model) {
    return model.IsCommandSupported("PATC", nullptr);
}

std::optional<std::string> OwnPatternCommand(const CModelCode& model, int patternCode) {
    if (HasColourPatterns(model))
        return FormatInt("PATC%06d", patternCode);
    // Tested before the split: 999999 would pass as a grey of level 99.
    if (patternCode == kPatternOffCode)
        return std::string(kWhiteBalanceEnd);
    const int red = patternCode / 10000;
    const int green = patternCode / 100 % 100;
    const int blue = patternCode % 100;
    // 101010 splits into 10, 10, 10 and gives PATW0010; 100000 is refused.
    if (red != green || green != blue)
        return std::nullopt;
    return FormatInt("PATW%04d", red);
}
