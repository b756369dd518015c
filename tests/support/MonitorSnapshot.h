// Everything of a simulated monitor a client can change, taken at one moment, so that a test can compare a monitor
// before and after what the program did to it.
#pragma once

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
