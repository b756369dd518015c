/*
 * Builds file names from a monitor's model name and serial number, and tells state files from data
 * files by their endings. The stem joins the two escaped texts, and type and generation add the
 * ending. The list of all names calls the function that makes a single one, so the two cannot
 * drift apart. Nothing here touches the disk.
 */
#include "Stellwarden/registry/CalibrationFileNames.h"

#include "Stellwarden/registry/MonitorSearchText.h"
#include "ui/strings.h"

#include <strings.h>

namespace {

// Characters that no Windows file name may hold; a text with one of them is left out of the name entirely.
constexpr std::string_view kForbiddenNameCharacters = "\\/:*?\"<>|";
// What a stem part writes "%XX": besides those, the wildcard brackets and the escape character itself.
constexpr std::string_view kEscapedStemCharacters = "\\/:*?\"<>|[]%";
constexpr char kStemSeparator = '_';
constexpr int kIdsPresetName = 366; // "Preset.ini"

// Looks at the neighbours too, since a dot is escaped only beside another dot: "1.2" stays, while
// both dots of "1..2" are escaped. The unsigned value matters, because a UTF-8 byte such as 0xC3
// could be negative as a plain char and pass for a control character.
bool IsEscapedStemByte(std::string_view text, std::size_t at, bool isModel) {
    const unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == 0x7F || kEscapedStemCharacters.find(static_cast<char>(c)) != std::string_view::npos)
        return true;
    if (isModel && c == kStemSeparator)
        return true;
    // A dot beside another dot: ".." must never stand in a name.
    return c == '.' && ((at > 0 && text[at - 1] == '.') || (at + 1 < text.size() && text[at + 1] == '.'));
}

// One part of a stem; plain texts come back unchanged.
std::string StemPart(std::string_view text, bool isModel) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string part;
    part.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsEscapedStemByte(text, i, isModel)) {
            part.push_back(text[i]);
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        part.push_back('%');
        // High half first, then the low half: the underscore is 0x5F and gives "%5F".
        part.push_back(kHex[c >> 4]);
        part.push_back(kHex[c & 0x0F]);
    }
    return part;
}

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() &&
           ::strncasecmp(name.data() + name.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

} // namespace

std::string CalibrationNamePart(std::string_view text) {
    if (text.find_first_of(kForbiddenNameCharacters) != std::string_view::npos) {
        return std::string();
    }
    return MakeFileNameSafe(text);
}

std::string CalibrationFileStem(std::string_view model, std::string_view serial) {
    // Only the serial keeps its underscores, so the first one in a stem ends the model: "A_B" with
    // "C" gives "A%5FB_C", while "A" with "B_C" gives "A_B_C".
    return StemPart(model, true) + kStemSeparator + StemPart(serial, false);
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

std::vector<std::string> CalibrationDataFileNames(std::string_view model, std::string_view serial) {
    std::vector<std::string> names{CalibrationDataFileName(kCalibrationTypeCurrent, model, serial)};
    // Type 4 is left out because it shares the "W" files with type 3 and would name them twice.
    // The result is ten names: the current file and three generations of three histories.
    for (const int type : {kCalibrationTypeCalibration, kCalibrationTypeMeasurement, kCalibrationTypeWritten}) {
        for (int generation = 1; generation <= kCalibrationGenerations; ++generation)
            names.push_back(CalibrationDataFileName(type, model, serial, generation));
    }
    return names;
}

std::string CalibrationPresetSuffix() {
    return std::string(1, kStemSeparator) + ui::LoadResString(kIdsPresetName);
}

bool IsMonitorStateFileName(std::string_view name) {
    return EndsWithNoCase(name, CalibrationPresetSuffix()) || EndsWithNoCase(name, kRunRecordSuffix) ||
           EndsWithNoCase(name, kRunCalibrationSuffix);
}
