// Shared state of a hub and its poll loop; internal to the simulator.
#pragma once

#include "tools/monitor-sim/Endpoint.h"
#include "tools/monitor-sim/Monitor.h"
#include "tools/monitor-sim/sim_types.h"

#include <netinet/in.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

// Bytes (or an action) due on a link at a given time.
struct PendingOut {
    enum Action { Send, Close };
    Clock::time_point due;
    Action action = Send;
    std::string bytes;
    std::string logText; // recorded when sent
    bool record = true;  // false for the second part of a split line
    LineKind kind = LineKind::Old;
};

// One TCP connection, or the one pseudo-terminal of a serial endpoint.
struct Link {
    enum Step { AwaitAccount, AwaitPassword, LoggedIn, Rejected };
    int id = 0;
    int fd = -1;
    Endpoint* endpoint = nullptr;
    bool serial = false;
    Step step = LoggedIn;
    std::string account;
    int lockId = 0;
    std::string inbuf;
    bool overflow = false;
    Clock::time_point partialSince{};
    std::deque<PendingOut> queue;
    Clock::time_point lastDue{};
    std::string writeBuf;
    bool dead = false;
};

struct Timer {
    Clock::time_point due;
    std::function<void()> action;
};

class Core {
public:
    Core();
    ~Core();

    // The poll loop; returns when Stop() was called.
    void Run();
    void Stop();
    void Wake();

    // All below: lock held.
    void Record(const Link* link, const Endpoint* endpoint, LineKind kind, Direction dir, std::string text,
                std::vector<std::string> monitors = {});
    Link& AddLink(int fd, Endpoint& endpoint, bool serial);
    void CloseLink(Link& link);
    void Enqueue(Link& link, PendingOut out, int delayMs);
    void ReleaseLocks(Monitor& monitor);
    void CloseEndpointLinks(Endpoint& endpoint);
    // Refuses connections for ms; closes the endpoint's links at once when asked.
    void TakeDown(Endpoint& endpoint, int ms, bool closeLinks = true);
    void AddTimer(int delayMs, std::function<void()> action);

    mutable std::mutex mutex;
    mutable std::condition_variable logCv;
    std::vector<std::unique_ptr<Endpoint>> endpoints;
    std::vector<std::unique_ptr<Monitor>> monitors;
    std::vector<std::unique_ptr<Link>> links;
    std::vector<FaultRule> faults;
    std::deque<LogLine> log;
    std::function<void(const LogLine&)> logSink;
    DiscoverySwitches discovery;
    int discoveryFd = -1;
    int discoveryPort = 0;
    std::string discoveryAddress;
    int partialLineMs = 1000;
    size_t maxLineBytes = 1024;
    size_t maxLogLines = 200000;

private:
    void Accept(Endpoint& endpoint);
    void ReadLink(Link& link);
    void FlushLink(Link& link);
    void RunDue(Clock::time_point now);
    void ServeDiscovery();
    Clock::time_point NextDeadline() const;
    void Sweep();

    std::vector<Timer> timers_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    bool stop_ = false;
    int nextLinkId_ = 1;
};

} // namespace sim
