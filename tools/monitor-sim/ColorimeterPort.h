// The simulated colorimeter: a loopback TCP port that reads the display of the monitor it is bound to. The
// program's simulated instrument back end connects here; one request line per connection:
//   "PING"              -> "OK"
//   "READ"              -> "OK X Y Z" (cd/m2) | "ERR text" | "POSITION" (the sensor is not in place)
//   "LED mode period"   -> "OK" (recorded)
#pragma once

#include "tools/monitor-sim/sim_types.h"

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace sim {

class Monitor;

class ColorimeterPort {
public:
    // Listens on a loopback address (port 0: a free port). Throws std::runtime_error when it cannot.
    explicit ColorimeterPort(std::string address = "127.0.0.1", int port = 0);
    ~ColorimeterPort();
    ColorimeterPort(const ColorimeterPort&) = delete;
    ColorimeterPort& operator=(const ColorimeterPort&) = delete;

    int port() const { return port_; }
    const std::string& address() const { return address_; }
    // The program's instrument setting that reaches this port.
    std::string setting() const;

    // The monitor whose display is read; an unbound instrument fails every reading.
    void bind(Monitor& monitor);
    void unbind();

    // Switches: onDesk (1: reads the desk lamp, outside every detection window), failNext (n readings fail),
    // alarmNext (n readings find the sensor out of place), stallAfter (an instrument that stops answering: every
    // reading after the next n is never answered, the port holding it until the program gives it up), silent (1: an
    // instrument that takes every request, the connection check and the status light included, and answers none;
    // 0: it answers again). False for an unknown switch or value.
    bool setSwitch(std::string_view name, std::string_view value);

    // Status-light settings received, in order; readings answered; requests held unanswered.
    std::vector<std::pair<int, int>> leds() const;
    int reads() const;
    int held() const;

private:
    void Serve();
    // True when fd can be read; false when the port stops (or waiting failed).
    bool WaitReadableOrStop(int fd);
    void Handle(int fd);
    std::string Answer(std::string_view request);
    // True when the request is held unanswered (silent, or a reading that stallAfter holds).
    bool Stalls(std::string_view request);
    // Holds the connection until the program closes it or the port stops.
    void HoldUntilClosed(int fd);

    std::string address_;
    int port_ = 0;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::thread thread_;

    mutable std::mutex mutex_;
    Monitor* monitor_ = nullptr;
    bool onDesk_ = false;
    int failNext_ = 0;
    int alarmNext_ = 0;
    int stallAfter_ = -1; // -1: every reading is answered
    bool silent_ = false;
    int reads_ = 0;
    int held_ = 0;
    std::vector<std::pair<int, int>> leds_;
};

} // namespace sim
