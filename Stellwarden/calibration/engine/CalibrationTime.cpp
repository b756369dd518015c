/*
 * Converts between a count of seconds and local time text, with 0 standing for no time in both
 * directions. CalibrationTimeNow and ParseCalibrationTime share MakeLocalTime;
 * FormatCalibrationTime goes the other way.
 */
#include "Stellwarden/calibration/engine/CalibrationTime.h"

#include "platform/clock.h"

#include <cstdio>
#include <ctime>

namespace {

std::int64_t MakeLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm fields{};
    // std::tm counts years from 1900 and months from 0: 2024/03 becomes 124 and 2.
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies.
    fields.tm_isdst = -1;
    // Fields out of range are carried over, not refused: 2023/02/30 becomes 2 March.
    const std::time_t time = std::mktime(&fields);
    return time == static_cast<std::time_t>(-1) ? 0 : static_cast<std::int64_t>(time);
}

} // namespace

std::int64_t CalibrationTimeNow() {
    const platform::LocalTime now = platform::GetLocalTime();
    return MakeLocalTime(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

std::string FormatCalibrationTime(std::int64_t time) {
    if (time == 0) {
        return std::string();
    }
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    if (::localtime_r(&value, &fields) == nullptr) {
        return std::string();
    }
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &fields);
    return std::string(text, length);
}

std::int64_t ParseCalibrationTime(const std::string& text) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    // Text after the seconds is ignored.
    if (std::sscanf(text.c_str(), "%4d/%2d/%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second) != 6) {
        return 0;
    }
    return MakeLocalTime(year, month, day, hour, minute, second);
}
