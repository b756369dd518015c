// What the tuning and checking steps of a calibration script share from one line to the next (and from one run
// to the next): the tolerance sets and colour spaces of the adjustment settings, the start gains, the results of
// the tunings per group and step, the base luminance and the last reading.
#pragma once

#include <array>
#include <vector>

// One step's aims and tolerances.
struct ST_SPEC_SET {
    double x = 0; // white-point aim
    double y = 0;
    double rad = 0;     // white-point tuning radius (CIE xy)
    double ins_rad = 0; // white-point inspection radius
    int to = 0;         // most adjustments of the white-point tuning
    int tall = 0;       // logged only
    int mtun = 0;       // white-point tuning method 0, 3 or 5
    int speed = 0;      // white-point gain speed, per mille
    int level = 0;      // 10-bit grey level of the step
    double lv = 0;      // luminance aim, cd/m2
    double rad_lv = 0;  // luminance tuning tolerance
    double ins_rad_lv = 0;
    int speed_lv = 0;      // luminance gain speed, per mille
    int to_lv = 0;         // most adjustments of a luminance tuning
    int white_lv_type = 0; // 0 maximum luminance, 1 the target value
    int max_bright = 0;    // highest backlight value the white luminance tuning may set
};

// One step's colour space: the panel's primaries and native white.
struct ST_BASE_PRIMARIES {
    double baseR_x = 0;
    double baseR_y = 0;
    double baseG_x = 0;
    double baseG_y = 0;
    double baseB_x = 0;
    double baseB_y = 0;
    double wp_x = 0;
    double wp_y = 0;
};

// Red, green, blue gains (10-bit, 0-1023).
using Gains = std::array<int, 3>;

// The last luminance reading of a grey step in a run: the luminance, the step's aim and inspection tolerance then,
// and the entries the monitor's user-gamma tables held at the step's level when it was read.
struct StepReading {
    bool taken = false;
    double Y = 0;
    double aim = 0;
    double tolerance = 0;
    int entry = 0;
    Gains held{};
};

struct TuningState {
    static constexpr int kSpecSets = 192;
    static constexpr int kPrimaries = 199;
    static constexpr int kStepsPerGroup = 64;
    // Groups a spec set number g x nstep + s can reach with one step per group.
    static constexpr int kGroups = kSpecSets;

    TuningState() : colourResults(kGroups * kStepsPerGroup), luminanceResults(kGroups * kStepsPerGroup) {}

    // The tolerance set of step s of group g, or null outside the tables.
    ST_SPEC_SET* Spec(int g, int s) {
        const int n = SpecIndex(g, s);
        return n < 0 ? nullptr : &specs[static_cast<std::size_t>(n)];
    }
    ST_BASE_PRIMARIES* Primaries(int g, int s) {
        const int n = SpecIndex(g, s);
        return n < 0 ? nullptr : &primaries[static_cast<std::size_t>(n)];
    }
    int SpecIndex(int g, int s) const {
        if (g < 0 || s < 0 || s >= stepCount || s >= kStepsPerGroup)
            return -1;
        const long n = static_cast<long>(g) * stepCount + s;
        return n < kSpecSets ? static_cast<int>(n) : -1;
    }
    // Result entries of group g, step s (valid when Spec(g, s) is).
    Gains& ColourResult(int g, int s) { return colourResults[static_cast<std::size_t>(g * kStepsPerGroup + s)]; }
    Gains& LuminanceResult(int g, int s) { return luminanceResults[static_cast<std::size_t>(g * kStepsPerGroup + s)]; }

    std::array<ST_SPEC_SET, kSpecSets> specs{};
    std::array<ST_BASE_PRIMARIES, kPrimaries> primaries{};
    int stepCount = 0;
    Gains colourStart{};
    Gains luminanceStart{};
    std::vector<Gains> colourResults;    // stored red, blue, green
    std::vector<Gains> luminanceResults; // red, green, blue
    double baseLuminance = 0;
    double lastX = 0; // the last chromaticity any tuning or check read
    double lastY = 0;
    std::array<StepReading, kStepsPerGroup> readings{}; // per step, of the current run
};
