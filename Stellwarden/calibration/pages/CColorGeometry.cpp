/*
 * Paints a chromaticity diagram with a measured colour triangle and white point over it. The first
 * paint with a positive width calls Prepare, which fixes the plot edges and renders locus, colour
 * fill and axes into diagram_; later paints reuse that image. SetPoints only stores coordinates
 * and requests a repaint, so new points never cost a new background. ToPixel reads the stored
 * edges and therefore needs Prepare to have run.
 */
#include "Stellwarden/calibration/pages/CColorGeometry.h"

#include "Stellwarden/calibration/engine/CCalibrationResult.h"
#include "Stellwarden/calibration/pages/SpectralLocus.h"

#include <QPainter>
#include <QPolygon>
#include <algorithm>
#include <cmath>

namespace {

// Also the marker by which FillLocus finds the outline, so the outline must be drawn in exactly
// this colour, without smoothing.
constexpr QRgb kLocusColor = qRgb(255, 0, 0);
constexpr int kCrossArm = 4;
constexpr int kTickLength = 3;
constexpr int kTickCount = 9; // t = 0.0 to 0.8 carry a tick position; 0.1 to 0.8 a tick
constexpr int kMarginPercent = 5;

// A cross: four lines from the corners of a square around (px, py) to its centre.
void DrawCross(QPainter& painter, const QPoint& at, const QColor& color) {
    painter.setPen(QPen(color, 0));
    for (const int dx : {-kCrossArm, kCrossArm}) {
        for (const int dy : {-kCrossArm, kCrossArm})
            painter.drawLine(at + QPoint(dx, dy), at);
    }
}

// A pixel coordinate of a value read from a file: held inside the range of int before the cast.
int ToCoordinate(double value) {
    // NaN is tested separately because clamp would pass it through, and casting it to int is
    // undefined. The limit also leaves room for adding the cross arms without overflow.
    constexpr double kLimit = 1e6;
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

} // namespace

CColorGeometry::CColorGeometry(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted; nothing of the parent shows through.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CColorGeometry::SetPoints(const double points[kPointCount]) {
    std::copy(points, points + kPointCount, points_);
    update();
}

void CColorGeometry::SetPoints(const CCalibrationResult& result) {
    // The order must match the index constants used in paintEvent, with white last.
    const double points[kPointCount] = {result.CIE_RX, result.CIE_RY, result.CIE_GX, result.CIE_GY,
                                        result.CIE_BX, result.CIE_BY, result.CIE_WX, result.CIE_WY};
    SetPoints(points);
}

void CColorGeometry::Clear() {
    const double none[kPointCount] = {};
    SetPoints(none);
}

CColorGeometry::PlotEdges CColorGeometry::PlotEdgesOfSide(int side) {
    // Multiplying before the integer division keeps the margin from becoming 0: side 200 gives
    // edges at 10 and 190.
    return {side * kMarginPercent / 100, side * kMarginPercent / 100, side * (100 - kMarginPercent) / 100,
            side * (100 - kMarginPercent) / 100};
}

QPoint CColorGeometry::ToPixel(const PlotEdges& plot, double x, double y) {
    // Pixel rows grow downwards, so y is subtracted from the bottom edge. On side 200, (0, 0)
    // lands on pixel (10, 190) and (kPlotRange, kPlotRange) on (190, 10).
    return QPoint(ToCoordinate(plot.left + x * (plot.right - plot.left) / kPlotRange),
                  ToCoordinate(plot.bottom - y * (plot.bottom - plot.top) / kPlotRange));
}

QPoint CColorGeometry::ToPixel(double x, double y) const {
    return ToPixel(PlotEdges{left_, top_, right_, bottom_}, x, y);
}

QPoint CColorGeometry::ToPixelOnSide(int side, double x, double y) {
    return ToPixel(PlotEdgesOfSide(side), x, y);
}

// Scales the colour so that its largest channel is full, which keeps the hue and drops the
// brightness. With gamma 1, (0.5, 0.25, -0.1) is clamped to (0.5, 0.25, 0) and becomes (255, 128,
// 0).
QRgb CColorGeometry::PixelColor(double r, double g, double b, double gamma) {
    double channels[3] = {r, g, b};
    for (double& v : channels)
        v = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    const double largest = *std::max_element(std::begin(channels), std::end(channels));
    // Decided before the division: without a positive channel there is no colour to scale.
    if (largest <= 0.0)
        return qRgb(0, 0, 0);
    int out[3];
    for (int i = 0; i < 3; ++i) {
        const double ratio = channels[i] / largest;
        const double level = std::fabs(gamma - 1.0) < 0.0001 ? ratio : std::pow(ratio, gamma);
        out[i] = static_cast<int>(255 * level + 0.5);
    }
    return qRgb(out[0], out[1], out[2]);
}

void CColorGeometry::SetPixelColor(int px, int py, double r, double g, double b, double gamma) {
    diagram_.setPixel(px, py, PixelColor(r, g, b, gamma));
}

void CColorGeometry::Prepare() {
    // The width alone sets the side of the square; the edges must be stored before DrawDiagram,
    // which places everything through them.
    width_ = height_ = width();
    resize(width_, height_);
    const PlotEdges plot = PlotEdgesOfSide(width_);
    left_ = plot.left;
    top_ = plot.top;
    right_ = plot.right;
    bottom_ = plot.bottom;
    diagram_ = QImage(width_, height_, QImage::Format_RGB32);
    DrawDiagram();
}

void CColorGeometry::DrawDiagram() {
    diagram_.fill(Qt::white);
    QPolygon locus;
    for (const auto& sample : kColorMatching1931) {
        // Dividing by the sum turns the three matching values into chromaticity x and y.
        const double sum = sample[0] + sample[1] + sample[2];
        locus << ToPixel(sample[0] / sum, sample[1] / sum);
    }
    locus << locus.first(); // the purple line
    {
        // The block ends this painter before FillLocus writes pixels directly and DrawAxes opens
        // another painter on the same image.
        QPainter painter(&diagram_);
        painter.setPen(QPen(QColor(kLocusColor), 0));
        painter.drawPolyline(locus);
    }
    FillLocus();
    DrawAxes();
}

void CColorGeometry::FillLocus() {
    for (int py = 0; py < height_; ++py) {
        const QRgb* row = reinterpret_cast<const QRgb*>(diagram_.constScanLine(py));
        int first = -1;
        int last = -1;
        for (int px = 0; px < width_; ++px) {
            // The alpha byte is masked off so that only the colour is compared.
            if ((row[px] & 0xFFFFFFu) == (kLocusColor & 0xFFFFFFu)) {
                if (first < 0)
                    first = px;
                last = px;
            }
        }
        if (first < 0)
            continue;
        // The closed locus is convex, so one span per row covers its inside. The outline pixels
        // are overwritten too, which is harmless because each row is scanned before it is filled.
        for (int px = first; px <= last; ++px) {
            // Inverse of ToPixel: on side 200, column 10 gives x = 0 and row 190 gives y = 0.
            const double x = (px - left_) * kPlotRange / (right_ - left_);
            const double y = (bottom_ - py) * kPlotRange / (bottom_ - top_);
            const double z = 1 - x - y;
            // Linear mix from x, y, z to red, green and blue. Colours beyond the display primaries
            // give negative channels, as red is about -1.10 at (0.1, 0.8), and PixelColor clamps
            // them.
            SetPixelColor(px, py, 3.5064 * x - 1.74 * y - 0.5441 * z, -1.069 * x + 1.9777 * y + 0.0352 * z,
                          0.0563 * x - 0.197 * y + 1.0511 * z, gamma_);
        }
    }
}

void CColorGeometry::DrawAxes() {
    QPainter painter(&diagram_);
    painter.setPen(QPen(Qt::black, 0));
    const QPoint origin = ToPixel(0, 0);
    painter.drawLine(QPoint(origin.x(), 0), origin);
    painter.drawLine(origin, QPoint(width_, origin.y()));
    for (int i = 1; i < kTickCount; ++i) {
        // One point on the diagonal supplies the column of the x tick and the row of the y tick;
        // both ticks point outwards into the margin.
        const QPoint tick = ToPixel(i / 10.0, i / 10.0);
        painter.drawLine(QPoint(tick.x(), origin.y()), QPoint(tick.x(), origin.y() + kTickLength));
        painter.drawLine(QPoint(origin.x(), tick.y()), QPoint(origin.x() - kTickLength, tick.y()));
    }
}

void CColorGeometry::paintEvent(QPaintEvent* /*event*/) {
    if (diagram_.isNull()) {
        // With no width the image stays null, so a later paint tries again.
        if (width() <= 0)
            return;
        Prepare();
    }
    QPainter painter(this);
    painter.drawImage(0, 0, diagram_);
    const QPoint red = ToPixel(points_[kRedX], points_[kRedY]);
    const QPoint green = ToPixel(points_[kGreenX], points_[kGreenY]);
    const QPoint blue = ToPixel(points_[kBlueX], points_[kBlueY]);
    // The range stops before the white pair, so a result with only a white point gets no triangle.
    if (std::any_of(points_, points_ + kWhiteX, [](double v) { return v != 0; })) {
        painter.setPen(QPen(Qt::black, 0));
        painter.drawPolyline(QPolygon({red, green, blue, red}));
        // Each cross has the complement of its primary, which stands out against the fill: cyan on
        // red, magenta on green, yellow on blue.
        DrawCross(painter, red, QColor(0, 255, 255));
        DrawCross(painter, green, QColor(255, 0, 255));
        DrawCross(painter, blue, QColor(255, 255, 0));
    }
    DrawCross(painter, ToPixel(points_[kWhiteX], points_[kWhiteY]), Qt::black);
}
