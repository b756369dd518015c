// The simple physical model of a simulated display: what it shows and the light a colorimeter would read.
#pragma once

#include "tools/monitor-sim/MonitorState.h"

namespace sim {

class DisplayModel {
public:
    // Snapshot of the monitor's display with the noise-free emission.
    static DisplayState Snapshot(const MonitorState& state);
    // Emission for an 8-bit source colour through the monitor's current tone, colour and backlight stages.
    static Xyz Emission(const MonitorState& state, const std::array<int, 3>& rgb);
    // Emission with nothing shown (power off): the ambient floor alone.
    static Xyz Ambient(const DisplayParams& params);
    static Reading ToReading(const Xyz& xyz);
    // The 8-bit grey of a level (0-15) of the display's own patterns: 0 black, 7 grey 128, 15 white, the levels
    // between 16 apart (16 x (level + 1)).
    static int PatternGrey(int level);
    // Notes a change of the emission so that readings settle towards it (only with a settling time).
    static void Track(MonitorState& state, Clock::time_point now);
    // A reading with the monitor's settling and noise applied; updates the settling state.
    static Reading Measure(MonitorState& state, Clock::time_point now);
};

} // namespace sim
