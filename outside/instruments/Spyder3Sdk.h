// The call table of the Spyder3 instrument library: the four entries the Spyder3 kind of colorimeter calls.
// Back ends implement it over a real or a simulated instrument.
#pragma once

#include <cstdint>

namespace instruments {

class Spyder3Sdk {
public:
    virtual ~Spyder3Sdk() = default;
    // True when the library and its four entries are there (the library "loaded").
    virtual bool IsLoaded() const = 0;
    // S3_Startup: 1 = success. workArea is the caller's 12-byte area.
    virtual int Startup(unsigned char workArea[12]) = 0;
    // S3_Shutdown.
    virtual int Shutdown() = 0;
    // S3_SetLED: 1 = success.
    virtual int SetLED(int mode, int period) = 0;
    // S3_GetXYZ: 1 = success, with X, Y, Z in thousandths (Y in thousandths of cd/m2).
    virtual int GetXYZ(std::uint16_t setting, int* X, int* Y, int* Z) = 0;
};

} // namespace instruments
