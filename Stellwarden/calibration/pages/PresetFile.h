// The per-monitor preset file of calibration mode: what "Calibration Mode" ON read from the monitor before it
// switched its power, auto-adjust and schedule features off, and whether the display's own pattern is on. The
// file's existence is the mode; it carries the read-only attribute, cleared only around each change.
#pragma once

#include <array>
#include <string>
#include <string_view>

// A value that was not read: held in memory, never written, and the default of every numeric key.
inline constexpr int kPresetNotRead = 99;
inline constexpr int kPresetScheduleCount = 8;
// The longest schedule entry a monitor keeps.
inline constexpr std::size_t kScheduleEntryMaxLength = 10;

// What "Calibration Mode" ON read from one monitor.
struct ST_MONITOR_PRESET {
    int power = kPresetNotRead;
    int input = kPresetNotRead;
    int powerMgmt = kPresetNotRead;
    int bomd = kPresetNotRead;
    int atbf = kPresetNotRead;
    int aadj = kPresetNotRead;
    int ainc = kPresetNotRead;
    std::array<std::string, kPresetScheduleCount> schedules; // empty when not read
    int ofld = kPresetNotRead;
    int pwod = kPresetNotRead;
    int dpot = kPresetNotRead;
    int pmav = kPresetNotRead;
};

// A schedule entry as a monitor replies it and as it is sent back in "SCnn<entry>": "0" (off) or "1" (on)
// followed by at most nine letters, digits or ",.:/-" - nothing that would turn the set into a query or a
// set to every monitor, or that the INI file would change on reading.
bool IsValidScheduleReply(std::string_view entry);

// Creates the file of a monitor that has none: [CalibrationSection] then the read values of
// [MonitorPresetSection], then sets it read-only. False, and no file left, when it could not be written.
bool CreatePresetFile(const std::string& path, const std::string& modelName, const std::string& serial,
                      const std::string& date, const ST_MONITOR_PRESET& preset);
// The stored values; kPresetNotRead and empty texts for what the file lacks. Schedule entries that fail
// IsValidScheduleReply come back empty (with a log line).
ST_MONITOR_PRESET ReadPresetFile(const std::string& path);

// The file, its folders and its name reached by the rule of the program's own folders (platform::OwnFolder): a
// symbolic link planted at a folder of its path or at its name is no preset file, and nothing is changed or
// deleted where it leads.
bool PresetFileExists(const std::string& path);
// Clears the read-only attribute and deletes the file; true when it is gone.
bool DeletePresetFile(const std::string& path);

// Whether an input read from [PatternDisp] "INPS" is one to go back to: stored, not the pattern input 2 itself,
// and a setting value.
bool IsInputToReturnTo(int input);

// [PatternDisp] "On" reads 1.
bool IsPresetPatternOn(const std::string& path);
// [PatternDisp] "INPS", kPresetNotRead when absent.
int ReadPresetPatternInput(const std::string& path);
// [PatternDisp] "On" = 1, and "INPS" = input when input is not kPresetNotRead and no "INPS" is stored yet.
bool MarkPresetPatternOn(const std::string& path, int input);
// Removes [PatternDisp] "INPS" and "On"; false when the file could not be changed.
bool ClearPresetPattern(const std::string& path);
