#include "Stellwarden/calibration/engine/CalibrationFileNames.h"

#include <cstring>

namespace {

// Characters that no Windows file name may hold; a text with one of them is left out of the name entirely.
constexpr std::string_view kForbiddenNameCharacters = "\\/:*?\"<>|";

// Path separators, wildcards and control characters become "_", and so does every dot of a run of two or more.
std::string MakeFileNameSafe(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || (u != 0 && std::strchr("/\\*?[]", u) != nullptr)) {
            c = '_';
        }
    }
    for (std::size_t i = 0; i < safe.size();) {
        std::size_t end = i;
        while (end < safe.size() && safe[end] == '.') {
            ++end;
        }
        if (end - i >= 2) {
            safe.replace(i, end - i, end - i, '_');
        }
        i = end == i ? i + 1 : end;
    }
    return safe;
}

} // namespace

std::string CalibrationNamePart(std::string_view text) {
    if (text.find_first_of(kForbiddenNameCharacters) != std::string_view::npos) {
        return std::string();
    }
    return MakeFileNameSafe(text);
}

std::string CalibrationFileStem(std::string_view model, std::string_view serial) {
    return CalibrationNamePart(model) + "_" + CalibrationNamePart(serial);
}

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
