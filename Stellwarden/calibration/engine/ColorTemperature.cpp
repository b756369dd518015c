/*
 * Finds the colour temperature by walking the table until the colour lies between two neighbouring
 * lines, then interpolates the reciprocal temperature between them. Daylight white (X 95.05, Y
 * 100, Z 108.88) has u 0.1978 and v 0.3122, falls between the lines at 150 and 175 per megakelvin
 * with p near 0.15, and so gives about 153.8, or 6500 K.
 */
#include "Stellwarden/calibration/engine/ColorTemperature.h"

#include <cfloat>
#include <cmath>
#include <iterator>

namespace {

// One isotemperature line of Robertson's table (Wyszecki and Stiles): reciprocal temperature in 1/K, the CIE
// 1960 u, v of its point on the locus and its slope.
struct IsotemperatureLine {
    double r;
    double u;
    double v;
    double t;
};

constexpr double kPerMegakelvin = 1e-6;

// The rows must stay in ascending order of r, as neighbours are interpolated. The first r is
// DBL_MIN instead of 0, so that a colour exactly on that line does not divide by zero.
constexpr IsotemperatureLine kLines[] = {
    {DBL_MIN, 0.18006, 0.26352, -0.24341},
    {10 * kPerMegakelvin, 0.18066, 0.26589, -0.25479},
    {20 * kPerMegakelvin, 0.18133, 0.26846, -0.26876},
    {30 * kPerMegakelvin, 0.18208, 0.27119, -0.28539},
    {40 * kPerMegakelvin, 0.18293, 0.27407, -0.30470},
    {50 * kPerMegakelvin, 0.18388, 0.27709, -0.32675},
    {60 * kPerMegakelvin, 0.18494, 0.28021, -0.35156},
    {70 * kPerMegakelvin, 0.18611, 0.28342, -0.37915},
    {80 * kPerMegakelvin, 0.18740, 0.28668, -0.40955},
    {90 * kPerMegakelvin, 0.18880, 0.28997, -0.44278},
    {100 * kPerMegakelvin, 0.19032, 0.29326, -0.47888},
    {125 * kPerMegakelvin, 0.19462, 0.30141, -0.58204},
    {150 * kPerMegakelvin, 0.19962, 0.30921, -0.70471},
    {175 * kPerMegakelvin, 0.20525, 0.31647, -0.84901},
    {200 * kPerMegakelvin, 0.21142, 0.32312, -1.0182},
    {225 * kPerMegakelvin, 0.21807, 0.32909, -1.2168},
    {250 * kPerMegakelvin, 0.22511, 0.33439, -1.4512},
    {275 * kPerMegakelvin, 0.23247, 0.33904, -1.7298},
    {300 * kPerMegakelvin, 0.24010, 0.34308, -2.0637},
    {325 * kPerMegakelvin, 0.24792, 0.34655, -2.4681},
    {350 * kPerMegakelvin, 0.25591, 0.34951, -2.9641},
    {375 * kPerMegakelvin, 0.26400, 0.35200, -3.5814},
    {400 * kPerMegakelvin, 0.27218, 0.35407, -4.3633},
    {425 * kPerMegakelvin, 0.28039, 0.35577, -5.3762},
    {450 * kPerMegakelvin, 0.28863, 0.35714, -6.7262},
    {475 * kPerMegakelvin, 0.29685, 0.35823, -8.5955},
    {500 * kPerMegakelvin, 0.30505, 0.35907, -11.324},
    {525 * kPerMegakelvin, 0.31320, 0.35968, -15.628},
    {550 * kPerMegakelvin, 0.32129, 0.36011, -23.325},
    {575 * kPerMegakelvin, 0.32931, 0.36038, -40.770},
    {600 * kPerMegakelvin, 0.33724, 0.36051, -116.45},
};

constexpr double kNoLight = 1e-20;

// Gives the failure both ways, so *cct never keeps an old value.
int NoTemperature(double* cct) {
    *cct = -1;
    return -1;
}

} // namespace

int xyz_to_cct(const double X, const double Y, const double Z, double* cct) {
    if (X < kNoLight && Y < kNoLight && Z < kNoLight)
        return NoTemperature(cct);
    const double denominator = X + 15.0 * Y + 3.0 * Z;
    // Written as a negation so that NaN is refused too.
    if (!(denominator > 0))
        return NoTemperature(cct); // negative components with no chromaticity
    const double u = 4.0 * X / denominator;
    const double v = 6.0 * Y / denominator;

    double previous = 0;
    for (std::size_t i = 0; i < std::size(kLines); ++i) {
        const IsotemperatureLine& line = kLines[i];
        // The sign tells on which side of the line the colour lies; the size is not yet a true
        // distance.
        const double d = (v - line.v) - line.t * (u - line.u);
        // Zero counts as not negative. A colour exactly on a line reached from the positive side
        // is thus found one row later, with p = 0, which gives that line's own temperature.
        if (i > 0 && (previous < 0) != (d < 0)) {
            const IsotemperatureLine& before = kLines[i - 1];
            // Dividing by this root turns the offset into the perpendicular distance, which makes
            // lines of different slope comparable.
            const double dBefore = previous / std::sqrt(1.0 + before.t * before.t);
            const double dHere = d / std::sqrt(1.0 + line.t * line.t);
            // The two distances differ in sign, so the divisor is not zero and p stays between 0
            // and 1.
            const double p = dBefore / (dBefore - dHere);
            *cct = 1.0 / (before.r + p * (line.r - before.r));
            return 0;
        }
        previous = d;
    }
    return NoTemperature(cct);
}
