/*
 * Computes the light a simulated display gives off and turns it into a colorimeter reading.
 * Snapshot picks a source colour from power, test pattern and input signal; Emission takes it
 * through gamma, white balance, gain and offset, backlight and primaries to XYZ. Track and Measure
 * lay an exponential settling over that, kept in the MonitorState passed in, and Measure adds
 * noise last. A setting change starts to settle at the next Track or Measure, not at the change
 * itself.
 */
#include "tools/monitor-sim/DisplayModel.h"

#include "tools/monitor-sim/user_gamma.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

// Scales the colour to Y = 1, so y must not be 0. For example (0.3, 0.3) gives X = 1, Y = 1, Z =
// 0.4 / 0.3 = 1.333.
Vec3 XyToXyz(double x, double y) {
    return {x / y, 1.0, (1.0 - x - y) / y};
}

// Cofactors divided by the determinant. The columns must be independent: three primaries on one
// line in the xy plane would make det 0.
Mat3 Inverse(const Mat3& m) {
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                 m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Normalised primary matrix: linear RGB (white = 1, 1, 1) to XYZ with the white's Y = 1.
Mat3 PrimaryMatrix(const DisplayParams& p) {
    Mat3 prim{};
    for (int c = 0; c < 3; ++c) {
        Vec3 col = XyToXyz(p.primaries[c][0], p.primaries[c][1]);
        for (int row = 0; row < 3; ++row)
            prim[row][c] = col[row];
    }
    // Solves prim * s = white for the share of each primary. Scaling the columns by s then makes
    // each row sum to the white's XYZ, so RGB (1, 1, 1) lands exactly on white.
    Vec3 w = XyToXyz(p.white[0], p.white[1]);
    Mat3 inv = Inverse(prim);
    Vec3 s{};
    for (int row = 0; row < 3; ++row)
        s[row] = inv[row][0] * w[0] + inv[row][1] * w[1] + inv[row][2] * w[2];
    for (int row = 0; row < 3; ++row)
        for (int c = 0; c < 3; ++c)
            prim[row][c] *= s[c];
    return prim;
}

// The white-balance point curve (0,0), (position_i, level_i) ..., flat after the last point.
int ThroughPoints(const std::vector<WbPoint>& points, int channel, int o) {
    // The origin is part of the curve even when no point is given; an empty list therefore maps
    // every input to 0.
    std::vector<std::pair<int, int>> curve{{0, 0}};
    for (const WbPoint& p : points)
        curve.emplace_back(p.position, channel == 0 ? p.r : channel == 1 ? p.g : p.b);
    // Sorting starts after the origin to keep it first. Pairs order by position, then level, so
    // the points may arrive in any order.
    std::sort(curve.begin() + 1, curve.end());
    for (size_t i = 1; i < curve.size(); ++i) {
        auto [x1, y1] = curve[i];
        auto [x0, y0] = curve[i - 1];
        if (o <= x1) {
            // Reached with a point at position 0 and o = 0, where interpolation would divide by
            // zero; the point's own level then replaces the origin's.
            if (x1 == x0)
                return y1;
            // With the single point (512, 600), o = 256 gives 600 * 256 / 512 = 300, and anything
            // above 512 stays at 600.
            return static_cast<int>(std::lround(y0 + static_cast<double>(y1 - y0) * (o - x0) / (x1 - x0)));
        }
    }
    return curve.back().second;
}

// Returns a + f * b; SettledValue uses f = -1 to get a difference.
Xyz Add(const Xyz& a, const Xyz& b, double f = 1.0) {
    return {a.X + f * b.X, a.Y + f * b.Y, a.Z + f * b.Z};
}

} // namespace

int DisplayModel::PatternGrey(int level) {
    // Without this branch level 0 would come out as 16 instead of black.
    if (level <= 0)
        return 0;
    // Level 15 computes to 256 and has to be cut to fit 8 bits.
    return std::min(16 * (level + 1), 255);
}

Xyz DisplayModel::Ambient(const DisplayParams& p) {
    Vec3 w = XyToXyz(p.white[0], p.white[1]);
    return {p.ambientY * w[0], p.ambientY * w[1], p.ambientY * w[2]};
}

Xyz DisplayModel::Emission(const MonitorState& st, const std::array<int, 3>& rgb) {
    const DisplayParams& p = st.params;
    static const GammaChannel kIdentity = IdentityGamma();
    int gamm = st.Get("GAMM");
    bool userColour = st.Get("CTMP") == 99;
    std::array<double, 3> drive{};
    for (int c = 0; c < 3; ++c) {
        int v = std::clamp(rgb[c], 0, 255);
        // Widens 8 bits to 10. Plain 4 * v would end at 1020, so 255 is mapped to 1023 to reach
        // full drive; 254 gives 1016.
        int level = v < 255 ? 4 * v : 1023;
        // Two neighbouring levels share a table entry, and k runs from 0 to 511, so a gamma
        // channel needs 512 entries. A v of 128 gives level 512 and k = 256.
        int k = level / 2;
        int o = gamm == 4 ? st.gamma[c][k] : kIdentity[k];
        // Applied with either gamma table, whereas gain and offset below count only when CTMP is
        // 99.
        o = ThroughPoints(st.wb, c, o);
        if (userColour) {
            static const char* const kGain[] = {"CRTR", "CRTG", "CRTB"};
            static const char* const kOffset[] = {"OFSR", "OFSG", "OFSB"};
            // A gain of 256 is unity and an offset step moves the level by 2. With o = 512, gain
            // 128 and offset 10 the result is 256 + 20 = 276; the clamp keeps it within 10 bits.
            double scaled = o * st.Get(kGain[c]) / 256.0 + 2.0 * st.Get(kOffset[c]);
            o = static_cast<int>(std::clamp(scaled, 0.0, 1023.0));
        }
        drive[c] = std::pow(o / 1023.0, p.panelGamma);
    }
    // Backlight share. The max on bclbMax prevents a division by zero, and the one on VLMP keeps
    // at least 1/31 of the light in that mode.
    double s = st.Get("BCLM") == 1 ? static_cast<double>(st.Get("BCLB")) / std::max(st.profile.bclbMax, 1)
                                   : std::max(st.Get("VLMP"), 1) / 31.0;
    if (st.Get("DSTA") == 3)
        s *= 0.7;
    Mat3 npm = PrimaryMatrix(p);
    Vec3 w = XyToXyz(p.white[0], p.white[1]);
    Xyz out;
    double* outs[3] = {&out.X, &out.Y, &out.Z};
    for (int row = 0; row < 3; ++row) {
        // The second term is the black level, white light at 1/contrast of the peak, present even
        // at zero drive. With yMax 300, contrast 1000 and s = 1, black has Y = 0.3 and white
        // 300.3. It dims with the backlight, while the ambient light added afterwards does not.
        double lin = npm[row][0] * drive[0] + npm[row][1] * drive[1] + npm[row][2] * drive[2];
        *outs[row] = p.yMax * s * lin + p.yMax * s / p.contrast * w[row];
    }
    return Add(out, Ambient(p));
}

Reading DisplayModel::ToReading(const Xyz& xyz) {
    double sum = xyz.X + xyz.Y + xyz.Z;
    // No light has no chromaticity; returning early avoids dividing by zero.
    if (sum <= 0)
        return {};
    return {xyz.X / sum, xyz.Y / sum, xyz.Y};
}

DisplayState DisplayModel::Snapshot(const MonitorState& st) {
    DisplayState d;
    d.power = st.Get("POWR") != 0;
    d.tempStatus = st.Get("DSTA");
    d.input = st.CurrentInput();
    const InputInfo* in = st.FindInput(d.input);
    d.signal = in && in->signal;
    d.cadp = st.pattern.kind == Pattern::Cadp ? st.pattern.cadp : 9999;
    d.patcLevels = st.pattern.levels;
    d.patwLevel = st.pattern.kind == Pattern::Patw ? st.pattern.grey : -1;
    d.sensorMark = st.sensorMark;
    d.factoryMode = st.factoryMode;
    d.wbMode = st.wbMode;
    d.wbEntry = st.wbEntry;
    d.gamm = st.Get("GAMM");
    d.userGamma = st.gamma;
    d.wbPoints = st.wb;
    d.ctmp = st.Get("CTMP");
    d.gains = {st.Get("CRTR"), st.Get("CRTG"), st.Get("CRTB")};
    d.offsets = {st.Get("OFSR"), st.Get("OFSG"), st.Get("OFSB")};
    d.bclm = st.Get("BCLM");
    d.bclb = st.Get("BCLB");
    d.vlmp = st.Get("VLMP");
    d.bclbMax = st.profile.bclbMax;
    // The settings above are filled in even with power off, but pattern and source are ignored and
    // only ambient light is left.
    if (!d.power) {
        d.shown = Shown::Ambient;
        d.xyz = Ambient(st.params);
        d.reading = ToReading(d.xyz);
        return d;
    }
    switch (st.pattern.kind) {
    case Pattern::Cadp: {
        static const std::array<int, 3> kColours[] = {{0, 255, 255}, {255, 0, 255}, {255, 255, 0}};
        d.shown = Shown::Cadp;
        // The pattern's cadp must be 4, 5 or 6 here: 4 picks cyan, 5 magenta and 6 yellow.
        d.sourceRgb = kColours[st.pattern.cadp - 4];
        break;
    }
    case Pattern::Patc:
        d.shown = Shown::Patc;
        d.sourceRgb = {PatternGrey(st.pattern.levels[0]), PatternGrey(st.pattern.levels[1]),
                       PatternGrey(st.pattern.levels[2])};
        break;
    case Pattern::Patw:
        d.shown = Shown::Patw;
        d.sourceRgb = {PatternGrey(st.pattern.grey), PatternGrey(st.pattern.grey), PatternGrey(st.pattern.grey)};
        break;
    case Pattern::None:
        d.shown = d.signal ? Shown::Source : Shown::Black;
        // The pointer in is non-null whenever d.signal is set, so the source is read only from an
        // input that was found.
        d.sourceRgb = d.signal ? in->source : std::array<int, 3>{0, 0, 0};
        break;
    }
    d.xyz = Emission(st, d.sourceRgb);
    d.reading = ToReading(d.xyz);
    return d;
}

namespace {

Xyz SettledValue(const MonitorState& st, Clock::time_point t) {
    double dt = std::chrono::duration<double, std::milli>(t - st.settleSince).count();
    // The remaining distance shrinks by e per settleMs: going from 100 to 200, the value after one
    // settleMs is about 163. A time before settleSince counts as no time passed. Callers check
    // that settleMs is positive before dividing by it.
    double f = std::exp(-std::max(dt, 0.0) / st.params.settleMs);
    return Add(st.settleTarget, Add(st.settleFrom, st.settleTarget, -1.0), f);
}

} // namespace

void DisplayModel::Track(MonitorState& st, Clock::time_point now) {
    if (st.params.settleMs <= 0)
        return;
    Xyz target = Snapshot(st).xyz;
    // The first call takes the current light as already settled, so there is no ramp up from zero.
    if (!st.settleKnown) {
        st.settleKnown = true;
        st.settleFrom = st.settleTarget = target;
        // Exact comparison works because the same settings compute to the same doubles; an
        // unchanged target must not restart the settling.
        st.settleSince = now;
    } else if (target.X != st.settleTarget.X || target.Y != st.settleTarget.Y || target.Z != st.settleTarget.Z) {
        // Must come before the next two lines, since it needs the old target and start time. A
        // change in mid-settling thus continues from the value reached instead of jumping.
        st.settleFrom = SettledValue(st, now);
        st.settleTarget = target;
        st.settleSince = now;
    }
}

Reading DisplayModel::Measure(MonitorState& st, Clock::time_point now) {
    Reading r;
    if (st.params.settleMs > 0) {
        // Picks up a change that no earlier Track has seen; its settling then starts at this
        // reading.
        Track(st, now);
        r = ToReading(SettledValue(st, now));
    } else {
        r = ToReading(Snapshot(st).xyz);
    }
    const DisplayParams& p = st.params;
    // The distribution requires a positive deviation, hence the checks. Noise on Y is relative:
    // noiseY 0.01 at Y = 200 means a deviation of 2. Noise on x and y is absolute. Drawing
    // advances the generator in st.
    if (p.noiseY > 0) {
        std::normal_distribution<double> n(0.0, p.noiseY);
        r.Y *= 1.0 + n(st.noise);
    }
    if (p.noiseXy > 0) {
        std::normal_distribution<double> n(0.0, p.noiseXy);
        r.x += n(st.noise);
        r.y += n(st.noise);
    }
    return r;
}

} // namespace sim
