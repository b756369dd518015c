// The gamma curve table operations: straight and bent refits of a stretch (its ends, the moved point, the cells
// around it), the shoulders of a bend, monotony of a rising curve, clamping, percentage scaling and the
// least-squares solver's refusals.
#include "Stellwarden/calibration/engine/GammaCurveFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace {

// T[i] = 2i for every cell, 1022 at the last one (no end correction).
GammaCurve DoubledRamp() {
    GammaCurve curve{};
    for (int i = 0; i < kGammaCurveSize; ++i)
        curve[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(2 * i);
    return curve;
}

// A falling curve 1023 .. 0.
GammaCurve FallingRamp() {
    // Mirrors the identity end for end, so cell i holds identity cell 511 - i: cell 10 has 1002
    // and cell 400 has 222, the ends expected in the falling case below.
    GammaCurve curve = IdentityGammaCurve();
    GammaCurve falling{};
    for (int i = 0; i < kGammaCurveSize; ++i)
        falling[static_cast<std::size_t>(i)] = curve[static_cast<std::size_t>(kGammaCurveSize - 1 - i)];
    return falling;
}

struct FitCase {
    const char* name;
    // A function and not a finished curve, so each case builds a fresh table when it runs.
    GammaCurve (*start)();
    // The stretch runs from x0 to x1 with both ends included; m is the cell being moved and v the
    // value it is dragged to, which may lie outside 0-1023.
    int x0, x1, m, v;
    std::vector<std::pair<int, int>> cells; // index, expected value
};

class Refit : public ::testing::TestWithParam<FitCase> {};

// Every case is checked against the same rules besides its listed cells: nothing outside the
// stretch changes, an end keeps its value unless it is itself the moved point, and the moved cell
// holds the clamped target.
TEST_P(Refit, WritesOnlyTheStretchAndKeepsTheFarEnds) {
    const FitCase& c = GetParam();
    const GammaCurve before = c.start();
    GammaCurve table = before;
    fit_segment(table, c.x0, c.x1, c.m, c.v);
    for (const auto& [index, value] : c.cells)
        EXPECT_EQ(value, table[static_cast<std::size_t>(index)]) << "cell " << index;
    for (int i = 0; i < kGammaCurveSize; ++i) {
        if (i < c.x0 || i > c.x1) {
            ASSERT_EQ(before[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i)]) << "outside, cell " << i;
        }
    }
    if (c.m != c.x0) {
        EXPECT_EQ(before[static_cast<std::size_t>(c.x0)], table[static_cast<std::size_t>(c.x0)]) << "start";
    }
    if (c.m != c.x1) {
        EXPECT_EQ(before[static_cast<std::size_t>(c.x1)], table[static_cast<std::size_t>(c.x1)]) << "end";
    }
    EXPECT_EQ(ClampCurveValue(c.v), table[static_cast<std::size_t>(c.m)]) << "moved point";
}

// Straight cases can be worked out by hand: from (0, 100) to (511, 1023) the slope is 923 / 511,
// so cell 255 is 560.6, stored as 560. The clamp cases show that the line aims at the raw target
// and each cell is clamped afterwards: towards 1500, cell 510 is about 1495 and becomes 1023,
// whereas aiming at 1023 would give 1020.
const FitCase kFitCases[] = {
    {"StartOfWholeCurveStraightens",
     IdentityGammaCurve,
     0,
     511,
     0,
     100,
     {{0, 100}, {1, 101}, {255, 560}, {510, 1021}, {511, 1023}}},
    {"EndOfStretchDrawsLineFromStart",
     IdentityGammaCurve,
     100,
     200,
     200,
     100,
     {{100, 200}, {101, 199}, {150, 150}, {199, 101}, {200, 100}, {201, 402}}},
    {"PointOnTheChordChangesNothing",
     DoubledRamp,
     0,
     510,
     256,
     512,
     {{1, 2}, {100, 200}, {255, 510}, {257, 514}, {509, 1018}}},
    {"BendAboveRisingChord", IdentityGammaCurve, 0, 511, 256, 700, {{0, 0}, {511, 1023}}},
    {"BendBelowRisingChord", IdentityGammaCurve, 64, 448, 200, 250, {{64, 128}, {448, 896}}},
    {"BendOnFallingCurve", FallingRamp, 10, 400, 150, 900, {{10, 1002}, {400, 222}}},
    {"NextToStartJoinsStraight", IdentityGammaCurve, 10, 20, 11, 300, {{10, 20}, {20, 40}}},
    {"NextToEndJoinsStraight", IdentityGammaCurve, 10, 20, 19, 5, {{10, 20}, {20, 40}}},
    {"OneCellStretchInterior", IdentityGammaCurve, 10, 12, 11, 100, {{10, 20}, {12, 24}}},
    {"ValueAboveRangeClampsAtEnd", IdentityGammaCurve, 300, 511, 511, 1500, {{511, 1023}, {510, 1023}}},
    {"ValueBelowRangeClampsAtStart", IdentityGammaCurve, 0, 100, 0, -50, {{0, 0}, {1, 0}, {100, 200}}},
    {"InteriorValueBelowZeroClamps", IdentityGammaCurve, 0, 100, 50, -40, {{0, 0}, {100, 200}}},
};

// Uses the case name as the test name, so names must be unique and free of spaces and punctuation,
// as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Cases, Refit, ::testing::ValuesIn(kFitCases),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(RefitShoulders, SitCloserToTheMovedPointTheFurtherItMoves) {
    const GammaCurve identity = IdentityGammaCurve();
    const SegmentShoulders plan = PlanSegmentShoulders(identity, 0, 511, 256, 700);
    ASSERT_TRUE(plan.hasLeft);
    ASSERT_TRUE(plan.hasRight);
    // The chord at cell 256 is about 512.5, so 700 is a large move, and the shoulders lie 22 cells
    // to either side.
    EXPECT_EQ(234, plan.leftX);
    EXPECT_EQ(278, plan.rightX);

    // The fitted pieces pass through their shoulders.
    GammaCurve table = identity;
    fit_segment(table, 0, 511, 256, 700);
    // A shoulder's height may be fractional, so it goes through the same clamp and truncation as a
    // stored cell before the comparison.
    EXPECT_EQ(ClampCurveValue(plan.leftY), table[234]);
    EXPECT_EQ(ClampCurveValue(plan.rightY), table[278]);

    // A smaller move keeps the shoulders further out.
    const SegmentShoulders small = PlanSegmentShoulders(identity, 0, 511, 256, 540);
    EXPECT_LT(small.leftX, plan.leftX);
    EXPECT_GT(small.rightX, plan.rightX);

    // Next to an end there is no shoulder on that side.
    const SegmentShoulders edge = PlanSegmentShoulders(identity, 10, 20, 11, 300);
    EXPECT_FALSE(edge.hasLeft);
    EXPECT_TRUE(edge.hasRight);
}

struct MonotonyCase {
    int x0, x1, m, v;
};

// On a rising curve a point moved within the values of the stretch's ends leaves the stretch rising and between
// those values.
class RefitMonotony : public ::testing::TestWithParam<MonotonyCase> {};

TEST_P(RefitMonotony, RisingStretchStaysRisingBetweenItsEnds) {
    const MonotonyCase& c = GetParam();
    GammaCurve table = IdentityGammaCurve();
    // Both limits are read before the refit, which writes into the same table.
    const int low = table[static_cast<std::size_t>(c.x0)];
    const int high = table[static_cast<std::size_t>(c.x1)];
    fit_segment(table, c.x0, c.x1, c.m, c.v);
    for (int i = c.x0; i <= c.x1; ++i) {
        const int value = table[static_cast<std::size_t>(i)];
        ASSERT_GE(value, low) << i;
        ASSERT_LE(value, high) << i;
        // The first cell has no predecessor within the stretch, and at x0 = 0 the index i - 1
        // would fall outside the table.
        if (i > c.x0) {
            ASSERT_GE(value, table[static_cast<std::size_t>(i - 1)]) << i;
        }
    }
}

// Every target lies between the identity values of its stretch's ends; 100..300, for example,
// spans 200 to 600. Points 101 and 299 sit right beside an end, where one side has no shoulder.
INSTANTIATE_TEST_SUITE_P(Cases, RefitMonotony,
                         ::testing::Values(MonotonyCase{0, 511, 256, 700}, MonotonyCase{0, 511, 256, 300},
                                           MonotonyCase{0, 511, 100, 400}, MonotonyCase{0, 511, 400, 900},
                                           MonotonyCase{100, 300, 200, 350}, MonotonyCase{100, 300, 101, 210},
                                           MonotonyCase{100, 300, 299, 590}, MonotonyCase{0, 511, 256, 1000}));

// Every interior drag over a grid of stretches, points and values on the identity curve: the moved cell ends at
// exactly the value dragged to, and the stretch's ends keep theirs.
TEST(RefitGrid, EveryMovedCellEndsAtItsValue) {
    const GammaCurve identity = IdentityGammaCurve();
    // Counts the refits done, because the skips below could otherwise empty the grid and let the
    // test pass without checking anything.
    int drags = 0;
    for (int x0 : {0, 37, 100, 255, 400}) {
        for (int x1 : {x0 + 2, x0 + 5, x0 + 64, 300, 511}) {
            if (x1 <= x0 || x1 > 511)
                continue;
            for (int step = 1; step < 8; ++step) {
                // Integer division makes short stretches fall on an end: with x1 = x0 + 2, steps 1
                // to 3 give m = x0 and are skipped, and steps 4 to 7 all give x0 + 1.
                const int m = x0 + (x1 - x0) * step / 8;
                if (m <= x0 || m >= x1)
                    continue;
                // 31 x 33 = 1023, so the values include both limits and none needs clamping; the
                // moved cell can be compared with v itself.
                for (int v = 0; v <= 1023; v += 31) {
                    GammaCurve table = identity;
                    fit_segment(table, x0, x1, m, v);
                    ++drags;
                    ASSERT_EQ(table[static_cast<std::size_t>(m)], v) << x0 << ".." << x1 << " m " << m;
                    ASSERT_EQ(table[static_cast<std::size_t>(x0)], identity[static_cast<std::size_t>(x0)]);
                    ASSERT_EQ(table[static_cast<std::size_t>(x1)], identity[static_cast<std::size_t>(x1)]);
                }
            }
        }
    }
    EXPECT_GT(drags, 1000) << "the grid covers many drags";
}

TEST(RefitGrid, CellsWhoseExactValueIsAnIntegerKeepIt) {
    // The stretch 100..300 on the identity: dragging 200 to 350 gives 350 (not 349), and a straight refit of a
    // line whose exact values are integers writes those integers.
    GammaCurve table = IdentityGammaCurve();
    // Cells are stored truncated, so a fitted value a hair below 350 through floating-point error
    // would be stored as 349 unless the refit guards against it.
    fit_segment(table, 100, 300, 200, 350);
    EXPECT_EQ(table[200], 350);
    GammaCurve line = IdentityGammaCurve();
    fill_lut_linear(line, 30, 330, 330, 960); // slope 3 from T[30] = 60
    for (int i = 31; i <= 330; ++i)
        ASSERT_EQ(line[static_cast<std::size_t>(i)], 60 + 3 * (i - 30)) << i;
}

struct BendCase {
    const char* name;
    int x0, x1, m, v;
};

// Bends of short stretches pulled hard towards one end: the quadratics overshoot, but the curve never falls.
class ShortBend : public ::testing::TestWithParam<BendCase> {};

// Walks the whole curve and not just the stretch, so a step down where the stretch joins its
// neighbours is caught as well.
TEST_P(ShortBend, TheWholeCurveNeverFalls) {
    const BendCase& c = GetParam();
    GammaCurve table = IdentityGammaCurve();
    fit_segment(table, c.x0, c.x1, c.m, c.v);
    EXPECT_EQ(table[static_cast<std::size_t>(c.m)], c.v);
    for (int i = 1; i < kGammaCurveSize; ++i)
        ASSERT_GE(table[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i - 1)]) << "cell " << i;
}

// All targets lie within the values of their stretch's ends, without which a non-falling result
// would be impossible. Some sit right on the limit: 100..104 spans 200 to 208 and is pulled to
// both, so the cells between the moved point and that end have to be level.
INSTANTIATE_TEST_SUITE_P(Cases, ShortBend,
                         ::testing::Values(BendCase{"FourCellsPulledDown", 100, 104, 102, 200},
                                           BendCase{"FourCellsPulledUp", 100, 104, 102, 208},
                                           BendCase{"TenCellsNearStart", 200, 210, 207, 401},
                                           BendCase{"TenCellsNearEnd", 200, 210, 203, 419},
                                           BendCase{"TwentyCellsLowPoint", 50, 70, 64, 101},
                                           BendCase{"TwentyCellsHighPoint", 50, 70, 56, 139},
                                           BendCase{"AtTheTop", 490, 511, 500, 1022},
                                           BendCase{"AtTheBottom", 0, 12, 8, 1},
                                           BendCase{"ThirtyCellsFlatToTheStart", 300, 330, 320, 600}),
                         [](const auto& info) { return info.param.name; });

TEST(NonFallingRange, LimitsADragToTheCellsThatStay) {
    const GammaCurve identity = IdentityGammaCurve();
    // A stretch of -1, -1 means that a single cell is dragged without one. The limits come from
    // the nearest cells that stay put: lone cell 50 lies between 98 and 102. At the ends of the
    // table, where a neighbour is missing, 0 or 1023 takes its place.
    struct Case {
        const char* name;
        int x0, x1, m, low, high;
    } cases[] = {
        {"interior point: the stretch's ends", 100, 200, 150, 200, 400},
        {"moved start: the cell before it and the far end", 100, 200, 100, 198, 400},
        {"moved end: the far start and the cell after it", 100, 200, 200, 200, 402},
        {"lone cell: its neighbours", -1, -1, 50, 98, 102},
        {"first cell alone", -1, -1, 0, 0, 2},
        {"last cell alone", -1, -1, 511, 1020, 1023},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CurveValueRange range = NonFallingRange(identity, c.x0, c.x1, c.m);
        EXPECT_EQ(range.low, c.low);
        EXPECT_EQ(range.high, c.high);
    }
}

TEST(ClampCurveValue, StoresWithinTenBitsTruncatingTowardZero) {
    // Truncation, not rounding: 600.999 is stored as 600. Not-a-number needs its own case because
    // it fails every ordered comparison and converting it to an integer is undefined in C++; it
    // must come out as 0.
    const std::pair<double, int> cases[] = {
        {1023.7, 1023}, {1024.2, 1023}, {-3.2, 0},
        {600.999, 600}, {511.9, 511},   {0.0, 0},
        {1023, 1023},   {1e9, 1023},    {std::numeric_limits<double>::quiet_NaN(), 0}};
    for (const auto& [value, stored] : cases)
        EXPECT_EQ(stored, ClampCurveValue(value)) << value;
}

TEST(FillLinear, InteriorPointDrawsTheChordUpToIt) {
    GammaCurve table{};
    table[10] = 100;
    table[20] = 200;
    // With the point inside the stretch the target 999 is ignored: the line follows the chord from
    // 100 to 200, ten per cell, and stops at cell 15 with 150. The cells from 16 to 19 are left
    // for the caller.
    fill_lut_linear(table, 10, 20, 15, 999);
    EXPECT_EQ(100, table[10]);
    EXPECT_EQ(110, table[11]);
    EXPECT_EQ(150, table[15]);
    EXPECT_EQ(0, table[16]);
}

TEST(RefitArguments, OutsideTheirRangesChangeNothing) {
    const GammaCurve identity = IdentityGammaCurve();
    // In order: an empty stretch, reversed ends, a start below the table, an end beyond its last
    // index 511, and a point past either end of the stretch.
    const int cases[][4] = {{5, 5, 5, 0},   {20, 10, 15, 0}, {-1, 10, 5, 0},
                            {0, 512, 5, 0}, {10, 20, 21, 0}, {10, 20, 9, 0}};
    for (const auto& c : cases) {
        GammaCurve table = identity;
        fit_segment(table, c[0], c[1], c[2], c[3]);
        fill_lut_linear(table, c[0], c[1], c[2], c[3]);
        EXPECT_EQ(identity, table) << c[0] << ".." << c[1] << " at " << c[2];
    }
}

class ScalePercent : public ::testing::Test {
protected:
    ScalePercent() {
        for (GammaCurve& curve : base)
            curve = IdentityGammaCurve();
        for (GammaCurve& curve : destination)
            curve.fill(7);
    }
    GammaCurveBlock base{};
    GammaCurveBlock destination{};
};

TEST_F(ScalePercent, HundredReproducesAFullCurve) {
    scale_lut_percent(destination, base, 100, 2);
    EXPECT_EQ(base[2], destination[2]);
    for (int other : {0, 1, 3})
        EXPECT_EQ(7, destination[static_cast<std::size_t>(other)][100]) << "channel " << other;
}

TEST_F(ScalePercent, HalvesWithHalvesGoingUp) {
    // 3 and 5 halve to 1.5 and 2.5, which become 2 and 3; rounding to even would give 2 for both.
    // The last cell goes from 511.5 to 512 in the same way.
    base[0][1] = 3;
    base[0][2] = 5;
    scale_lut_percent(destination, base, 50, 0);
    EXPECT_EQ(0, destination[0][0]);
    EXPECT_EQ(2, destination[0][1]);
    EXPECT_EQ(3, destination[0][2]);
    EXPECT_EQ(100, destination[0][100]);
    EXPECT_EQ(512, destination[0][511]);
}

TEST_F(ScalePercent, ScalesToThePercentOfFullOutputWhateverTheBaseEnd) {
    base[1] = DoubledRamp(); // ends at 1022
    scale_lut_percent(destination, base, 80, 1);
    // The percentage refers to 1023 and not to the curve's own end of 1022: 0.8 x 1023 = 818.4,
    // stored as 818.
    EXPECT_EQ(818, destination[1][511]);
    // The base was not touched by the first call, so 150 % starts again from the ramp. Cell 400
    // would reach about 1201 and is clamped.
    scale_lut_percent(destination, base, 150, 1);
    EXPECT_EQ(1023, destination[1][511]);
    EXPECT_EQ(1023, destination[1][400]);
    EXPECT_EQ(300, destination[1][100]); // 150 % of 200 x 1023 / 1022 = 300.3
}

TEST_F(ScalePercent, BaseEndingAtZeroIsCopied) {
    // The scaling is relative to the base's last cell, and with 0 there no factor exists that
    // could reach 80 %. The curve is therefore taken over unscaled, cell 100 keeping its 40.
    base[3].fill(0);
    base[3][100] = 40;
    scale_lut_percent(destination, base, 80, 3);
    EXPECT_EQ(base[3], destination[3]);
}

TEST(LeastSquares, QuadraticThroughThreePointsAndLineThroughTwo) {
    const double x[3] = {0, 192, 256};
    const double y[3] = {5, 400, 100};
    double c[3] = {};
    // Three points fix a quadratic exactly, so the fit has to pass through them all. Coefficients
    // come back with the constant first.
    lstsq(x, y, 3, 2, c);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(y[k], c[0] + c[1] * x[k] + c[2] * x[k] * x[k], 1e-6) << k;

    double line[2] = {};
    // Only the first two points are used, (0, 5) and (192, 400), hence the intercept 5 and the
    // slope 395 / 192.
    lstsq(x, y, 2, 1, line);
    EXPECT_NEAR(5, line[0], 1e-9);
    EXPECT_NEAR(395.0 / 192, line[1], 1e-12);
}

TEST(LeastSquares, RefusesDegreesThePointsCannotCarry) {
    const double x[2] = {0, 10};
    const double y[2] = {1, 2};
    // Two points carry a line at most, so degrees 2 and 3 are refused, and degree 0 is refused as
    // well.
    for (int degree : {2, 0, 3}) {
        // Degree 3 has four coefficients, so the array has room for them all. The negative marks
        // show that a refused call leaves the output as it was.
        double c[4] = {-1, -2, -3, -4};
        ::testing::internal::CaptureStderr();
        lstsq(x, y, 2, degree, c);
        EXPECT_EQ("Error : Illegal parameter in lstsq()\n", ::testing::internal::GetCapturedStderr());
        EXPECT_EQ(-1, c[0]);
        EXPECT_EQ(-2, c[1]);
        EXPECT_EQ(-3, c[2]);
    }
}

} // namespace
