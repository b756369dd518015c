// Carrying out one request on one simulated monitor: gates, plain values, special forms and couplings.
#pragma once

#include "tools/monitor-sim/MonitorState.h"
#include "tools/monitor-sim/wire_form.h"

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ExecContext {
    Transport transport = Transport::Lan;
    Clock::time_point now{};
};

// What a command asks of the endpoint beyond its reply.
struct Effects {
    bool releaseLocks = false;
    bool restart = false;
};

class Commands {
public:
    // UNSELECTED, LOCKED, filtered, standby or warm-up answer of the monitor for this code, if any.
    static std::optional<Reply> Gate(const MonitorState& state, const std::string& code, const ExecContext& ctx);
    // The request's effect on the monitor and the monitor's answer (gates included).
    static Reply Execute(MonitorState& state, const Request& req, const ExecContext& ctx, Effects& effects);
    // True for requests that read: "????" forms and the codes whose query carries a parameter.
    static bool IsQuery(const Request& req);
    // Backup lines of CPRA (all settings) or CPRP (picture only).
    static std::vector<std::string> BackupLines(const MonitorState& state, bool all);
    // Applies one backup line; false (and nothing changed) when it does not parse.
    static bool RestoreLine(MonitorState& state, const std::string& line);
};

} // namespace sim
