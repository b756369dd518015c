/*
 * Flattens the state of a simulated monitor into one map of strings and compares two such maps.
 * TakeSnapshot turns command values, schedule texts, display state, gamma and white-balance points
 * into text, each under its own key. Differences then needs none of their types, but sees a change
 * only in what TakeSnapshot has stored.
 */
#include "tests/support/MonitorSnapshot.h"

#include "tools/monitor-sim/CommandTable.h"

#include <array>
#include <cstdio>

namespace stelltest {
namespace {

std::string ShownName(sim::Shown shown) {
    switch (shown) {
    case sim::Shown::Ambient:
        return "ambient";
    case sim::Shown::Cadp:
        return "cadp";
    case sim::Shown::Patc:
        return "patc";
    case sim::Shown::Patw:
        return "patw";
    case sim::Shown::Source:
        return "source";
    case sim::Shown::Black:
        return "black";
    }
    // Reached only by a value outside the cases above.
    return "?";
}

std::string Levels(const std::array<int, 3>& levels) {
    return std::to_string(levels[0]) + "," + std::to_string(levels[1]) + "," + std::to_string(levels[2]);
}

} // namespace

Snapshot TakeSnapshot(const sim::Monitor& monitor) {
    Snapshot snapshot;
    auto& values = snapshot.values;
    for (const sim::CommandSpec& spec : sim::CommandTable::All()) {
        // Without the PerInput flag a command has one value, kept under its bare code; otherwise
        // each input gets its own key, as CONT@2.
        if ((spec.flags & sim::CommandSpec::PerInput) == 0) {
            values[spec.code] = std::to_string(monitor.get(spec.code));
            continue;
        }
        for (const int input : sim::CommandTable::Inputs())
            values[std::string(spec.code) + "@" + std::to_string(input)] =
                std::to_string(monitor.get(spec.code, input));
    }
    // Entry 3 gives the code SC03, read with text() because a schedule is not a number.
    for (int entry = 1; entry <= 8; ++entry) {
        char code[8];
        std::snprintf(code, sizeof code, "SC%02d", entry);
        values[code] = monitor.text(code);
    }
    const sim::DisplayState display = monitor.display();
    values["display.input"] = std::to_string(display.input);
    values["display.shown"] = ShownName(display.shown);
    values["display.patc"] = Levels(display.patcLevels);
    values["display.patw"] = std::to_string(display.patwLevel);
    values["display.cadp"] = std::to_string(display.cadp);
    values["display.sensorMark"] = std::to_string(display.sensorMark);
    values["display.factoryMode"] = std::to_string(display.factoryMode);
    values["display.wbMode"] = std::to_string(display.wbMode);
    values["display.wbEntry"] = std::to_string(display.wbEntry);
    const sim::GammaTable gamma = monitor.userGamma();
    // One key for each channel, so a difference tells which one changed.
    for (std::size_t channel = 0; channel < gamma.size(); ++channel) {
        std::string table;
        for (const int level : gamma[channel])
            table += std::to_string(level) + " ";
        values["userGamma." + std::to_string(channel)] = table;
    }
    std::string points;
    // A point at position 10 with levels 1, 2 and 3 adds "10:1,2,3 "; since all points share one
    // string, a changed order or number of points also counts.
    for (const sim::WbPoint& point : monitor.wbPoints())
        points += std::to_string(point.position) + ":" + Levels({point.r, point.g, point.b}) + " ";
    values["wbPoints"] = points;
    return snapshot;
}

// Goes through the keys of before in sorted order: one missing from after shows as (none), one
// found only in after is not reported.
std::vector<std::string> Differences(const Snapshot& before, const Snapshot& after) {
    std::vector<std::string> differences;
    for (const auto& [key, value] : before.values) {
        const auto found = after.values.find(key);
        const std::string now = found == after.values.end() ? "(none)" : found->second;
        if (now == value)
            continue;
        // A table is named, not printed.
        if (key.rfind("userGamma", 0) == 0 || key == "wbPoints")
            differences.push_back(key + " changed");
        else
            differences.push_back(key + ": " + value + " -> " + now);
    }
    return differences;
}

} // namespace stelltest
