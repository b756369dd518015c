// The table operations of the manual gamma editor: refitting a stretch of a 512-entry user-gamma curve around one
// moved point so that both ends of the stretch keep their values, its straight-line case, the least-squares
// polynomial they rest on, and scaling a whole curve to a percentage of full output. Plain functions on tables the
// caller owns; every value they write is clamped to 0-1023.
#pragma once

#include <array>
#include <cstdint>

inline constexpr int kGammaCurveSize = 512;
inline constexpr int kGammaCurveMax = 1023;
// Red, green, blue and white: the four curves of the editor, one after the other.
inline constexpr int kGammaChannels = 4;

using GammaCurve = std::array<std::uint16_t, kGammaCurveSize>;
using GammaCurveBlock = std::array<GammaCurve, kGammaChannels>;

// The value a computed level is stored as: below 0 gives 0, 1024 or more 1023, anything else truncated toward zero
// (511.9 gives 511); not-a-number gives 0. A value within rounding (1e-7) of an integer is that integer.
std::uint16_t ClampCurveValue(double value);

// The identity curve of a monitor: T[i] = 2i, T[511] = 1023.
GammaCurve IdentityGammaCurve();

// Refits the stretch x0..x1 (0 <= x0 < x1 <= 511) after its point m (x0 <= m <= x1) was given the value v: a
// straight line when m is an end, otherwise a smooth bend through (m, v) made of two quadratics. T[x0] and T[x1]
// keep their values unless m is that end; cells outside the stretch are never written; the moved cell ends at v
// (clamped). When v lies between the end values, the bent stretch is monotone from end to end. Arguments outside
// those ranges leave the table as it was.
void fit_segment(GammaCurve& table, int x0, int x1, int m, int v);

// The straight line between the stretch's ends, the end at m taking the value v: written to x0..x1-1 when m = x0,
// otherwise to x0+1..m. Arguments outside the ranges of fit_segment leave the table as it was.
void fill_lut_linear(GammaCurve& table, int x0, int x1, int m, int v);

// Least-squares polynomial of the given degree through count points (normal equations, Gauss-Jordan without
// pivoting): degree+1 coefficients, lowest power first. Needs 0 < degree < count, otherwise it writes an error line
// to the standard error stream and leaves the coefficients as they were (also when its work memory is not there).
void lstsq(const double* x, const double* y, int count, int degree, double* coefficients);

// destination[channel] = percent % of base[channel] scaled so that the base's last entry maps to percent % of 1023,
// rounded half up; 1024 or more is stored as 1023. A base curve that ends at 0 cannot be scaled: destination then
// gets the base curve unchanged. A channel outside 0-3 changes nothing.
void scale_lut_percent(GammaCurveBlock& destination, const GammaCurveBlock& base, double percent, int channel);

// How fit_segment bends an interior stretch: the two shoulder points it fits the quadratics through. A side
// without a shoulder (the moved point next to its end) has hasLeft or hasRight false and is joined straight.
struct SegmentShoulders {
    bool hasLeft = false;
    int leftX = 0;
    double leftY = 0;
    bool hasRight = false;
    int rightX = 0;
    double rightY = 0;
};
// The shoulders of an interior refit (x0 < m < x1, with the ranges of fit_segment).
SegmentShoulders PlanSegmentShoulders(const GammaCurve& table, int x0, int x1, int m, int v);

// The values a drag may give point m so that the curve does not fall: between the cells the refit leaves in place
// on either side (the stretch's ends for an interior point, the cell beyond a moved end, the neighbours of a lone
// cell). x0 = x1 (or no valid stretch) means the lone cell m.
struct CurveValueRange {
    int low = 0;
    int high = kGammaCurveMax;
};
CurveValueRange NonFallingRange(const GammaCurve& table, int x0, int x1, int m);
