// CColorGeometry: the CIE 1931 xy chromaticity diagram (spectral locus, filled with approximate colours, with
// axes), and over it the triangle of a monitor's measured primaries with a cross at each primary and at white.
// A page puts it in place of a placeholder control: ReplaceControl(dialog, id, new CColorGeometry).
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QWidget>

class CCalibrationResult;

class CColorGeometry : public QWidget {
public:
    // x and y run from 0 to this value across the plot area.
    static constexpr double kPlotRange = 0.85;
    // Exponent of the fill colours.
    static constexpr double kFillGamma = 1.0 / 1.8;
    // Order of SetPoints' values.
    enum Point { kRedX, kRedY, kGreenX, kGreenY, kBlueX, kBlueY, kWhiteX, kWhiteY, kPointCount };

    explicit CColorGeometry(QWidget* parent = nullptr);

    // Copies red x, y; green x, y; blue x, y; white x, y and repaints the marks.
    void SetPoints(const double points[kPointCount]);
    // The primaries and the white point of a measured result.
    void SetPoints(const CCalibrationResult& result);
    // No triangle, the white cross at the origin.
    void Clear();
    const double* Points() const { return points_; }

    // The pixel of a chromaticity, and the plot area; both valid from the first paint on.
    QPoint ToPixel(double x, double y) const;
    // The pixel of a chromaticity on a diagram side pixels square, as the diagram places it once painted; the
    // axis scales beside the diagram put their numbers there.
    static QPoint ToPixelOnSide(int side, double x, double y);
    QRect PlotArea() const { return QRect(QPoint(left_, top_), QPoint(right_, bottom_)); }

    // The fill colour of linear values r, g, b: clamped to 0..1, scaled so that the largest is full, raised to
    // gamma (none when gamma is 1). Black when all three are 0 or less.
    static QRgb PixelColor(double r, double g, double b, double gamma);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The plot area of a diagram side pixels square: left, top, right and bottom.
    struct PlotEdges {
        int left;
        int top;
        int right;
        int bottom;
    };
    static PlotEdges PlotEdgesOfSide(int side);
    static QPoint ToPixel(const PlotEdges& plot, double x, double y);
    // First paint: the square size, the plot area and the diagram image.
    void Prepare();
    void DrawDiagram();
    void FillLocus();
    void DrawAxes();
    void SetPixelColor(int px, int py, double r, double g, double b, double gamma);

    int width_ = 0;
    int height_ = 0;
    int left_ = 0;
    int top_ = 0;
    int right_ = 0;
    int bottom_ = 0;
    double gamma_ = kFillGamma;
    double points_[kPointCount] = {};
    QImage diagram_; // drawn once, kept for every later paint
};
