// Reads the simulated instrument of the monitor simulator: one request line per connection to its colorimeter
// port on a loopback address. It answers as an instrument of any kind. A reading, a connection check or a status
// light setting that waits gives way to the cancel request of the thread that asks (ScopedReadingCancel).
#pragma once

#include "outside/instruments/InstrumentReader.h"

#include <cstdint>
#include <string>

namespace instruments {

class SimulatedReader : public InstrumentReader {
public:
    static constexpr int kTimeoutMs = 2000;

    // address must be a loopback address (127.0.0.0/8); any other makes the reader unusable.
    SimulatedReader(std::uint32_t address, std::uint16_t port, int timeoutMs = kTimeoutMs);

    bool IsUsable() const override;
    bool IsConnected(InstrumentKind kind) override;
    InstrumentReading Read(InstrumentKind kind) override;
    // Tells the simulated instrument the status light's mode; true when it took it.
    bool SetIndicator(InstrumentKind kind, int mode, int period) override;

private:
    // Sends one request line and returns the reply line without its line end; empty with error set on failure.
    // A cancellable exchange stops waiting for its reply when the run asks to stop.
    std::string Exchange(const std::string& request, std::string* error, bool cancellable = false);

    std::uint32_t address_;
    std::uint16_t port_;
    int timeoutMs_;
};

} // namespace instruments
