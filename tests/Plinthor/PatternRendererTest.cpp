// Pixels of rendered patterns: landscape and portrait at true colour, and the 8-bit palette form.
#include "Plinthor/PatternRenderer.h"
#include "Plinthor/LogoPictures.h"
#include "Plinthor/RampPalette.h"

#include <QDir>
#include <gtest/gtest.h>

#include <string>

namespace plinthor {
namespace {

// Renders the test pattern at several sizes and depths and checks the result by its pixels.
// ExpectPixels takes a rendered image and a list of points, each with the name of a figure and the
// colour due there; logos are instead cut out and compared as whole pictures, and the palette is
// checked by its entries. Expected positions follow from the cell size: 1920 x 1080 holds 32 x 18
// cells of 60 pixels, so cell row 16 starts at y = 960. Points on both sides of an edge make a
// shift of a single pixel fail. The tests share no state and can run in any order.
constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kSilver = 0xFFC0C0C0;

QRgb Grey(int v) {
    return qRgb(v, v, v);
}

// Masks off the alpha byte, so colours that differ only in alpha compare equal. A failure then
// prints six digits, such as C0C0C0 for kSilver.
std::string Hex(QRgb colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour & 0xFFFFFFu);
    return text;
}

struct PixelCase {
    const char* what;
    int x;
    int y;
    QRgb colour;
};

// Returns void because a fatal assertion can only stand in a function that does. ASSERT_TRUE
// leaves this helper alone: the calling test goes on after it, while a wrong colour is reported
// and the next case still runs.
void ExpectPixels(const QImage& image, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases) {
        // A point outside the image ends the list here, before pixel() is asked for a position
        // that does not exist.
        ASSERT_TRUE(image.valid(c.x, c.y)) << c.what;
        EXPECT_EQ(Hex(image.pixel(c.x, c.y)), Hex(c.colour)) << c.what << " at (" << c.x << ", " << c.y << ")";
    }
}

// Pictures to look at, beside the build's other output.
void SavePicture(const QImage& image, const QString& name) {
    const QString folder = QStringLiteral(PLINTHOR_PICTURE_DIR);
    // mkpath also succeeds when the folder is already there. Its result is not looked at, since a
    // folder that could not be made shows up as a failed save.
    QDir().mkpath(folder);
    EXPECT_TRUE(image.save(folder + "/" + name));
}

TEST(RenderedPattern, LandscapeFullHd) {
    const QImage image = RenderPattern(1920, 1080, 32);
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    SavePicture(image, "pattern-1920x1080.png");
    // Rows such as 500 and 541 keep clear of the grid, which would hide the figure at y = 540 = 9
    // * 60. Bars are found by dividing: (1120 - 780) / 45 gives bar 7. On the ramps 1440 pixels
    // for 256 levels make steps of 5 pixels, so x = 742 lies in step (742 - 240) / 5 = 100, and x
    // = 1678 in step 287, past the last level, where the colour stays at 255.
    ExpectPixels(image,
                 {
                     {"screen outline, top left", 0, 0, kWhite},
                     {"screen outline, bottom right", 1919, 1079, kWhite},
                     {"grid line", 60, 500, kWhite},
                     {"between grid lines", 61, 500, kBlack},
                     {"corner circle fill", 10, 90, kBlack},
                     {"corner logo ellipse", 45, 90, kSilver},
                     {"corner logo ground", 57, 72, kSilver},
                     // The centre ring, 5 pixels wide, reaches n * cw / 2 = 540 to the left of the centre.
                     {"left of the centre ring", 419, 541, kBlack},
                     {"centre ring, outer pixel", 420, 541, kWhite},
                     {"centre ring, inner pixel", 424, 541, kWhite},
                     {"inside the centre ring", 425, 541, kBlack},
                     {"corner circle's right edge", 179, 91, kWhite},
                     {"centre disc", 850, 541, kSilver},
                     {"centre logo ground", 893, 507, kSilver},
                     // Line band: white line at k * ch = 660, columns down to H - 3 * ch = 900, grey outline below.
                     {"band top line", 101, 660, kWhite},
                     {"band even column", 100, 700, kWhite},
                     {"band odd column", 101, 700, kBlack},
                     {"band bottom outline", 101, 900, kSilver},
                     {"band bottom, even column", 100, 900, kWhite},
                     // Grey steps: rising in cell row 16, falling in cell row 2; 45-pixel bars from x = 780.
                     {"rising row, before the first bar", 780, 990, kWhite},
                     {"rising row, bar 0", 800, 990, Grey(0)},
                     {"rising row, bar 1", 845, 990, Grey(36)},
                     {"rising row, bar 7", 1120, 990, Grey(250)},
                     {"falling row, bar 0", 800, 150, Grey(250)},
                     {"falling row, bar 3", 935, 150, Grey(145)},
                     {"falling row, bar 7", 1120, 150, Grey(0)},
                     {"grid line above the falling row", 800, 120, kWhite},
                     // Ramps from y = 180 to 300, x = 240 to 1680; step 100 at level 99.
                     {"red ramp", 742, 195, qRgb(99, 0, 0)},
                     {"green ramp", 742, 225, qRgb(0, 99, 0)},
                     {"blue ramp", 742, 255, qRgb(0, 0, 99)},
                     {"grey ramp", 742, 285, Grey(99)},
                     {"red ramp end", 1678, 195, qRgb(255, 0, 0)},
                     {"ramp outline at the bottom", 1000, 300, kWhite},
                     // Colour bars in cell row 15.
                     {"bar white", 800, 930, kWhite},
                     {"bar yellow", 845, 930, qRgb(255, 255, 0)},
                     {"bar cyan", 890, 930, qRgb(0, 255, 255)},
                     {"bar green", 935, 930, qRgb(0, 255, 0)},
                     {"bar magenta", 980, 930, qRgb(255, 0, 255)},
                     {"bar red", 1025, 930, qRgb(255, 0, 0)},
                     {"bar blue", 1070, 930, qRgb(0, 0, 255)},
                     {"bar black", 1115, 930, kBlack},
                     // Colour squares in cell row 10, 30 x 30 pixels, at both ends.
                     {"left square black", 15, 615, kBlack},
                     {"left square blue", 45, 615, qRgb(0, 0, 255)},
                     {"shared outline", 60, 615, kWhite},
                     {"left square white", 225, 615, kWhite},
                     {"left square grey", 15, 645, Grey(128)},
                     {"left square navy", 45, 645, qRgb(0, 0, 128)},
                     {"left square teal", 165, 645, qRgb(0, 128, 128)},
                     {"left square silver", 225, 645, kSilver},
                     {"right square blue", 1725, 615, qRgb(0, 0, 255)},
                     {"right square olive", 1875, 645, qRgb(128, 128, 0)},
                 });
}

TEST(RenderedPattern, PortraitFullHdTurnsTheFiguresClockwise) {
    const QImage image = RenderPattern(1080, 1920, 32);
    ASSERT_EQ(image.size(), QSize(1080, 1920));
    SavePicture(image, "pattern-1080x1920.png");
    // These points are landscape points turned: (x, y) goes to (1080 - y, x), so the red ramp's
    // (742, 195) becomes (885, 742) and the blue square's (45, 615) becomes (465, 45). For exact
    // edges the last pixel counts, 1079 - y: the band's line at y = 660 lands on x = 419 and its
    // outline at y = 900 on x = 179. When a landscape figure moves, its portrait point must move
    // with it.
    ExpectPixels(image, {
                            {"grid line", 60, 500, kWhite},
                            {"centre logo ground", 540 - 67, 960 - 33, kSilver},
                            // The band lies between x = 179 and 420, its lines across at every even y.
                            {"band edge outline", 179, 1001, kSilver},
                            {"band even row", 300, 1000, kWhite},
                            {"band odd row", 300, 1001, kBlack},
                            {"band edge line", 419, 1001, kWhite},
                            {"right of the band", 421, 1001, kBlack},
                            // Rising grey steps in the column x = 60..120, first bar at the top.
                            {"rising column, bar 0", 90, 800, Grey(0)},
                            {"rising column, bar 1", 90, 845, Grey(36)},
                            {"rising column, bar 7", 90, 1120, Grey(250)},
                            {"falling column, bar 0", 930, 800, Grey(250)},
                            {"colour bar white", 150, 800, kWhite},
                            {"colour bar yellow", 150, 845, qRgb(255, 255, 0)},
                            {"red ramp", 885, 742, qRgb(99, 0, 0)},
                            {"grey ramp", 795, 742, Grey(99)},
                            {"top square blue", 465, 45, qRgb(0, 0, 255)},
                            {"top square silver", 435, 225, kSilver},
                            {"bottom square blue", 465, 1725, qRgb(0, 0, 255)},
                        });
}

TEST(RenderedPattern, LogosSitUprightAtTheirPlaces) {
    const QImage image = RenderPattern(1920, 1080, 32);
    const QImage large = LargeLogo();
    const QImage small = SmallLogo();
    // The sizes are fixed first because the offsets below are their halves, rounded down: 67 and
    // 33 for the large logo, 33 and 18 for the small one.
    ASSERT_EQ(large.size(), QSize(134, 67));
    ASSERT_EQ(small.size(), QSize(66, 36));
    // QImage equality covers size and format as well as pixels, so the logo pictures must have the
    // format of the rendered image.
    EXPECT_EQ(image.copy(960 - 67, 540 - 33, 134, 67), large);
    EXPECT_EQ(image.copy(90 - 33, 90 - 18, 66, 36), small);
    // The corner box is 3 * 60 = 180 pixels, so its centre lies 90 from each edge: 1920 - 90 =
    // 1830 and 1080 - 90 = 990.
    EXPECT_EQ(image.copy(1830 - 33, 990 - 18, 66, 36), small);

    const QImage portrait = RenderPattern(1080, 1920, 32);
    // The same unturned pictures are expected here: only the places change with the orientation,
    // and the bottom right corner of the landscape form becomes the bottom left one.
    EXPECT_EQ(portrait.copy(540 - 67, 960 - 33, 134, 67), large);
    EXPECT_EQ(portrait.copy(90 - 33, 1830 - 18, 66, 36), small);

    // Odd corner boxes (3 * 45 = 135): the far centres lie 67 pixels from the right and bottom edges.
    const QImage odd = RenderPattern(1280, 720, 32);
    EXPECT_EQ(odd.copy(67 - 33, 67 - 18, 66, 36), small);
    // The far centre is measured back from the edges, 1280 - 67 = 1213 and 720 - 67 = 653. Adding
    // 67 to the start of the box, 1280 - 135 = 1145, would give 1212 and miss by one pixel.
    EXPECT_EQ(odd.copy(1280 - 67 - 33, 720 - 67 - 18, 66, 36), small);
}

TEST(LogoPictures, RedMarksOnGreyGround) {
    for (const QImage& logo : {LargeLogo(), SmallLogo()}) {
        int ink = 0;
        for (int y = 0; y < logo.height(); ++y) {
            for (int x = 0; x < logo.width(); ++x) {
                const QRgb pixel = logo.pixel(x, y);
                // Just the two colours are allowed, so a smoothed edge with mixed shades fails at
                // its first pixel.
                ASSERT_TRUE(pixel == kLogoGround || pixel == kLogoInk) << x << "," << y;
                ink += pixel == kLogoInk;
            }
        }
        // Keeps an empty or nearly empty picture from passing: more than 897 of the large logo's
        // 8978 pixels must be ink, and more than 237 of the small one's 2376.
        EXPECT_GT(ink, logo.width() * logo.height() / 10);
        // A ground border all round: the marks stay inside the picture.
        for (int x = 0; x < logo.width(); ++x) {
            EXPECT_EQ(logo.pixel(x, 0), kLogoGround);
            EXPECT_EQ(logo.pixel(x, logo.height() - 1), kLogoGround);
        }
    }
}

TEST(RampPalette, HoldsFourRampsOfThirtyTwoLevels) {
    const RampPalette& palette = CreateRampPalette();
    // The ramps follow one another in blocks of 32: red from 0, green from 32, blue from 64, grey
    // from 96. Within a block entry 0 is black and entry i has level 8 * i - 1, so entry 3 gives
    // 23 and entry 31 gives 247; full 255 does not occur.
    EXPECT_EQ(palette[0], qRgb(0, 0, 0));
    EXPECT_EQ(palette[1], qRgb(7, 0, 0));
    EXPECT_EQ(palette[31], qRgb(247, 0, 0));
    EXPECT_EQ(palette[32 + 2], qRgb(0, 15, 0));
    EXPECT_EQ(palette[64 + 3], qRgb(0, 0, 23));
    EXPECT_EQ(palette[96 + 31], Grey(247));
    // The grey levels around 36 are 31 and 39, at distances 5 and 3, so 39 wins. Values above 247
    // fall back to the top entry.
    EXPECT_EQ(NearestPaletteColour(Grey(36)), Grey(39));
    EXPECT_EQ(NearestPaletteColour(Grey(250)), Grey(247));
    EXPECT_EQ(NearestPaletteColour(qRgb(255, 0, 0)), qRgb(247, 0, 0));
}

TEST(RenderedPattern, EightBitScreenUsesThePaletteForStepsBandAndRamps) {
    // 1366 x 768: cells of 42; the ramp spans 1008 pixels in 33 steps of 31, the last at full level.
    const QImage image = RenderPattern(1366, 768, 8);
    SavePicture(image, "pattern-1366x768-8bit.png");
    // The bars start at cell column 13, as they do at x = 780 = 13 * 60 in full HD. Their six
    // cells, 252 pixels, make eight bars of 31.
    const int barLeft = 42 * 13;
    // Here a ramp step has the level of the palette entry with its number: step 5 is entry 5,
    // level 39. Step 32 has no entry of its own and repeats level 247. The four ramps share two
    // cells, 21 pixels each, so an offset of 52 rows is in the third, blue. The cells end at 32 *
    // 42 = 1344, which leaves x = 1360 black.
    ExpectPixels(image,
                 {
                     {"rising row, bar 1 matched to the palette", barLeft + 31 + 10, 16 * 42 + 20, Grey(39)},
                     {"rising row, bar 7 matched to the palette", barLeft + 7 * 31 + 20, 16 * 42 + 20, Grey(247)},
                     {"red ramp step 5", 168 + 5 * 31 + 10, 3 * 42 + 10, qRgb(39, 0, 0)},
                     {"blue ramp step 31", 168 + 31 * 31 + 10, 3 * 42 + 52, qRgb(0, 0, 247)},
                     {"ramp step beyond the levels", 168 + 32 * 31 + 5, 3 * 42 + 10, qRgb(247, 0, 0)},
                     {"ramp outline", 168, 3 * 42 + 30, Grey(247)},
                     {"colour bars keep their plain colours", barLeft + 31 + 10, 15 * 42 + 20, qRgb(255, 255, 0)},
                     {"squares keep their plain colours", 32, 10 * 42 + 30, qRgb(0, 0, 128)},
                     {"beyond the last cell", 1360, 300, kBlack},
                 });
}

TEST(RenderedPattern, EightColumnsHaveNoRampStepsAndABlackFrame) {
    // 800 x 400: 8 x 4 cells of 100; the ramp frame shrinks to the line x = 400 over the centre disc.
    const QImage image = RenderPattern(800, 400, 32);
    ASSERT_EQ(image.size(), QSize(800, 400));
    // The ramp area begins and ends four cells from the sides, so with eight columns both edges
    // fall on 4 * 100 = 400. The silver neighbours at 399 and 401 show that the frame is one pixel
    // wide there.
    ExpectPixels(image, {
                            {"ramp frame, black without steps", 400, 350, kBlack},
                            {"centre disc left of the frame", 399, 350, kSilver},
                            {"centre disc right of the frame", 401, 350, kSilver},
                        });
}

TEST(RenderedPattern, NarrowRampShowsEveryLevel) {
    // 600 x 400: 200 pixels for 256 levels, one pixel a step.
    const QImage image = RenderPattern(600, 400, 32);
    // The ramp runs from x = 200 up to 400. As in full HD the level is one below the step number:
    // x = 250 is step 50, level 49. The last pixel, x = 399, is step 199, so the ramp stops at 198
    // and does not reach 255.
    ExpectPixels(image, {
                            {"step 50", 250, 120, qRgb(49, 0, 0)},
                            {"step 100", 300, 120, qRgb(99, 0, 0)},
                            {"last step", 399, 120, qRgb(198, 0, 0)},
                        });
}

TEST(RenderedPattern, DependsOnSizeAndDepthAlone) {
    // Two separate calls must agree pixel for pixel, which fails as soon as a rendering leaves
    // something behind that alters the next.
    EXPECT_EQ(RenderPattern(848, 480, 32), RenderPattern(848, 480, 32));
    // At 8 bits the ramps and grey steps are held to palette levels, so the same size has to give
    // another picture.
    EXPECT_NE(RenderPattern(848, 480, 32), RenderPattern(848, 480, 8));
}

} // namespace
} // namespace plinthor
