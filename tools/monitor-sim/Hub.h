// The simulated monitors of one test or demo: endpoints, monitors, discovery, fault rules and the wire record.
// The hub owns one thread that serves every socket and pseudo-terminal; every method is thread-safe.
#pragma once

#include "tools/monitor-sim/Endpoint.h"
#include "tools/monitor-sim/Monitor.h"
#include "tools/monitor-sim/sim_types.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace sim {

class ColorimeterPort;
class Core;

class Hub {
public:
    Hub();
    ~Hub(); // closes every socket and pseudo-terminal and removes the COM links
    Hub(const Hub&) = delete;
    Hub& operator=(const Hub&) = delete;

    // A TCP listener on a loopback address; port 0 picks a free port. Throws std::runtime_error for an address
    // outside 127.0.0.0/8 or a failed bind.
    Endpoint& addLan(const std::string& address, int port = 0, const Login& login = {}, std::string name = {});
    // A pseudo-terminal reachable as linkDir/comName ("COM1".."COM256"). Throws std::runtime_error.
    Endpoint& addSerial(const std::string& comName, const std::filesystem::path& linkDir, std::string name = {});
    // A monitor at the end of the endpoint's chain.
    Monitor& addMonitor(Endpoint& endpoint, const Profile& profile = {}, int id = 0, std::string name = {});
    // Hangs a monitor on a further endpoint too (one state, two ways in).
    void attach(Monitor& monitor, Endpoint& endpoint);
    // A simulated colorimeter in front of the monitor, on a loopback port (0: a free port). Throws
    // std::runtime_error for an address outside 127.0.0.0/8 or a failed bind.
    ColorimeterPort& addColorimeter(Monitor& monitor, const std::string& address = "127.0.0.1", int port = 0);
    std::vector<ColorimeterPort*> colorimeters() const;

    // The UDP discovery responder; returns the port bound. Throws std::runtime_error (non-loopback address).
    int startDiscovery(const std::string& bindAddress = "127.0.0.1", int port = 5006);
    void stopDiscovery();
    // Where the responder listens ("127.0.0.1", 5006); empty and 0 when it is off.
    std::string discoveryAddress() const;
    int discoveryPort() const;
    DiscoverySwitches discoverySwitches() const;
    void setDiscoverySwitches(const DiscoverySwitches& switches);

    // A partial line without LF is dropped after this time (default 1000 ms).
    void setPartialLineMs(int ms);
    // String form of the hub switches (config file): discoveryEmpty, discoveryDuplicate, discoverySilent,
    // discoveryOneByte, partialLineMs. False when unknown.
    bool setSwitch(std::string_view name, std::string_view value);

    void addFault(FaultRule rule);
    void clearFaults();
    std::vector<FaultRule> faults() const; // with their seen and applied counts

    std::vector<LogLine> log(const LogFilter& filter = {}) const;
    // Command lines (old and NP form) received by an endpoint, or acted on by a monitor, in order.
    std::vector<std::string> received(const Endpoint& endpoint) const;
    std::vector<std::string> received(const Monitor& monitor) const;
    void clearLog();
    void clearLog(const Endpoint& endpoint);
    void clearLog(const Monitor& monitor);
    // True as soon as a received line equal to text is in the record (also one received before the call).
    bool waitForLine(std::string_view text, std::chrono::milliseconds timeout) const;
    // Called (on the hub thread, lock held: do not call back into the hub) for every recorded line.
    void setLogSink(std::function<void(const LogLine&)> sink);

    Endpoint* endpoint(std::string_view name) const;
    Monitor* monitor(std::string_view name) const;
    std::vector<Endpoint*> endpoints() const;
    std::vector<Monitor*> monitors() const;

private:
    std::unique_ptr<Core> core_;
    std::thread thread_;
    mutable std::mutex colorimeterMutex_;
    std::vector<std::unique_ptr<ColorimeterPort>> colorimeters_;
};

} // namespace sim
