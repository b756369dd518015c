// The arithmetic of the white-point tuning: the panel's RGB of a chromaticity, from its primaries and native
// white (the normalised primary matrix), and the rules that turn small steps into unit steps.
#pragma once

#include "Stellwarden/calibration/engine/TuningState.h"

#include <array>
#include <optional>

using Matrix3 = std::array<std::array<double, 3>, 3>;
using Vector3 = std::array<double, 3>;

// The inverse by the adjugate; nothing for a matrix whose determinant is 0 (or too small to divide by).
std::optional<Matrix3> invert_matrix3(const Matrix3& m);

// The RGB space of a panel: RGB of a chromaticity with the native white at (1, 1, 1).
class PanelRgbSpace {
public:
    // Nothing when the primaries are degenerate or a chromaticity has y = 0.
    static std::optional<PanelRgbSpace> Build(const ST_BASE_PRIMARIES& primaries);
    // The RGB of (x, y) at luminance 1; nothing when y is 0.
    std::optional<Vector3> Rgb(double x, double y) const;

private:
    Matrix3 toRgb_{};
};

// Each value inside [-1, 1] becomes +1 above 0.1, -1 below -0.1, else 0; others stay.
void clamp_step_direction(Vector3& steps);

// Unit steps (R, G, B) that move a reading towards the aim by decreasing one or two gains, when the previous
// integer steps were all -1, 0 or 1; nothing otherwise.
std::optional<std::array<int, 3>> calc_step_direction(const std::array<int, 3>& previous, double aimX, double aimY,
                                                      double x, double y);
