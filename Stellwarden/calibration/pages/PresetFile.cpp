#include "Stellwarden/calibration/pages/PresetFile.h"

#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"
#include "platform/own_folder.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QtGlobal>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

constexpr char kCalibrationSection[] = "CalibrationSection";
constexpr char kPresetSection[] = "MonitorPresetSection";
constexpr char kPatternSection[] = "PatternDisp";
constexpr char kPatternOnKey[] = "On";
constexpr char kInputKey[] = "INPS";
// What "%04d" writes in four places.
constexpr int kLargestSettingValue = 9999;
// The record type of a preset file.
constexpr char kPresetType[] = "5";

using Entries = std::vector<std::pair<std::string, std::string>>;

std::string ScheduleKey(int number) {
    char key[8];
    std::snprintf(key, sizeof key, "SC%02d", number);
    return key;
}

bool IsScheduleCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ',' || c == '.' ||
           c == ':' || c == '/' || c == '-';
}

void AddNumber(Entries& entries, const char* key, int value) {
    if (value != kPresetNotRead)
        entries.emplace_back(key, std::to_string(value));
}

Entries PresetEntries(const ST_MONITOR_PRESET& preset) {
    Entries entries;
    AddNumber(entries, "POWR", preset.power);
    AddNumber(entries, "INPS", preset.input);
    AddNumber(entries, "PMNG", preset.powerMgmt);
    AddNumber(entries, "BOMD", preset.bomd);
    AddNumber(entries, "ATBF", preset.atbf);
    AddNumber(entries, "AADJ", preset.aadj);
    AddNumber(entries, "AINC", preset.ainc);
    for (int i = 0; i < kPresetScheduleCount; ++i) {
        if (!preset.schedules[i].empty())
            entries.emplace_back(ScheduleKey(i + 1), preset.schedules[i]);
    }
    AddNumber(entries, "OFLD", preset.ofld);
    AddNumber(entries, "PWOD", preset.pwod);
    AddNumber(entries, "DPOT", preset.dpot);
    AddNumber(entries, "PMAV", preset.pmav);
    return entries;
}

// A stored number as its "%04d" setting carries it; anything else counts as not read, with a log line, so that a
// damaged file never sends a setting the monitor refuses.
int ReadNumber(const char* section, const char* key, const std::string& path) {
    const int value = platform::ReadProfileInt(section, key, kPresetNotRead, path);
    if (value == kPresetNotRead || (value >= 0 && value <= kLargestSettingValue))
        return value;
    qWarning("Preset file %s: [%s] %s=%d is no setting value; it is not sent", path.c_str(), section, key, value);
    return kPresetNotRead;
}

// Deletes the file at path (a link there itself, never what it leads to) in its folder reached by the rule of the
// program's own folders, so that a link planted at a folder of the path never has a file elsewhere deleted. True
// when it is gone.
bool RemovePresetFile(const std::string& path) {
    platform::OwnFolder folder;
    std::string name;
    return folder.OpenFolderOf(path, &name) && folder.Remove(name);
}

// Runs change on the file with its read-only attribute cleared, and sets the attribute again afterwards.
bool ChangePresetFile(const std::string& path, const std::function<bool()>& change) {
    if (!PresetFileExists(path))
        return false;
    platform::SetReadOnly(path, false);
    const bool changed = change();
    platform::SetReadOnly(path, true);
    if (!changed)
        qWarning("Cannot change the preset file %s", path.c_str());
    return changed;
}

} // namespace

bool IsValidScheduleReply(std::string_view entry) {
    if (entry.empty() || entry.size() > kScheduleEntryMaxLength || (entry[0] != '0' && entry[0] != '1'))
        return false;
    for (const char c : entry.substr(1)) {
        if (!IsScheduleCharacter(c))
            return false;
    }
    return true;
}

bool CreatePresetFile(const std::string& path, const std::string& modelName, const std::string& serial,
                      const std::string& date, const ST_MONITOR_PRESET& preset) {
    const Entries identity{{"ModelName", modelName}, {"Serial", serial}, {"Type", kPresetType}, {"Date", date}};
    const Entries values = PresetEntries(preset);
    bool written = platform::WriteProfileStrings(kCalibrationSection, identity, path);
    if (written && !values.empty())
        written = platform::WriteProfileStrings(kPresetSection, values, path);
    if (!written) {
        qWarning("Cannot write the preset file %s", path.c_str());
        // Half a file would claim a mode whose values cannot be given back.
        RemovePresetFile(path);
        return false;
    }
    platform::SetReadOnly(path, true);
    return true;
}

ST_MONITOR_PRESET ReadPresetFile(const std::string& path) {
    ST_MONITOR_PRESET preset;
    preset.power = ReadNumber(kPresetSection, "POWR", path);
    preset.input = ReadNumber(kPresetSection, "INPS", path);
    preset.powerMgmt = ReadNumber(kPresetSection, "PMNG", path);
    preset.bomd = ReadNumber(kPresetSection, "BOMD", path);
    preset.atbf = ReadNumber(kPresetSection, "ATBF", path);
    preset.aadj = ReadNumber(kPresetSection, "AADJ", path);
    preset.ainc = ReadNumber(kPresetSection, "AINC", path);
    for (int i = 0; i < kPresetScheduleCount; ++i) {
        const std::string key = ScheduleKey(i + 1);
        std::string entry = platform::ReadProfileString(kPresetSection, key, "", path);
        if (!entry.empty() && !IsValidScheduleReply(entry)) {
            qWarning("Preset file %s: %s holds no schedule entry; it is not sent back", path.c_str(), key.c_str());
            entry.clear();
        }
        preset.schedules[i] = std::move(entry);
    }
    preset.ofld = ReadNumber(kPresetSection, "OFLD", path);
    preset.pwod = ReadNumber(kPresetSection, "PWOD", path);
    preset.dpot = ReadNumber(kPresetSection, "DPOT", path);
    preset.pmav = ReadNumber(kPresetSection, "PMAV", path);
    return preset;
}

bool PresetFileExists(const std::string& path) {
    platform::OwnFolder folder;
    std::string name;
    return folder.OpenFolderOf(path, &name) && folder.EntryType(name) == S_IFREG;
}

bool DeletePresetFile(const std::string& path) {
    platform::SetReadOnly(path, false);
    if (RemovePresetFile(path))
        return true;
    qWarning("Cannot delete the preset file %s", path.c_str());
    platform::SetReadOnly(path, true);
    return false;
}

bool IsInputToReturnTo(int input) {
    return input != kPresetNotRead && input != kDisplayPatternInput && input >= 0 && input <= kLargestSettingValue;
}

bool IsPresetPatternOn(const std::string& path) {
    return platform::ReadProfileInt(kPatternSection, kPatternOnKey, 0, path) == 1;
}

int ReadPresetPatternInput(const std::string& path) {
    return ReadNumber(kPatternSection, kInputKey, path);
}

bool MarkPresetPatternOn(const std::string& path, int input) {
    return ChangePresetFile(path, [&] {
        Entries entries{{kPatternOnKey, "1"}};
        // The first ON keeps the input to return to; a second ON finds the pattern input itself.
        if (input != kPresetNotRead && ReadPresetPatternInput(path) == kPresetNotRead)
            entries.emplace_back(kInputKey, std::to_string(input));
        return platform::WriteProfileStrings(kPatternSection, entries, path);
    });
}

bool ClearPresetPattern(const std::string& path) {
    // The input goes first and the mark last, so that a file cleared half-way still counts the pattern as on and
    // never keeps an input that a later ON would take for the one to return to.
    return ChangePresetFile(path, [&] {
        return platform::DeleteProfileKey(kPatternSection, kInputKey, path) &&
               platform::DeleteProfileKey(kPatternSection, kPatternOnKey, path);
    });
}
