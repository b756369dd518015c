// The call table of the i1 Display instrument library: what the i1 kind of colorimeter calls, one function per
// library entry. Back ends implement it over a real or a simulated instrument.
//
//   entry | function
//   ------+-------------------
//     4   | Calibrate
//     5   | TriggerMeasurement
//     8   | GetMeasurement
//    11   | SetOption
//    12   | GetOption
//    14   | CheckConnection
#pragma once

#include <string>

namespace instruments {

class I1Sdk {
public:
    virtual ~I1Sdk() = default;
    // 0 = an instrument is connected.
    virtual int CheckConnection() = 0;
    virtual int SetOption(const char* key, const char* value) = 0;
    virtual int Calibrate() = 0;
    // 0 = a measurement was taken.
    virtual int TriggerMeasurement() = 0;
    // Copies the last measurement as x, y, Y into xyY; reserved is 0.
    virtual int GetMeasurement(float xyY[3], int reserved) = 0;
    // The option's value; "LastError" gives the text of the last failure.
    virtual std::string GetOption(const char* key) = 0;
};

} // namespace instruments
