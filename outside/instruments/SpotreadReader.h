// Reads real instruments through the spotread program of the instrument tools: the instrument list of its usage
// text tells which instruments are connected, one emissive reading per run gives X, Y, Z in cd/m2.
#pragma once

#include "outside/instruments/InstrumentReader.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace instruments {

class SpotreadReader : public InstrumentReader {
public:
    static constexpr const char* kDefaultProgram = "/usr/bin/spotread";
    static constexpr std::uint32_t kListTimeoutMs = 20000;
    static constexpr std::uint32_t kReadTimeoutMs = 60000;

    // program must be an absolute path; any other path makes the reader unusable.
    explicit SpotreadReader(std::string program = kDefaultProgram, std::uint32_t listTimeoutMs = kListTimeoutMs,
                            std::uint32_t readTimeoutMs = kReadTimeoutMs);

    bool IsUsable() const override;
    bool IsConnected(InstrumentKind kind) override;
    InstrumentReading Read(InstrumentKind kind) override;

    // The instrument names listed in spotread's usage text, by list number (index 0 = number 1).
    static std::vector<std::string> ParseInstrumentList(std::string_view usage);
    // True when a listed instrument name is an instrument of the kind.
    static bool NameMatchesKind(std::string_view name, InstrumentKind kind);
    // The reading of spotread's output: its "Result is XYZ:" line, or why there is none.
    static InstrumentReading ParseReading(std::string_view output);

private:
    // The list number of the first connected instrument of the kind, 0 when none (or the list failed). Asks
    // spotread for its list and remembers the answer for the kind's readings.
    int FindPort(InstrumentKind kind, std::string* error);
    // The remembered list number, else FindPort.
    int KnownPort(InstrumentKind kind, std::string* error);

    std::string program_;
    std::uint32_t listTimeoutMs_;
    std::uint32_t readTimeoutMs_;
    // List numbers found per kind (0: not known); a failed reading forgets it, as the list may have changed.
    int ports_[3] = {0, 0, 0};
};

} // namespace instruments
