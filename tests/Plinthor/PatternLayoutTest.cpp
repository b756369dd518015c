// Grid and figure numbers of the pattern for known screens.
#include "Plinthor/PatternLayout.h"

#include <gtest/gtest.h>

namespace plinthor {
namespace {

// The first two numbers are the input and the rest the expected layout. Cell sizes are in pixels.
struct GridCase {
    int width;
    int height;
    int cols;
    int rows;
    int cellWidth;
    int cellHeight;
    int bandCell;
};

class GridOfScreen : public ::testing::TestWithParam<GridCase> {};

TEST_P(GridOfScreen, MatchesCellCountsSizesAndBandCell) {
    const GridCase& c = GetParam();
    const PatternLayout layout = ComputePatternLayout(c.width, c.height, 32);
    // A square screen counts as landscape, which the 1000 x 1000 case covers.
    EXPECT_EQ(layout.landscape, c.width >= c.height);
    EXPECT_EQ(layout.cols, c.cols);
    EXPECT_EQ(layout.rows, c.rows);
    EXPECT_EQ(layout.cellWidth, c.cellWidth);
    EXPECT_EQ(layout.cellHeight, c.cellHeight);
    EXPECT_EQ(layout.shortSideCells, layout.landscape ? c.rows : c.cols);
    EXPECT_EQ(layout.bandCell, c.bandCell);
}

// Cell sizes are whole pixels, rounded down: 1920 / 32 is 60, while 1366 / 32 is 42.69 and gives
// 42. Cells need not be square, as 848 x 480 shows with 848 / 20 = 42 and 480 / 12 = 40.
INSTANTIATE_TEST_SUITE_P(Screens, GridOfScreen,
                         ::testing::Values(
                             // Reduced by common factors, then capped.
                             GridCase{1920, 1080, 32, 18, 60, 60, 11}, GridCase{1920, 1200, 32, 20, 60, 60, 12},
                             GridCase{1366, 768, 32, 18, 42, 42, 11}, GridCase{1280, 1024, 20, 16, 64, 64, 10},
                             GridCase{1024, 768, 16, 12, 64, 64, 7}, GridCase{640, 480, 16, 12, 40, 40, 7},
                             GridCase{1000, 1000, 4, 4, 250, 250, 2},
                             // Portrait: caps exchanged, k from the columns.
                             GridCase{1080, 1920, 18, 32, 60, 60, 11}, GridCase{1200, 1920, 20, 32, 60, 60, 12},
                             GridCase{768, 1366, 18, 32, 42, 42, 11},
                             // The screens whose cell counts are fixed, in both orientations.
                             GridCase{1360, 768, 28, 16, 48, 48, 10}, GridCase{768, 1360, 16, 28, 48, 48, 10},
                             GridCase{1280, 720, 28, 16, 45, 45, 10}, GridCase{720, 1280, 16, 28, 45, 45, 10},
                             GridCase{848, 480, 20, 12, 42, 40, 7}, GridCase{480, 848, 12, 20, 40, 42, 7}),
                         [](const ::testing::TestParamInfo<GridCase>& info) {
                             // Names such as 1920x1080 must be unique within the suite, so a
                             // screen can be listed only once.
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

TEST(GridOfScreen, LeavesTheRemainderBeyondTheLastCell) {
    const PatternLayout layout = ComputePatternLayout(1366, 768, 32);
    // 32 cells of 42 cover 1344 of 1366 pixels, and 18 cover 756 of 768.
    EXPECT_EQ(layout.width - layout.cols * layout.cellWidth, 22);
    EXPECT_EQ(layout.height - layout.rows * layout.cellHeight, 12);
}

TEST(GridOfScreen, TinyScreenStillHasCellsOfAPixel) {
    const PatternLayout layout = ComputePatternLayout(6, 4, 32);
    EXPECT_EQ(layout.cols, 12);
    EXPECT_EQ(layout.rows, 8);
    // Six pixels over 12 columns would round down to 0. The size is held at 1, so this grid is
    // larger than the screen.
    EXPECT_EQ(layout.cellWidth, 1);
    EXPECT_EQ(layout.cellHeight, 1);
}

TEST(FigureLayout, TurnsPortraitScreensIntoTheirLandscapeForm) {
    const PatternLayout portrait = ComputePatternLayout(480, 848, 32);
    const PatternLayout figures = FigureLayout(portrait);
    EXPECT_TRUE(figures.landscape);
    EXPECT_EQ(figures.width, 848);
    EXPECT_EQ(figures.height, 480);
    EXPECT_EQ(figures.cols, 20);
    EXPECT_EQ(figures.rows, 12);
    EXPECT_EQ(figures.cellWidth, 42);
    EXPECT_EQ(figures.cellHeight, 40);
    // The sides, counts and cell sizes change places, but the band cell is carried over unchanged.
    // A layout that is already landscape comes back equal to its input.
    EXPECT_EQ(figures.bandCell, portrait.bandCell);

    const PatternLayout landscape = ComputePatternLayout(1920, 1080, 32);
    EXPECT_EQ(FigureLayout(landscape), landscape);
}

TEST(FigurePlaces, FullHdScreen) {
    const PatternLayout layout = ComputePatternLayout(1920, 1080, 32);
    // Six cells of bars centred across the screen, 45 pixels each.
    EXPECT_EQ(BarSpan(layout, 0), (PixelSpan{780, 825}));
    // Six cells of 60 make 360 pixels, starting at (1920 - 360) / 2 = 780. Eight bars share them
    // at 45 each, so bar 7 starts at 780 + 7 * 45 = 1095. A span's end is the start of the next
    // bar.
    EXPECT_EQ(BarSpan(layout, 7), (PixelSpan{1095, 1140}));
    EXPECT_EQ(UpperGreyRow(layout), 2);
    EXPECT_EQ(RampTopRow(layout), 3);
    EXPECT_EQ(LogoEllipseSize(layout), (EllipseSize{102, 102}));
}

TEST(FigurePlaces, FewerThanFourteenRowsMoveTheUpperFigures) {
    const PatternLayout layout = ComputePatternLayout(1024, 768, 32);
    // This screen has 12 rows, so both figures sit one row higher than on the 18 rows of Full HD.
    EXPECT_EQ(UpperGreyRow(layout), 1);
    EXPECT_EQ(RampTopRow(layout), 2);
    // Portrait screens count their columns.
    const PatternLayout portrait = FigureLayout(ComputePatternLayout(768, 1024, 32));
    EXPECT_EQ(UpperGreyRow(portrait), 1);
    EXPECT_EQ(RampTopRow(portrait), 2);
}

TEST(FigurePlaces, LogoEllipsesGrowOnTheSmallFixedScreens) {
    struct Case {
        int width;
        int height;
        EllipseSize size;
    };
    // The portrait case is passed without FigureLayout, so its size comes from the 42 x 48
    // orientation of the screen itself and is not the landscape size with its sides exchanged.
    for (const Case& c : {Case{848, 480, {88, 81}}, Case{640, 480, {81, 81}}, Case{1280, 720, {85, 85}},
                          Case{480, 848, {54, 59}}, Case{1024, 768, {112, 112}}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_EQ(LogoEllipseSize(ComputePatternLayout(c.width, c.height, 32)), c.size);
    }
}

TEST(RampSteps, TrueColourFullHdOverlapsAndEndsAtFullLevel) {
    const std::vector<RampStep> steps = RampSteps(ComputePatternLayout(1920, 1080, 32));
    // The ramp runs from 240 to 1680, which is 1440 pixels or 24 cells. Over 256 levels that is
    // 5.625 pixels each, but the pitch is cut to 5, so 1440 / 5 = 288 steps are needed to reach
    // the end.
    ASSERT_EQ(steps.size(), 288u);
    EXPECT_EQ(steps.front(), (RampStep{{240, 245}, 0}));
    // A width of 5.625 at a pitch of 5: each step reaches into the next.
    EXPECT_EQ(steps[1], (RampStep{{245, 250}, 0}));
    EXPECT_EQ(steps[100], (RampStep{{740, 745}, 99}));
    // The level is 255 * i / 256 rounded down, so step 255 gives 254. From step 256 on it must
    // stay at 255 and not run past the range.
    EXPECT_EQ(steps[255].level, 254);
    for (std::size_t i = 256; i < steps.size(); ++i)
        EXPECT_EQ(steps[i].level, 255) << i;
    EXPECT_EQ(steps.back().span, (PixelSpan{1675, 1680}));
}

TEST(RampSteps, EightBitFullHdHasThePaletteLevels) {
    const std::vector<RampStep> steps = RampSteps(ComputePatternLayout(1920, 1080, 8));
    ASSERT_EQ(steps.size(), 32u);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(steps[i].span, (PixelSpan{240 + 45 * i, 285 + 45 * i}));
        // With 32 steps of 45 pixels the division is by 32, so the last level is 255 * 31 / 32 =
        // 247 and full level is not reached.
        EXPECT_EQ(steps[i].level, 255 * i / 32);
    }
}

TEST(RampSteps, NoStepsOnEightOrFewerColumns) {
    // This screen has 4 columns. On the wider grids tested here the ramp spans eight columns fewer
    // than the grid, so nothing is left for it.
    EXPECT_TRUE(RampSteps(ComputePatternLayout(1000, 1000, 32)).empty());
}

TEST(RampSteps, RampNarrowerThanItsLevelsStillEnds) {
    // 600 x 400 has 12 x 8 cells of 50: 200 pixels for 256 levels.
    const std::vector<RampStep> steps = RampSteps(ComputePatternLayout(600, 400, 32));
    // 200 / 256 rounds down to a pitch of 0, which would never advance. One pixel is the least,
    // giving 200 steps and a last level of 198.
    ASSERT_EQ(steps.size(), 200u);
    // One pixel a step, each a level higher than the last but one.
    EXPECT_EQ(steps.front().span, (PixelSpan{200, 201}));
    EXPECT_EQ(steps.back().span, (PixelSpan{399, 400}));
    EXPECT_EQ(steps.back().level, 255 * 199 / 256);
}

} // namespace
} // namespace plinthor
