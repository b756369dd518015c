#include "Stellwarden/calibration/engine/GammaCurveFit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

namespace {

// The share of the tangent's offset from an end that the guide line at that end keeps.
constexpr double kGuideShare = 0.95;
// How near to an integer a computed level counts as that integer.
constexpr double kIntegerTolerance = 1e-7;

bool ValidStretch(int x0, int x1, int m) {
    return x0 >= 0 && x1 < kGammaCurveSize && x0 < x1 && m >= x0 && m <= x1;
}

// The value at x of the line through (xa, ya) and (xb, yb), xa != xb.
double LineAt(double xa, double ya, double xb, double yb, double x) {
    return ya + (yb - ya) * (x - xa) / (xb - xa);
}

// The quadratic through three points (distinct x), in Lagrange form: at each of the three x it gives that point's
// y exactly, which the solved coefficients of the same quadratic do not (in raw x they are off by rounding, and a
// truncated v - 1e-9 is v - 1).
double QuadraticAt(const double* px, const double* py, double x) {
    double sum = 0;
    for (int k = 0; k < 3; ++k) {
        double numerator = 1;
        double denominator = 1;
        for (int j = 0; j < 3; ++j) {
            if (j == k)
                continue;
            numerator *= x - px[j];
            denominator *= px[k] - px[j];
        }
        sum += py[k] * (numerator / denominator);
    }
    return sum;
}

// One side of an interior stretch from (xa, ya) to (xb, yb): the quadratic through the shoulder when there is one,
// otherwise the straight line between the two points; written to first..last.
void WriteSide(GammaCurve& table, double xa, double ya, bool hasShoulder, double xs, double ys, double xb, double yb,
               int first, int last) {
    const double px[3] = {xa, xs, xb};
    const double py[3] = {ya, ys, yb};
    for (int i = first; i <= last; ++i) {
        const double x = i;
        const double value = hasShoulder ? QuadraticAt(px, py, x) : LineAt(xa, ya, xb, yb, x);
        table[static_cast<std::size_t>(i)] = ClampCurveValue(value);
    }
}

// A bend may overshoot: keeps the cells between x0 and x1 monotone in the direction of the stretch, each side
// within the values of its ends, when the moved value lies between the end values. The ends and the moved cell
// keep their values.
void KeepStretchMonotone(GammaCurve& table, int x0, int x1, int m) {
    const auto at = [&table](int i) -> std::uint16_t& { return table[static_cast<std::size_t>(i)]; };
    const int start = at(x0);
    const int end = at(x1);
    const int moved = at(m);
    const bool rising = start <= moved && moved <= end;
    const bool falling = start >= moved && moved >= end;
    if (!rising && !falling)
        return;
    for (int i = x0 + 1; i < x1; ++i) {
        if (i == m)
            continue;
        const int limit = i < m ? moved : end;
        const int previous = at(i - 1);
        const int value = at(i);
        at(i) = static_cast<std::uint16_t>(rising ? std::clamp(value, previous, std::max(previous, limit))
                                                  : std::clamp(value, std::min(previous, limit), previous));
    }
}

} // namespace

std::uint16_t ClampCurveValue(double value) {
    // A value whose exact result is an integer keeps that integer: rounding of the arithmetic must not truncate
    // 512 - 1e-12 to 511.
    const double nearest = std::round(value);
    if (std::fabs(value - nearest) < kIntegerTolerance)
        value = nearest;
    if (!(value >= 0)) // also not-a-number
        return 0;
    if (value >= kGammaCurveMax + 1)
        return kGammaCurveMax;
    return static_cast<std::uint16_t>(value);
}

GammaCurve IdentityGammaCurve() {
    GammaCurve curve{};
    for (int i = 0; i < kGammaCurveSize; ++i)
        curve[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(std::min(2 * i, kGammaCurveMax));
    curve[kGammaCurveSize - 1] = kGammaCurveMax;
    return curve;
}

void lstsq(const double* x, const double* y, int count, int degree, double* coefficients) {
    if (x == nullptr || y == nullptr || coefficients == nullptr || degree <= 0 || degree >= count) {
        std::fputs("Error : Illegal parameter in lstsq()\n", stderr);
        return;
    }
    const int n = degree + 1;
    const int columns = n + 1;
    std::vector<double> a;
    try {
        a.assign(static_cast<std::size_t>(n * columns), 0.0);
    } catch (const std::bad_alloc&) {
        std::fputs("Error : Out of memory  in lstsq()\n", stderr);
        return;
    }
    auto at = [&a, columns](int row, int column) -> double& {
        return a[static_cast<std::size_t>(row * columns + column)];
    };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double sum = 0;
            for (int k = 0; k < count; ++k)
                sum += std::pow(x[k], i + j);
            at(i, j) = sum;
        }
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += y[k] * std::pow(x[k], i);
        at(i, n) = sum;
    }
    for (int k = 0; k < n; ++k) {
        const double pivot = at(k, k);
        for (int j = 0; j < columns; ++j)
            at(k, j) /= pivot;
        for (int l = 0; l < n; ++l) {
            if (l == k)
                continue;
            const double factor = at(l, k);
            for (int j = 0; j < columns; ++j)
                at(l, j) -= factor * at(k, j);
        }
    }
    for (int i = 0; i < n; ++i)
        coefficients[i] = at(i, n);
}

void fill_lut_linear(GammaCurve& table, int x0, int x1, int m, int v) {
    if (!ValidStretch(x0, x1, m))
        return;
    const double y0 = m == x0 ? v : table[static_cast<std::size_t>(x0)];
    const double y1 = m == x1 ? v : table[static_cast<std::size_t>(x1)];
    const double slope = (y1 - y0) / (x1 - x0);
    const int first = m == x0 ? x0 : x0 + 1;
    const int last = m == x0 ? x1 - 1 : m;
    for (int i = first; i <= last; ++i)
        table[static_cast<std::size_t>(i)] = ClampCurveValue(y0 - x0 * slope + slope * i);
}

SegmentShoulders PlanSegmentShoulders(const GammaCurve& table, int x0, int x1, int m, int v) {
    SegmentShoulders plan;
    if (!ValidStretch(x0, x1, m) || m == x0 || m == x1)
        return plan;
    const double y0 = table[static_cast<std::size_t>(x0)];
    const double y1 = table[static_cast<std::size_t>(x1)];
    const double mx = m;
    const double my = v;

    double chord[2] = {0, 0};
    const double cx[2] = {static_cast<double>(x0), static_cast<double>(x1)};
    const double cy[2] = {y0, y1};
    lstsq(cx, cy, 2, 1, chord);
    const double c0 = chord[0];
    const double c1 = chord[1];
    const double b = my - c1 * mx;

    const double sL = (my - y0) / (mx - x0);
    const double sR = (y1 - my) / (x1 - mx);
    double s = c1;
    if (b != c0) {
        const bool above = b > c0;
        if (c1 >= 0)
            s = std::max(0.0, (c1 + (above ? sR : sL)) / 2);
        else
            s = std::min(0.0, (c1 + (above ? sL : sR)) / 2);
    }
    auto tangent = [&](double x) { return my + s * (x - mx); };
    const double leftGuide = y0 + kGuideShare * (tangent(x0) - y0);
    const double rightGuide = y1 + kGuideShare * (tangent(x1) - y1);

    const double r = (mx - x0) / (x1 - x0 + 1);
    const double dev = std::fabs(my - (c0 + c1 * mx)) / 1024;
    const double p = std::pow(dev, 0.25);

    if (m - x0 > 1) {
        const int q = static_cast<int>(std::max(1.0, 0.5 * (m - x0) * r * (1 - p)));
        plan.hasLeft = true;
        plan.leftX = m - q;
        plan.leftY = LineAt(x0, leftGuide, mx, my, plan.leftX);
    }
    if (x1 - m > 1) {
        const int q = static_cast<int>(std::max(1.0, 0.5 * (x1 - m) * (1 - r) * (1 - p)));
        plan.hasRight = true;
        plan.rightX = m + q;
        plan.rightY = LineAt(mx, my, x1, rightGuide, plan.rightX);
    }
    return plan;
}

void fit_segment(GammaCurve& table, int x0, int x1, int m, int v) {
    if (!ValidStretch(x0, x1, m))
        return;
    if (m == x0 || m == x1) {
        fill_lut_linear(table, x0, x1, m, v);
        return;
    }
    const SegmentShoulders plan = PlanSegmentShoulders(table, x0, x1, m, v);
    const double y0 = table[static_cast<std::size_t>(x0)];
    const double y1 = table[static_cast<std::size_t>(x1)];
    WriteSide(table, x0, y0, plan.hasLeft, plan.leftX, plan.leftY, m, v, x0 + 1, m);
    // The moved cell is written last, by the right side.
    WriteSide(table, m, v, plan.hasRight, plan.rightX, plan.rightY, x1, y1, m, x1 - 1);
    KeepStretchMonotone(table, x0, x1, m);
}

CurveValueRange NonFallingRange(const GammaCurve& table, int x0, int x1, int m) {
    const auto value = [&table](int i) { return static_cast<int>(table[static_cast<std::size_t>(i)]); };
    m = std::clamp(m, 0, kGammaCurveSize - 1);
    const int before = m > 0 ? value(m - 1) : 0;
    const int after = m < kGammaCurveSize - 1 ? value(m + 1) : kGammaCurveMax;
    CurveValueRange range{before, after};
    if (ValidStretch(x0, x1, m)) {
        // The line or bend runs to the stretch's far end, which stays; the end that moves meets the cell beyond it.
        range.low = m == x0 ? before : value(x0);
        range.high = m == x1 ? after : value(x1);
    }
    if (range.low > range.high) // the curve falls there already: the drag stays between the two
        std::swap(range.low, range.high);
    return range;
}

void scale_lut_percent(GammaCurveBlock& destination, const GammaCurveBlock& base, double percent, int channel) {
    if (channel < 0 || channel >= kGammaChannels)
        return;
    const GammaCurve& from = base[static_cast<std::size_t>(channel)];
    GammaCurve& to = destination[static_cast<std::size_t>(channel)];
    const double last = from[kGammaCurveSize - 1];
    if (last == 0) {
        to = from;
        return;
    }
    for (int i = 0; i < kGammaCurveSize; ++i) {
        const auto index = static_cast<std::size_t>(i);
        to[index] = ClampCurveValue(percent * from[index] * kGammaCurveMax / last / 100 + 0.5);
    }
}
