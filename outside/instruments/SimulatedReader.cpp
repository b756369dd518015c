/*
 * Asks a simulated instrument for readings over TCP with the text commands PING, READ and LED.
 * Each command goes through Exchange, which connects with a socket of its own, sends one line and
 * waits for one line back. No state is carried from one call to the next, so the public methods
 * differ only in the command they send and how they judge the reply. A failed exchange comes back
 * as an empty string with the error text filled in.
 */
#include "outside/instruments/SimulatedReader.h"

#include "platform/socket.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string_view>

namespace instruments {
namespace {

constexpr std::uint32_t kLoopbackNet = 0x7F000000u;
constexpr std::uint32_t kLoopbackMask = 0xFF000000u;
constexpr std::size_t kMaxReply = 512;
// How often a cancellable exchange looks at the run's cancel request while it waits.
constexpr int kCancelCheckMs = 50;

// Reads exactly count numbers separated by spaces; trailing spaces are accepted, other text is
// not. With count 3, "1 2.5 3 " passes, while "1 2" and "1 2 3 4" fail. On failure out may be
// partly filled.
bool ParseNumbers(std::string_view text, double* out, int count) {
    for (int i = 0; i < count; ++i) {
        while (!text.empty() && text.front() == ' ')
            text.remove_prefix(1);
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out[i]);
        if (ec != std::errc())
            return false;
        text.remove_prefix(static_cast<std::size_t>(ptr - text.data()));
    }
    return text.find_first_not_of(' ') == std::string_view::npos;
}

} // namespace

SimulatedReader::SimulatedReader(std::uint32_t address, std::uint16_t port, int timeoutMs)
    : address_(address), port_(port), timeoutMs_(timeoutMs) {}

bool SimulatedReader::IsUsable() const {
    return (address_ & kLoopbackMask) == kLoopbackNet && port_ != 0;
}

std::string SimulatedReader::Exchange(const std::string& request, std::string* error, bool cancellable) {
    if (!IsUsable()) {
        *error = "the simulated instrument must be on a loopback address";
        return {};
    }
    platform::TcpSocket socket;
    if (!socket.Connect(address_, port_, timeoutMs_)) {
        *error = "simulated instrument not connected";
        return {};
    }
    const std::string line = request + "\r\n";
    if (socket.Send(line.data(), static_cast<int>(line.size())) != static_cast<int>(line.size())) {
        *error = "simulated instrument did not take the request";
        return {};
    }
    using Clock = std::chrono::steady_clock;
    // Taken after the connect and the send, so connecting has its own timeoutMs_ and the reply
    // gets a full one.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs_);
    std::string reply;
    for (;;) {
        // Looked for before the cancel request and the deadline, so a reply that is already whole
        // is returned even if time has just run out. Anything after the first line end is dropped.
        const std::size_t end = reply.find('\n');
        if (end != std::string::npos) {
            reply.resize(end);
            if (!reply.empty() && reply.back() == '\r')
                reply.pop_back();
            return reply;
        }
        if (cancellable && ReadingCancelRequested()) {
            *error = kReadingCancelled;
            return {};
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || reply.size() > kMaxReply) {
            *error = "simulated instrument did not answer";
            return {};
        }
        // With 2000 ms left a cancellable wait lasts at most 50 ms before the next look; with 30
        // ms left it lasts at most 30.
        const int slice = cancellable ? std::min<int>(static_cast<int>(left), kCancelCheckMs) : static_cast<int>(left);
        if (!socket.WaitReadable(slice))
            continue; // the deadline and the cancel request are looked at again
        char buffer[256];
        const int n = socket.Receive(buffer, sizeof buffer);
        if (n <= 0) {
            *error = "simulated instrument closed the connection";
            return {};
        }
        reply.append(buffer, static_cast<std::size_t>(n));
    }
}

bool SimulatedReader::IsConnected(InstrumentKind) {
    std::string error;
    return Exchange("PING", &error, true) == "OK";
}

InstrumentReading SimulatedReader::Read(InstrumentKind) {
    InstrumentReading reading;
    if (ReadingCancelRequested()) {
        reading.error = kReadingCancelled;
        return reading;
    }
    const std::string reply = Exchange("READ", &reading.error, true);
    if (reply.empty())
        return reading;
    if (reply.rfind("OK ", 0) == 0) {
        double xyz[3];
        // A reply that starts with "OK " but does not hold exactly three numbers falls through to
        // the unreadable reply at the end.
        if (ParseNumbers(std::string_view(reply).substr(3), xyz, 3)) {
            reading.status = InstrumentReading::Status::Ok;
            reading.X = xyz[0];
            reading.Y = xyz[1];
            reading.Z = xyz[2];
            return reading;
        }
    } else if (reply == "POSITION") {
        reading.status = InstrumentReading::Status::SensorPosition;
        reading.error = "sensor is not in the measuring position";
        return reading;
    } else if (reply.rfind("ERR", 0) == 0) {
        // "ERR no light" gives "no light"; a bare "ERR" has no text from index 4 on and gets the
        // general message.
        reading.error = reply.size() > 4 ? reply.substr(4) : "measurement failed";
        return reading;
    }
    reading.error = "unreadable reply: " + reply.substr(0, 80);
    return reading;
}

bool SimulatedReader::SetIndicator(InstrumentKind, int mode, int period) {
    std::string error;
    return Exchange("LED " + std::to_string(mode) + " " + std::to_string(period), &error, true) == "OK";
}

} // namespace instruments
