#pragma once
// A handle of either link library made as the open exports make it (parameters, transport and lock), on
// a simulated monitor reached over TCP on a loopback address or over a pseudo-terminal as COM7, with a
// Zelvarin.ini of short time-outs (STELL_ZELVARIN_INI) and the library log in a folder of its own.

#include <memory>
#include <string>
#include <vector>

#include "link/common/CDisplayConnection.h"
#include "platform/clock.h"
#include "tests/link/LinkTestSupport.h"
#include "tools/monitor-sim/Hub.h"

namespace keywordtest {

using Strings = std::vector<std::string>;

inline constexpr const char* kAddress = "127.0.7.1";
inline constexpr const char* kComName = "COM7";

// The open parameters of a test handle; 0 retry and time-out come from the INI file (1 each).
struct HandleOptions {
    int monitorId = 1;
    bool np = false;
    bool noIdLock = false;
    bool checkBeforeSet = true;
    bool noDrain = true; // no 100 ms drain after every reply
    int retry = 0;
    int timeout = 0;
    int speed = 0;   // serial speed in bit/s, 0 = from the INI file
    int lanPort = 0; // TCP port, 0 = the endpoint's
    const char* account = nullptr;
    const char* password = nullptr;
    const int* cancelFlag = nullptr;
};

class SimConnection {
public:
    // A LAN endpoint with the login given, or a serial one.
    explicit SimConnection(LinkKind kind, const sim::Login& login = sim::Login::With(sim::Login::Mode0));
    ~SimConnection();
    SimConnection(const SimConnection&) = delete;
    SimConnection& operator=(const SimConnection&) = delete;

    bool Lan() const { return kind_ == LinkKind::Lan; }
    sim::Monitor& AddMonitor(const sim::Profile& profile = {}, int id = 1);

    // The handle (the one before closed and deleted first): LoadTimingSettings and CreateTransport; null
    // when the transport was not created. Nothing is connected yet.
    CDisplayConnection* Create(const HandleOptions& options = {});
    // What TPX_Close does: Close, DestroyTransport, delete.
    void CloseHandle();
    CDisplayConnection& Handle() { return *handle_; }

    // The command lines the endpoint received (old and NP form), in order.
    Strings Received() const { return hub.received(*endpoint); }
    // Every line of the endpoint's record: login, logout, events ("link closed") and commands.
    Strings Record() const;
    // The result buffer as TPX_GetCommand hands it out.
    std::string Output() const { return handle_->result.Output(); }

    linktest::LinkTestEnvironment env;
    platform::FakeClock clock{platform::LocalTime{2009, 5, 1, 12, 0, 0, 0, 5}};
    sim::Hub hub;
    sim::Endpoint* endpoint = nullptr;

private:
    LinkKind kind_;
    platform::ScopedClock useClock_{clock};
    std::unique_ptr<CDisplayConnection> handle_;
};

} // namespace keywordtest
