// Turns bytes received on a link into the simulated monitors' answers: login, lines, chain addressing,
// ID lock and collection, fault rules and reply timing; also answers discovery requests. Lock held throughout.
#pragma once

#include "tools/monitor-sim/Commands.h"
#include "tools/monitor-sim/Core.h"
#include "tools/monitor-sim/wire_form.h"

#include <netinet/in.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace sim {

// Keeps no state of its own beyond the reference to the Core, which must outlive it. Connection
// data comes in with the Link, and the results of a request travel by value: Address yields
// Targets, Execute yields Replies and Format an Output, which Schedule takes read-only.
class Dispatcher {
public:
    explicit Dispatcher(Core& core) : core_(core) {}

    void OnConnect(Link& link);
    void OnBytes(Link& link, std::string_view data);
    void OnDiscovery(std::string_view data, const sockaddr_in& from);

    // One line to send with its own timing. A splitAt of -1 is no possible position in the text,
    // so it stays distinct from a split at 0.
    struct OutLine {
        std::string text;
        int delayMs = 0;
        int splitAt = -1;
        int splitDelayMs = 0;
    };
    struct Output {
        std::vector<OutLine> lines;
        bool closeAfter = false;
        int downMs = -1;
    };

private:
    // Plain pointers without ownership; the Core's monitor list owns the objects. Two lists let
    // the monitors that act on a request differ from those that answer it.
    struct Targets {
        std::vector<Monitor*> acting;
        std::vector<Monitor*> answering;
    };
    using Replies = std::vector<std::pair<Monitor*, Reply>>;

    void OnLine(Link& link, const std::string& line);
    void OnLoginLine(Link& link, const std::string& line);
    void OnLogout(Link& link);
    void OnRequest(Link& link, const std::string& line);
    void SendChunk(Link& link, const std::string& chunk);

    Targets Address(const Link& link, const Request& req) const;
    FaultRule* MatchFault(const Request& req, const Endpoint& ep, const std::vector<Monitor*>& acting);
    Replies Execute(Link& link, const Request& req, const Targets& targets);
    Replies IdLock(Link& link, const Request& req, const Targets& targets);
    Replies Collect(const Link& link, const Request& req, const Targets& targets);
    Replies AssignIds(const Link& link, const Request& req, const Targets& targets);
    ExecContext Context(const Link& link) const;

    Output Format(const Request& req, Replies replies, const FaultRule* rule) const;
    // Changes the Output in place, so it has to run before Schedule.
    void ApplyLineFaults(const FaultRule& rule, const Request& req, Output& out) const;
    void Schedule(Link& link, const Output& out, LineKind kind);

    Core& core_;
};

} // namespace sim
