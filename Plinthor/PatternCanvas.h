// Drawing surface of the pattern. Figures of a portrait screen are given as on a landscape screen and turned a
// quarter turn clockwise here; colours of the ramp palette are matched to it on 8-bit displays.
#pragma once

#include <QImage>
#include <QPainter>

namespace plinthor {

// How a figure asks for its colour: as it is, or as the nearest entry of the ramp palette on 8-bit displays.
enum class ColourKind { Plain, Palette };

class PatternCanvas {
public:
    // image is painted on until the canvas ends; turned places figure point (x, y) at (width - y, x).
    PatternCanvas(QImage& image, bool turned, bool usesPalette);

    // Fills x0 <= x < x1, y0 <= y < y1 in figure coordinates.
    void Fill(int x0, int y0, int x1, int y1, QRgb colour, ColourKind kind = ColourKind::Plain);
    // A 1-pixel outline along the inside of the same bounds.
    void Outline(int x0, int y0, int x1, int y1, QRgb colour, ColourKind kind = ColourKind::Plain);

    // Screen-coordinate drawing, never turned.
    QPainter& Painter() { return painter_; }

private:
    QRgb Resolve(QRgb colour, ColourKind kind) const;

    QPainter painter_;
    int screenWidth_;
    bool turned_;
    bool usesPalette_;
};

} // namespace plinthor
