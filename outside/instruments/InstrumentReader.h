// What every instrument back end needs from the light source behind it: whether an instrument of a kind is there,
// and one absolute reading of the patch in front of it.
#pragma once

#include <string>

namespace instruments {

enum class InstrumentKind { I1Display, Colormunki, Spyder3 };

struct InstrumentReading {
    enum class Status {
        Ok,             // X, Y, Z hold the reading (Y in cd/m2)
        Failed,         // no reading; error says why
        SensorPosition, // the instrument's sensor (the ColorMunki's rotary disk) is not in the measuring position
    };
    Status status = Status::Failed;
    double X = 0, Y = 0, Z = 0;
    std::string error;
};

class InstrumentReader {
public:
    virtual ~InstrumentReader() = default;
    // True when the reader can be used at all (its program or peer is configured and present).
    virtual bool IsUsable() const = 0;
    // True when an instrument of this kind is connected.
    virtual bool IsConnected(InstrumentKind kind) = 0;
    virtual InstrumentReading Read(InstrumentKind kind) = 0;
    // Sets the instrument's status light; false when the instrument has none that can be set from here.
    virtual bool SetIndicator(InstrumentKind, int /*mode*/, int /*period*/) { return false; }
};

} // namespace instruments
