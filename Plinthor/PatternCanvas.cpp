/*
 * Paints the pattern's rectangles on an image. Bounds are half-open figure coordinates, turned and
 * matched to the palette just before the fill; outlines are built from fills, so both steps happen
 * in one place.
 */
#include "Plinthor/PatternCanvas.h"

#include "Plinthor/RampPalette.h"

namespace plinthor {

PatternCanvas::PatternCanvas(QImage& image, bool turned, bool usesPalette)
    : painter_(&image), screenWidth_(image.width()), turned_(turned), usesPalette_(usesPalette) {
    painter_.setRenderHint(QPainter::Antialiasing, false);
}

QRgb PatternCanvas::Resolve(QRgb colour, ColourKind kind) const {
    return usesPalette_ && kind == ColourKind::Palette ? NearestPaletteColour(colour) : colour;
}

void PatternCanvas::Fill(int x0, int y0, int x1, int y1, QRgb colour, ColourKind kind) {
    if (x1 <= x0 || y1 <= y0)
        return;
    QRect area(QPoint(x0, y0), QPoint(x1 - 1, y1 - 1));
    // The y bounds become columns counted from the right edge: on a 768-pixel width, x 0 to 10 and
    // y 0 to 5 cover columns 763-767 and rows 0-9.
    if (turned_)
        area = QRect(QPoint(screenWidth_ - y1, x0), QPoint(screenWidth_ - y0 - 1, x1 - 1));
    painter_.fillRect(area, QColor(Resolve(colour, kind)));
}

void PatternCanvas::Outline(int x0, int y0, int x1, int y1, QRgb colour, ColourKind kind) {
    if (x1 <= x0 || y1 <= y0)
        return;
    Fill(x0, y0, x1, y0 + 1, colour, kind);
    Fill(x0, y1 - 1, x1, y1, colour, kind);
    Fill(x0, y0, x0 + 1, y1, colour, kind);
    Fill(x1 - 1, y0, x1, y1, colour, kind);
}

} // namespace plinthor
