// The queries that open both calibration reads: model name and serial (each reply held whole), usage time and
// backlight value.
#pragma once

#include "Stellwarden/calibration/engine/CalibrationCommands.h"

#include <array>
#include <vector>

class CCalibrationData;

class CalibrationIdentityReplies {
public:
    // "INF1????", "SRNO????", "UTIM????" and "BCLB????", answered into this object.
    std::vector<ST_MONITOR_COMMAND> Records();
    // False when the model name or serial may have been cut.
    bool Whole() const;
    // ModelName, Serial, UsageTime and Bright of the record.
    void StoreIn(CCalibrationData& data) const;

private:
    std::array<char, kCalibrationReplySize> model{};
    std::array<char, kCalibrationReplySize> serial{};
    int usage = 0;
    int bright = 0;
};
