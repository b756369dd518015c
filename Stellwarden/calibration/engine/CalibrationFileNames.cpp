/*
 * Builds calibration file names from model, serial, type and generation; an empty name tells the
 * caller that the type or generation has none.
 */
#include "Stellwarden/calibration/engine/CalibrationFileNames.h"

#include "Stellwarden/registry/MonitorSearchText.h"

namespace {

// Characters that no Windows file name may hold; a text with one of them is left out of the name entirely.
constexpr std::string_view kForbiddenNameCharacters = "\\/:*?\"<>|";

} // namespace

std::string CalibrationNamePart(std::string_view text) {
    if (text.find_first_of(kForbiddenNameCharacters) != std::string_view::npos) {
        return std::string();
    }
    return MakeFileNameSafe(text);
}

// The underscore stays even when a part was dropped: model "M1" with serial "7/7" gives "M1_".
std::string CalibrationFileStem(std::string_view model, std::string_view serial) {
    return CalibrationNamePart(model) + "_" + CalibrationNamePart(serial);
}

// Written and manual gamma data share the letter W and so one history: saving either moves the
// other's files up.
char CalibrationHistoryLetter(int type) {
    switch (type) {
    case kCalibrationTypeCalibration:
        return 'C';
    case kCalibrationTypeMeasurement:
        return 'M';
    case kCalibrationTypeWritten:
    case kCalibrationTypeManualGamma:
        return 'W';
    default:
        return '\0';
    }
}

// Model "M1", serial "77" and generation 2 of a calibration give "M1_77_C2.ini"; current data
// gives "M1_77_.ini" whatever the generation.
std::string CalibrationDataFileName(int type, std::string_view model, std::string_view serial, int generation) {
    const std::string stem = CalibrationFileStem(model, serial);
    if (type == kCalibrationTypeCurrent) {
        return stem + "_.ini";
    }
    const char letter = CalibrationHistoryLetter(type);
    if (letter == '\0' || generation < 1 || generation > kCalibrationGenerations) {
        return std::string();
    }
    return stem + "_" + letter + std::to_string(generation) + ".ini";
}
