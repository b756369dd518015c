// One place where simulated monitors are reached: a TCP listener on a loopback address or a pseudo-terminal.
#pragma once

#include "tools/monitor-sim/sim_types.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class Core;
class Monitor;

class Endpoint {
public:
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    const std::string& name() const { return name_; }
    Transport transport() const { return transport_; }
    const std::string& address() const { return address_; } // LAN: the loopback address
    int port() const { return port_; }                      // LAN: the TCP port
    const std::string& comName() const { return comName_; } // serial: "COMn"
    const std::filesystem::path& slavePath() const { return slavePath_; }
    const std::filesystem::path& linkPath() const { return linkPath_; }
    // The client's interface name: "LAN127.0.0.2:10008" or "COM3".
    std::string interfaceName() const;

    EndpointOptions options() const;
    void setOptions(const EndpointOptions& options);
    void setLogin(const Login& login);
    // String form of the options (config file): chainReplies, maxLinks, restartDropsLink, restartDownMs, login,
    // account, password, firstChunk, passwordPrompt, verdict, silentAtStep, logoutReply. False when unknown.
    bool setSwitch(std::string_view name, std::string_view value);

    std::vector<Monitor*> chain() const;
    int linkCount() const;
    // LAN: closes every link and refuses connections for the given time.
    void takeDown(std::chrono::milliseconds duration);
    // Closes every TCP link of the endpoint (the listener stays).
    void closeLinks();

private:
    friend class Core;
    friend class Dispatcher;
    friend class Hub;
    Endpoint(Core& core, Transport transport, std::string name);

    Core& core_;
    Transport transport_;
    std::string name_;
    std::string address_;
    int port_ = 0;
    std::string comName_;
    std::filesystem::path linkPath_;
    std::filesystem::path slavePath_;
    int listenFd_ = -1;
    bool listening_ = false;
    Clock::time_point downUntil_{};
    int masterFd_ = -1;
    int slaveFd_ = -1;
    EndpointOptions options_;
    std::vector<Monitor*> chain_;
};

} // namespace sim
