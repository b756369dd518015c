// Faults of the simulated monitor for tests that read user-gamma blocks.
#pragma once

#include "tools/monitor-sim/sim_types.h"

#include <string>

// A fault on the replies to queries of code, applied count times (-1 always).
inline sim::FaultRule GammaQueryFault(const std::string& code, const std::string& fault, int count) {
    sim::FaultRule rule;
    rule.code = code;
    rule.dir = "query";
    rule.fault = fault;
    rule.count = count;
    return rule;
}
