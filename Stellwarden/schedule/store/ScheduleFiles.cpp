/*
 * Defines the names, places and line formats of the schedule files. Opening and deleting build
 * their paths from the same folder function, so they agree on where a file lives. The formatting
 * functions write fields that the parsing functions read back, and a change to one side needs the
 * matching change to the other. Times have two text forms: the display form shows a string for a
 * disabled time, the file form leaves the field empty.
 */
#include "Stellwarden/schedule/store/ScheduleFiles.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/OpenForReading.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "platform/number_text.h"
#include "platform/paths.h"
#include "platform/shared_file.h"
#include "ui/strings.h"

#include <charconv>
#include <cstdio>

namespace {

std::string TwoDigits(int hour, int minute) {
    // Two int values of at most 11 characters each, the colon and the terminator need 24 bytes, so
    // even values out of range fit.
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
    return text;
}

} // namespace

std::string ScheduleFileName(int number) {
    return "Schedule" + std::to_string(number) + ".scf";
}

int ScheduleNumberOfName(std::string_view name) {
    // A temporary file counts under the name it was to be saved as, so leftovers of a save lead to
    // the number of their schedule.
    const std::string saved = platform::SavedNameOfTemporary(name);
    const std::string_view file = saved.empty() ? name : std::string_view(saved);
    constexpr std::string_view kPrefix = "Schedule";
    constexpr std::string_view kSuffix = ".scf";
    if (!file.starts_with(kPrefix) || !file.ends_with(kSuffix)) {
        return 0;
    }
    // The prefix has no dot, so prefix and suffix cannot overlap and the length never falls below
    // 0. "Schedule.scf" leaves no digits, which the number parser refuses.
    const std::string_view digits = file.substr(kPrefix.size(), file.size() - kPrefix.size() - kSuffix.size());
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Rebuilding the name accepts one spelling per number: "Schedule12.scf" gives 12, while
    // "Schedule012.scf" also parses as 12 but differs from the rebuilt name and gives 0. Text
    // behind the digits fails on the end position.
    if (error != std::errc() || end != digits.data() + digits.size() || number <= 0 ||
        ScheduleFileName(number) != file) {
        return 0;
    }
    return number;
}

std::string ScheduleFolderPath(const std::string& dataFolder) {
    return dataFolder.empty() ? std::string(kScheduleFolderName)
                              : platform::PathAppend(dataFolder, kScheduleFolderName);
}

bool OpenScheduleFile(const std::string& dataFolder, const char* fileName, CCsvFile* file, int mode) {
    const std::string folder = ScheduleFolderPath(dataFolder);
    // The folder is created for reading too, so a first load already leaves an empty folder
    // behind.
    platform::CreateDirectoryTree(folder);
    const std::string path = platform::PathAppend(folder, fileName);
    // Mode 1 reads; other values open the file for writing.
    return mode == 1 ? OpenDataFile(file, path) : file->Open(false, path.c_str());
}

bool DeleteScheduleFile(const std::string& dataFolder, int number, bool wait) {
    platform::AtomicFile file;
    // Without wait, a file in use elsewhere is given up at once instead of being tried again.
    return file.Delete(platform::PathAppend(ScheduleFolderPath(dataFolder), ScheduleFileName(number)),
                       wait ? platform::SharingRetry{} : platform::kNoSharingRetry);
}

void FormatScheduleTime(std::string* out, bool enabled, int hour, int minute) {
    *out = enabled ? TwoDigits(hour, minute) : ui::LoadResString(IDS_SCHEDULE_NO_TIME);
}

void FormatScheduleDate(std::string* out, int year, int month, int day) {
    // Three int values of up to 11 characters, two slashes and the terminator take at most 36
    // bytes.
    char text[48];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d", year, month, day);
    *out = text;
}

std::string FormatScheduleFileTime(bool enabled, int hour, int minute) {
    return enabled ? TwoDigits(hour, minute) : std::string();
}

bool IsBlankScheduleLine(const CCsvFile& file) {
    std::string line;
    file.GetLine(line);
    // This looks at the whole line and takes no field, so ReadEntryLine can still start at the
    // first one. An empty line counts as blank.
    return line.find_first_not_of(" \t\r\n\v\f") == std::string::npos;
}

bool ParseScheduleTime(std::string_view field, int* hour, int* minute) {
    // The result tells whether a colon was found, not whether the numbers form a time of day:
    // "07:30" gives 7 and 30.
    const std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) {
        *hour = 0;
        *minute = 0;
        return false;
    }
    *hour = platform::ParseLeadingInt(field.substr(0, colon));
    *minute = platform::ParseLeadingInt(field.substr(colon + 1));
    return true;
}

bool ParseScheduleDate(std::string_view field, int* year, int* month, int* day) {
    const std::size_t first = field.find('/');
    // In "1/2/3" the slashes are at 1 and 3, so the month is the one character from position 2.
    // With fewer than two slashes all three parts become 0.
    const std::size_t second = first == std::string_view::npos || first + 1 >= field.size()
                                   ? std::string_view::npos
                                   : field.find('/', first + 1);
    if (second == std::string_view::npos) {
        *year = *month = *day = 0;
        return false;
    }
    *year = platform::ParseLeadingInt(field.substr(0, first));
    *month = platform::ParseLeadingInt(field.substr(first + 1, second - first - 1));
    *day = platform::ParseLeadingInt(field.substr(second + 1));
    return true;
}

std::string FormatEveryLine(const ST_SCHEDULE_EVERY& entry) {
    // A weekly entry on at 7:30, without an off time, with input 5 on Monday to Friday becomes
    // "0,07:30,,5,62", where 62 is the sum of bits 1 to 5. The leading 0 sends it back to the
    // weekly list on loading.
    return "0," + FormatScheduleFileTime(entry.onEnabled == 1, entry.onHour, entry.onMinute) + "," +
           FormatScheduleFileTime(entry.offEnabled == 1, entry.offHour, entry.offMinute) + "," +
           std::to_string(entry.input) + "," + std::to_string(entry.weekdays);
}

std::string FormatEspecialLine(const ST_SCHEDULE_ESPECIAL& entry) {
    std::string from;
    std::string to;
    FormatScheduleDate(&from, entry.fromYear, entry.fromMonth, entry.fromDay);
    FormatScheduleDate(&to, entry.toYear, entry.toMonth, entry.toDay);
    // The leading 1 marks a selected-days entry, and two dates stand where a weekly line has its
    // weekdays.
    return "1," + FormatScheduleFileTime(entry.onEnabled == 1, entry.onHour, entry.onMinute) + "," +
           FormatScheduleFileTime(entry.offEnabled == 1, entry.offHour, entry.offMinute) + "," +
           std::to_string(entry.input) + "," + from + "," + to;
}
