// The save time of calibration data: seconds since 1970, written and read as local time "YYYY/MM/DD hh:mm:ss".
#pragma once

#include <cstdint>
#include <string>

// Now, from the program's clock.
std::int64_t CalibrationTimeNow();
// "%Y/%m/%d %H:%M:%S" in local time; empty for 0.
std::string FormatCalibrationTime(std::int64_t time);
// The time of a text read as "%4d/%2d/%2d %2d:%2d:%2d" in local time; 0 when the six fields are not there or do
// not make a time.
std::int64_t ParseCalibrationTime(const std::string& text);
