#pragma once
// Everything a simulated monitor holds that a client can change, taken before and after an operation and compared.

#include "tools/monitor-sim/Monitor.h"

#include <map>
#include <string>
#include <vector>

namespace stelltest {

// Every plain value (per-input values on every input, as "CODE@input"), the schedule texts, what the display shows
// and its modes, the user-gamma table and the white-balance points.
struct Snapshot {
    std::map<std::string, std::string> values;
};
Snapshot TakeSnapshot(const sim::Monitor& monitor);
// "CONT@2: 45 -> 30" for each value that differs.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after);

} // namespace stelltest
