/*
 * Converts chromaticities to panel RGB and turns small errors into unit steps. Build scales the
 * primaries so that together they give the native white, then keeps the inverse of that matrix;
 * Rgb applies it to a chromaticity. Input that cannot be divided or inverted comes back as an
 * empty optional, which callers have to test.
 */
#include "Stellwarden/calibration/engine/WhitePointMath.h"

#include <cmath>

namespace {

constexpr double kSingular = 1e-12;

Vector3 Times(const Matrix3& m, const Vector3& v) {
    Vector3 out{};
    for (std::size_t row = 0; row < 3; ++row)
        out[row] = m[row][0] * v[0] + m[row][1] * v[1] + m[row][2] * v[2];
    return out;
}

std::optional<Vector3> XyzOf(double x, double y) {
    if (y == 0 || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    // Luminance is fixed at 1: (0.3, 0.3) becomes X = 1, Y = 1, Z = 0.4 / 0.3.
    return Vector3{x / y, 1.0, (1 - x - y) / y};
}

} // namespace

std::optional<Matrix3> invert_matrix3(const Matrix3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    // A NaN determinant would pass the size comparison, so finiteness is tested as well.
    if (!std::isfinite(det) || std::fabs(det) < kSingular)
        return std::nullopt;
    Matrix3 r{};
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

std::optional<PanelRgbSpace> PanelRgbSpace::Build(const ST_BASE_PRIMARIES& p) {
    const double xs[3][2] = {{p.baseR_x, p.baseR_y}, {p.baseG_x, p.baseG_y}, {p.baseB_x, p.baseB_y}};
    Matrix3 m{};
    for (std::size_t c = 0; c < 3; ++c) {
        m[0][c] = xs[c][0];
        m[1][c] = xs[c][1];
        m[2][c] = 1 - xs[c][0] - xs[c][1];
    }
    const std::optional<Matrix3> inverse = invert_matrix3(m);
    const std::optional<Vector3> white = XyzOf(p.wp_x, p.wp_y);
    if (!inverse || !white)
        return std::nullopt;
    // k solves m * k = white; scaling each column by its k makes RGB (1, 1, 1) yield the native
    // white.
    const Vector3 k = Times(*inverse, *white);
    Matrix3 npm = m;
    for (std::size_t row = 0; row < 3; ++row)
        for (std::size_t c = 0; c < 3; ++c)
            npm[row][c] *= k[c];
    const std::optional<Matrix3> toRgb = invert_matrix3(npm);
    if (!toRgb)
        return std::nullopt;
    PanelRgbSpace space;
    space.toRgb_ = *toRgb;
    return space;
}

std::optional<Vector3> PanelRgbSpace::Rgb(double x, double y) const {
    const std::optional<Vector3> xyz = XyzOf(x, y);
    if (!xyz)
        return std::nullopt;
    return Times(toRgb_, *xyz);
}

void clamp_step_direction(Vector3& steps) {
    for (double& step : steps) {
        // Larger steps keep their size and fraction for the caller to truncate.
        if (step < -1 || step > 1)
            continue;
        step = step > 0.1 ? 1.0 : step < -0.1 ? -1.0 : 0.0;
    }
}

std::optional<std::array<int, 3>> calc_step_direction(const std::array<int, 3>& previous, double aimX, double aimY,
                                                      double x, double y) {
    // The previous steps only decide whether unit steps apply; the direction comes from the
    // present error alone.
    for (int step : previous) {
        if (step < -1 || step > 1)
            return std::nullopt;
    }
    double dx = aimX - x;
    // Avoids a division by zero and sends an equal x to the negative branches: with dy = 0.01 the
    // slope is -1000 and blue is lowered.
    if (dx == 0)
        dx = -0.00001;
    const double dy = aimY - y;
    const double slope = dy / dx;
    if (dx > 0 && dy >= 0)
        return std::array<int, 3>{0, 0, -1};
    if (dx < 0 && dy >= 0)
        return slope <= -2 ? std::array<int, 3>{0, 0, -1} : std::array<int, 3>{-1, 0, 0};
    // Here the aim lies below and left of the reading: dx = -0.01 with dy = -0.002 gives slope 0.2
    // and lowers red.
    if (dx < 0)
        return slope <= 0.5 ? std::array<int, 3>{-1, 0, 0} : std::array<int, 3>{0, -1, 0};
    // With dx = 0.004 and dy = -0.002 the slope is -0.5, so green and blue both drop.
    return slope <= -1 ? std::array<int, 3>{0, -1, 0} : std::array<int, 3>{0, -1, -1};
}
