// The chromaticity diagram rendered offscreen: where chromaticities land, the filled locus and its colours, the
// axes, the triangle and crosses of a result's points, and the fill colour rule.
#include "Stellwarden/calibration/engine/CCalibrationResult.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"

#include <QImage>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kCyan = 0xFF00FFFFu;
constexpr QRgb kMagenta = 0xFFFF00FFu;
constexpr QRgb kYellow = 0xFFFFFF00u;

// Primaries and white of a typical monitor.
constexpr double kMonitorPoints[CColorGeometry::kPointCount] = {0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3291};

class ColorGeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        diagram = std::make_unique<CColorGeometry>();
        diagram->resize(200, 200);
    }
    QImage Render() const { return diagram->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    static QRgb At(const QImage& image, QPoint p) { return image.pixel(p); }

    std::unique_ptr<CColorGeometry> diagram;
};

TEST_F(ColorGeometryTest, PlotAreaAndMappingOfA200PixelControl) {
    Render();
    EXPECT_EQ(diagram->PlotArea(), QRect(QPoint(10, 10), QPoint(190, 190)));
    EXPECT_EQ(diagram->ToPixel(0.85, 0.85), QPoint(190, 10));
    EXPECT_EQ(diagram->ToPixel(0, 0), QPoint(10, 190));
    // Out-of-range values from a damaged file stay finite pixels.
    const QPoint far = diagram->ToPixel(1e300, std::numeric_limits<double>::quiet_NaN());
    EXPECT_GT(far.x(), 190);
}

TEST_F(ColorGeometryTest, FirstPaintMakesTheControlSquare) {
    diagram->resize(240, 120);
    Render();
    EXPECT_EQ(diagram->size(), QSize(240, 240));
    EXPECT_EQ(diagram->PlotArea(), QRect(QPoint(12, 12), QPoint(228, 228)));
}

TEST_F(ColorGeometryTest, LocusIsFilledWithTheColoursOfItsChromaticities) {
    const QImage image = Render();
    struct Case {
        const char* name;
        double x, y;
        int dominant; // 0 red, 1 green, 2 blue
    };
    for (const Case& c : {Case{"red", 0.60, 0.33, 0}, Case{"green", 0.20, 0.65, 1}, Case{"blue", 0.16, 0.06, 2}}) {
        const QRgb pixel = At(image, diagram->ToPixel(c.x, c.y));
        const int channels[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
        EXPECT_EQ(channels[c.dominant], 255) << c.name;
        for (int i = 0; i < 3; ++i) {
            if (i != c.dominant) {
                EXPECT_LT(channels[i], 200) << c.name;
            }
        }
    }
    // The white point of D65 lies inside, near the centre: neutral and bright.
    const QRgb white = At(image, diagram->ToPixel(0.3127, 0.3291));
    EXPECT_GT(qRed(white), 240);
    EXPECT_GT(qGreen(white), 240);
    EXPECT_GT(qBlue(white), 240);
    // Outside the locus the background stays white: beyond the purple line, left of the green tip, top right.
    EXPECT_EQ(At(image, diagram->ToPixel(0.45, 0.05)), kWhite);
    EXPECT_EQ(At(image, diagram->ToPixel(0.05, 0.20)), kWhite);
    EXPECT_EQ(At(image, diagram->ToPixel(0.70, 0.70)), kWhite);
}

TEST_F(ColorGeometryTest, AxesAndTicks) {
    const QImage image = Render();
    const QPoint origin = diagram->ToPixel(0, 0);
    EXPECT_EQ(At(image, QPoint(origin.x(), 1)), kBlack);   // the y axis runs up to the top edge
    EXPECT_EQ(At(image, QPoint(198, origin.y())), kBlack); // the x axis runs to the right edge
    const QPoint tick = diagram->ToPixel(0.5, 0.5);
    EXPECT_EQ(At(image, QPoint(tick.x(), origin.y() + 3)), kBlack);
    EXPECT_EQ(At(image, QPoint(origin.x() - 3, tick.y())), kBlack);
    EXPECT_EQ(At(image, QPoint(tick.x() + 2, origin.y() + 3)), kWhite);
}

TEST_F(ColorGeometryTest, ResultPointsDrawTheTriangleAndCrosses) {
    diagram->SetPoints(kMonitorPoints);
    const QImage image = Render();
    struct Mark {
        double x, y;
        QRgb color;
    };
    for (const Mark& m : {Mark{0.64, 0.33, kCyan}, Mark{0.30, 0.60, kMagenta}, Mark{0.15, 0.06, kYellow},
                          Mark{0.3127, 0.3291, kBlack}}) {
        const QPoint at = diagram->ToPixel(m.x, m.y);
        for (const QPoint arm : {QPoint(-3, -3), QPoint(3, -3), QPoint(-3, 3), QPoint(3, 3)})
            EXPECT_EQ(At(image, at + arm), m.color) << m.x << ", " << m.y;
    }
    // The edge from blue to red passes its midpoint in black.
    const QPoint mid = diagram->ToPixel((0.64 + 0.15) / 2, (0.33 + 0.06) / 2);
    bool black = false;
    for (int dy = -1; dy <= 1; ++dy)
        black = black || At(image, mid + QPoint(0, dy)) == kBlack;
    EXPECT_TRUE(black);
}

TEST_F(ColorGeometryTest, ClearedPointsLeaveOnlyTheWhiteCrossAtTheOrigin) {
    diagram->SetPoints(kMonitorPoints);
    Render();
    diagram->Clear();
    const QImage image = Render();
    const QPoint origin = diagram->ToPixel(0, 0);
    EXPECT_EQ(At(image, origin + QPoint(2, -2)), kBlack);
    EXPECT_EQ(At(image, origin + QPoint(3, -3)), kBlack);
    // The old marks are gone: the diagram underneath is kept clean.
    EXPECT_NE(At(image, diagram->ToPixel(0.64, 0.33) + QPoint(-3, -3)), kCyan);
    EXPECT_NE(At(image, diagram->ToPixel(0.3127, 0.3291) + QPoint(3, 3)), kBlack);
}

TEST_F(ColorGeometryTest, AResultGivesItsPrimariesAndWhite) {
    CCalibrationResult result;
    result.Set(200, 0.2, 0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3291, 6500, 2.2, 0, 0, 0);
    diagram->SetPoints(result);
    for (int i = 0; i < CColorGeometry::kPointCount; ++i)
        EXPECT_DOUBLE_EQ(diagram->Points()[i], kMonitorPoints[i]) << i;
}

TEST(ColorGeometryPixel, FillColourRule) {
    struct Case {
        double r, g, b, gamma;
        QRgb expected;
    };
    const Case cases[] = {
        {0, 0, 0, 1, qRgb(0, 0, 0)},             // nothing positive: black, no division
        {-0.5, -1, 0, 1.0 / 1.8, qRgb(0, 0, 0)}, // all below zero: black
        {1, 0, 0, 1, qRgb(255, 0, 0)},           // full red
        {0.5, 0.25, 0, 1, qRgb(255, 128, 0)},    // scaled so the largest is full
        {3, -2, 0.5, 1, qRgb(255, 0, 128)},      // clamped to 0..1 first
        {0.25, 1, 0, 0.5, qRgb(128, 255, 0)},    // raised to gamma: 255 * sqrt(0.25) + 0.5
        {0.2, 0.2, 0.2, 1.0 / 1.8, qRgb(255, 255, 255)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CColorGeometry::PixelColor(c.r, c.g, c.b, c.gamma), c.expected)
            << c.r << ", " << c.g << ", " << c.b << " gamma " << c.gamma;
    }
}

} // namespace
