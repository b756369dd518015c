// What every instrument back end needs from the light source behind it: whether an instrument of a kind is there,
// and one absolute reading of the patch in front of it.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdio>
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

// The reading as the instruments' callers may use it: a reading with a component that is not a finite number, or
// whose X + Y + Z is not above 0 (no light, or negative light), has no chromaticity and is a failed reading.
inline InstrumentReading CheckedReading(InstrumentReading reading) {
    if (reading.status != InstrumentReading::Status::Ok)
        return reading;
    const bool finite = std::isfinite(reading.X) && std::isfinite(reading.Y) && std::isfinite(reading.Z);
    if (finite && reading.X + reading.Y + reading.Z > 0)
        return reading;
    char text[96];
    std::snprintf(text, sizeof text, "invalid reading XYZ %g %g %g", reading.X, reading.Y, reading.Z);
    reading.status = InstrumentReading::Status::Failed;
    reading.error = text;
    return reading;
}

// A reading that waits for its instrument gives way to the cancel request of the run that takes it: the run sets
// its request (non-zero = stop) for the thread it reads on, for as long as the object lives, and the readers look
// at it while they wait. A reading given up for it fails with the error kReadingCancelled. An initialisation that
// is abandoned uses the same request for its connection check and status light.
class ScopedReadingCancel {
public:
    explicit ScopedReadingCancel(const std::atomic<int>* request);
    ~ScopedReadingCancel();
    ScopedReadingCancel(const ScopedReadingCancel&) = delete;
    ScopedReadingCancel& operator=(const ScopedReadingCancel&) = delete;

private:
    const std::atomic<int>* previous_;
};

// True when the run reading on this thread has asked to stop.
bool ReadingCancelRequested();

inline constexpr const char* kReadingCancelled = "reading cancelled";

class InstrumentReader {
public:
    virtual ~InstrumentReader() = default;
    // True when the reader can be used at all (its program or peer is configured and present).
    virtual bool IsUsable() const = 0;
    // True when an instrument of this kind is connected.
    virtual bool IsConnected(InstrumentKind kind) = 0;
    virtual InstrumentReading Read(InstrumentKind kind) = 0;
    // False when the tool behind the reader did not answer when asked which instruments are connected.
    virtual bool ToolAnswered() { return true; }
    // Sets the instrument's status light; false when the instrument has none that can be set from here.
    virtual bool SetIndicator(InstrumentKind, int /*mode*/, int /*period*/) { return false; }
};

} // namespace instruments
