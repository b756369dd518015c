// The call table of the ColorMunki instrument library: what the ColorMunki kind of colorimeter calls, one function
// per library entry. Back ends implement it over a real or a simulated instrument.
//
//   entry | function
//   ------+-------------------
//     1   | Calibrate
//     5   | GetOption
//     6   | GetDeviceState
//     8   | GetMeasurement
//     9   | CheckConnection
//    11   | SetOption
//    14   | TriggerMeasurement
#pragma once

#include <string>

namespace instruments {

class ColormunkiSdk {
public:
    // Device state: the rotary disk is in the measuring position and the instrument can measure emission.
    static constexpr int kReadyForEmission = 2000;
    // Device state: the rotary disk is turned away from the measuring position.
    static constexpr int kDiskMisplaced = 1000;

    virtual ~ColormunkiSdk() = default;
    // 0 = connected.
    virtual int CheckConnection() = 0;
    // 0 = accepted.
    virtual int SetOption(const char* key, const char* value) = 0;
    // 0 = success.
    virtual int Calibrate() = 0;
    virtual int GetDeviceState() = 0;
    // 0 = a measurement was taken.
    virtual int TriggerMeasurement() = 0;
    // Copies the last measurement as x, y, Y into xyY; reserved is 0.
    virtual int GetMeasurement(float xyY[3], int reserved) = 0;
    // The option's value; "LastError" gives the text of the last failure.
    virtual std::string GetOption(const char* key) = 0;
};

} // namespace instruments
