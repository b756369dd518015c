// Reads real instruments through the spotread program of the instrument tools: the instrument list of its usage
// text (taken once per start of this program) tells which instruments are connected; one spotread process per
// instrument session, started at the first reading and kept, gives every reading (X, Y, Z in cd/m2) of the
// session, and is started again only when it has ended. A reading that waits gives way to the run's cancel request
// (ScopedReadingCancel): the session is ended at once.
#pragma once

#include "outside/instruments/InstrumentReader.h"
#include "platform/child_process.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace instruments {

class SpotreadReader : public InstrumentReader {
public:
    static constexpr const char* kDefaultProgram = "/usr/bin/spotread";
    static constexpr std::uint32_t kListTimeoutMs = 5000;
    // The first reading of a session includes the instrument's start (and its own calibration).
    static constexpr std::uint32_t kSessionStartTimeoutMs = 60000;
    // A later reading of the session is one measurement: seconds, a dark patch the longest.
    static constexpr std::uint32_t kReadTimeoutMs = 20000;

    // program must be an absolute path; any other path makes the reader unusable. listTimeoutMs bounds the
    // instrument list when this reader is the first to ask for it; sessionStartTimeoutMs the first reading of a
    // session, readTimeoutMs each later one.
    explicit SpotreadReader(std::string program = kDefaultProgram, std::uint32_t listTimeoutMs = kListTimeoutMs,
                            std::uint32_t readTimeoutMs = kReadTimeoutMs,
                            std::uint32_t sessionStartTimeoutMs = kSessionStartTimeoutMs);
    ~SpotreadReader() override;

    bool IsUsable() const override;
    bool IsConnected(InstrumentKind kind) override;
    InstrumentReading Read(InstrumentKind kind) override;
    // False when spotread did not list its instruments in time (waits for the list).
    bool ToolAnswered() override;

    // The instrument names listed in spotread's usage text, by list number (index 0 = number 1).
    static std::vector<std::string> ParseInstrumentList(std::string_view usage);
    // True when a listed instrument name is an instrument of the kind.
    static bool NameMatchesKind(std::string_view name, InstrumentKind kind);
    // The reading of spotread's output: its "Result is XYZ:" line, or why there is none.
    static InstrumentReading ParseReading(std::string_view output);

private:
    // The list number of the first connected instrument of the kind, 0 when none (error says why).
    int FindPort(InstrumentKind kind, std::string* error);
    // Starts the session of the kind's instrument unless it runs; false with reading.error set when it cannot.
    bool EnsureSession(InstrumentKind kind, InstrumentReading& reading);
    void EndSession();

    std::string program_;
    std::uint32_t listTimeoutMs_;
    std::uint32_t readTimeoutMs_;
    std::uint32_t sessionStartTimeoutMs_;
    std::mutex mutex_; // one reading at a time
    platform::ChildProcess session_;
    int sessionKind_ = -1;
    // True when the session's prompt for the next reading has been read.
    bool prompted_ = false;
    // True once the session has answered a reading: the instrument has started.
    bool started_ = false;
};

} // namespace instruments
