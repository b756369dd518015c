/*
 * Paints the whole adjustment pattern into a new image from back to front. Later figures cover
 * earlier ones, so the order of the calls in RenderPattern is part of the picture. Background,
 * grid, circles and logos are drawn in screen coordinates with the QPainter itself; band, greys,
 * ramps, bars and squares are placed on the landscape figure layout, and the canvas turns them on
 * a portrait screen. Positions follow from the cell grid, and no state is kept between calls.
 */
#include "Plinthor/PatternRenderer.h"

#include "Plinthor/LogoPictures.h"
#include "Plinthor/PatternCanvas.h"

#include <algorithm>
#include <array>

namespace plinthor {
namespace {

constexpr QRgb kBlack = 0xFF000000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kSilver = 0xFFC0C0C0;

// The full-level bar is 250, not 255.
constexpr std::array<int, 8> kGreyLevels{0, 36, 72, 109, 145, 182, 218, 250};

constexpr std::array<QRgb, 8> kColourBars{0xFFFFFFFF, 0xFFFFFF00, 0xFF00FFFF, 0xFF00FF00,
                                          0xFFFF00FF, 0xFFFF0000, 0xFF0000FF, 0xFF000000};

constexpr std::array<QRgb, 8> kBrightSquares{0xFF000000, 0xFF0000FF, 0xFFFF0000, 0xFFFF00FF,
                                             0xFF00FF00, 0xFF00FFFF, 0xFFFFFF00, 0xFFFFFFFF};
// Paired by index with the bright squares, which stand directly above: level 128 replaces 255,
// while the ends are dark grey under black and light grey under white.
constexpr std::array<QRgb, 8> kDarkSquares{0xFF808080, 0xFF000080, 0xFF800000, 0xFF800080,
                                           0xFF008000, 0xFF008080, 0xFF808000, 0xFFC0C0C0};

QRgb Grey(int level) {
    return qRgb(level, level, level);
}

void DrawBackground(PatternCanvas& canvas, const PatternLayout& screen) {
    QPainter& painter = canvas.Painter();
    painter.fillRect(0, 0, screen.width, screen.height, QColor(kBlack));
    painter.setPen(QColor(kWhite));
    painter.setBrush(Qt::NoBrush);
    // With a 1-pixel pen drawRect covers one pixel more than the size it is given, so width - 1
    // puts the right line on the last column.
    painter.drawRect(0, 0, screen.width - 1, screen.height - 1);
}

void DrawGrid(PatternCanvas& canvas, const PatternLayout& screen) {
    QPainter& painter = canvas.Painter();
    // Column 0 already carries the white border. Cells are whole pixels, so a remainder stays at
    // the right: 1366 pixels in 32 columns give cells of 42, a last line at 1344 and a strip of 22
    // pixels.
    for (int x = screen.cellWidth; x < screen.width; x += screen.cellWidth)
        painter.fillRect(x, 0, 1, screen.height, QColor(kWhite));
    for (int y = screen.cellHeight; y < screen.height; y += screen.cellHeight)
        painter.fillRect(0, y, screen.width, 1, QColor(kWhite));
}

// An ellipse whose outline of penWidth pixels lies within x0 <= x < x1, y0 <= y < y1.
void DrawEllipseInBox(QPainter& painter, int x0, int y0, int x1, int y1, QColor outline, int penWidth,
                      const QBrush& fill) {
    if (x1 - x0 < 1 || y1 - y0 < 1)
        return;
    QPen pen(outline);
    pen.setWidth(penWidth);
    painter.setPen(pen);
    painter.setBrush(fill);
    // Half of the pen falls outside the path, so the path moves inwards: by 2 pixels for the
    // 5-pixel ring, by 0 for a 1-pixel line.
    const double inset = (penWidth - 1) / 2.0;
    painter.drawEllipse(QRectF(x0 + inset, y0 + inset, x1 - x0 - 1 - 2 * inset, y1 - y0 - 1 - 2 * inset));
}

void DrawCircles(PatternCanvas& canvas, const PatternLayout& screen) {
    QPainter& painter = canvas.Painter();
    const int boxWidth = 3 * screen.cellWidth;
    const int boxHeight = 3 * screen.cellHeight;
    const int right = screen.width - boxWidth;
    const int bottom = screen.height - boxHeight;
    const std::array<QPoint, 4> corners{QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)};
    for (const QPoint& corner : corners) {
        DrawEllipseInBox(painter, corner.x(), corner.y(), corner.x() + boxWidth, corner.y() + boxHeight, QColor(kWhite),
                         1, QBrush(QColor(kBlack)));
    }

    const int centreX = screen.width / 2;
    const int centreY = screen.height / 2;
    // Both radii count the cells of the short side, so the ring spans that side and is round when
    // the cells are square: 1920 x 1080 has 18 rows of 60-pixel cells, which makes both radii 540.
    const int radiusX = screen.shortSideCells * screen.cellWidth / 2;
    const int radiusY = screen.shortSideCells * screen.cellHeight / 2;
    DrawEllipseInBox(painter, centreX - radiusX, centreY - radiusY, centreX + radiusX, centreY + radiusY,
                     QColor(kWhite), 5, Qt::NoBrush);
    // The disc has the same grey as the logo's ground, so the picture drawn over it later blends
    // in wherever the disc is the larger.
    DrawEllipseInBox(painter, centreX - 2 * screen.cellWidth, centreY - 2 * screen.cellHeight,
                     centreX + 2 * screen.cellWidth, centreY + 2 * screen.cellHeight, QColor(kSilver), 1,
                     QBrush(QColor(kSilver)));

    // The logos sit on the corner circles' centres, measured from the nearest screen edges.
    const int nearX = boxWidth / 2;
    const int nearY = boxHeight / 2;
    const std::array<QPoint, 4> logoCentres{QPoint(nearX, nearY), QPoint(screen.width - nearX, nearY),
                                            QPoint(nearX, screen.height - nearY),
                                            QPoint(screen.width - nearX, screen.height - nearY)};
    const EllipseSize logoSize = LogoEllipseSize(screen);
    const QImage smallLogo = SmallLogo();
    for (const QPoint& centre : logoCentres) {
        // Small cells leave no ellipse: at 17 pixels a cell, 66 + 0.8 * (51 - 134) is -0.4, which
        // truncates to 0. The logo itself is still drawn.
        if (logoSize.width > 0 && logoSize.height > 0) {
            DrawEllipseInBox(painter, centre.x() - logoSize.width / 2, centre.y() - logoSize.height / 2,
                             centre.x() + logoSize.width / 2, centre.y() + logoSize.height / 2, QColor(kSilver), 1,
                             QBrush(QColor(kSilver)));
        }
        // Half of the 66 x 36 picture, which centres it; 67 and 33 do the same for the 134 x 67
        // one below.
        painter.drawImage(centre - QPoint(33, 18), smallLogo);
    }
    painter.drawImage(QPoint(centreX - 67, centreY - 33), LargeLogo());
}

void DrawHatchBand(PatternCanvas& canvas, const PatternLayout& figures) {
    const int top = figures.bandCell * figures.cellHeight;
    const int bottom = figures.height - 3 * figures.cellHeight + 1;
    canvas.Fill(0, top, figures.width, bottom, kBlack, ColourKind::Palette);
    // The white columns drawn last run through this outline as well, so the left edge ends up
    // white and the bottom line keeps its silver on odd columns only.
    canvas.Outline(0, top, figures.width, bottom, kSilver);
    canvas.Fill(0, top, figures.width, top + 1, kWhite);
    for (int x = 0; x < figures.width; x += 2)
        canvas.Fill(x, top + 1, x + 1, bottom, kWhite);
}

void DrawGreySteps(PatternCanvas& canvas, const PatternLayout& figures) {
    const int ch = figures.cellHeight;
    const int lowerTop = (figures.rows - 2) * ch;
    const int upperRow = UpperGreyRow(figures);
    for (int bar = 0; bar < 8; ++bar) {
        const PixelSpan span = BarSpan(figures, bar);
        // Bar 0 begins on a vertical grid line, which the lower row leaves visible by starting one
        // pixel further right. The upper row likewise starts one pixel below its horizontal grid
        // line.
        const int lowerBegin = bar == 0 ? span.begin + 1 : span.begin;
        canvas.Fill(lowerBegin, lowerTop, span.end, lowerTop + ch, Grey(kGreyLevels[bar]), ColourKind::Palette);
        // The levels run backwards here, so bar 0 is 250 above and 0 below.
        canvas.Fill(span.begin, upperRow * ch + 1, span.end, (upperRow + 1) * ch, Grey(kGreyLevels[7 - bar]),
                    ColourKind::Palette);
    }
}

void DrawRamps(PatternCanvas& canvas, const PatternLayout& figures) {
    const double top = RampTopRow(figures);
    const int ch = figures.cellHeight;
    // Neighbouring bands share one truncated edge, so odd cell heights cause neither gap nor
    // overlap: from row 3 with 45-pixel cells the edges are 135, 157, 180, 202 and 225.
    const std::array<int, 5> edges{static_cast<int>(top * ch), static_cast<int>((top + 0.5) * ch),
                                   static_cast<int>((top + 1.0) * ch), static_cast<int>((top + 1.5) * ch),
                                   static_cast<int>((top + 2.0) * ch)};
    int lastLevel = 0;
    for (const RampStep& step : RampSteps(figures)) {
        const int v = step.level;
        const std::array<QRgb, 4> colours{qRgb(v, 0, 0), qRgb(0, v, 0), qRgb(0, 0, v), Grey(v)};
        for (int band = 0; band < 4; ++band)
            canvas.Fill(step.span.begin, edges[band], step.span.end, edges[band + 1], colours[band],
                        ColourKind::Palette);
        // The frame takes the level of the rightmost step. On a 1920-pixel width at 256 levels the
        // pitch of 5.625 is cut to 5, so 288 steps fit and the last ones are capped at 255.
        // Without any step the frame is black.
        lastLevel = v;
    }
    // Both edges of the frame are drawn: its right and bottom lines lie on the given coordinates. On eight or
    // fewer columns the frame's ends meet or cross; it is then drawn between them.
    const int begin = 4 * figures.cellWidth;
    const int end = (figures.cols - 4) * figures.cellWidth;
    canvas.Outline(std::min(begin, end), edges[0], std::max(begin, end) + 1, edges[4] + 1, Grey(lastLevel),
                   ColourKind::Palette);
}

void DrawColourBars(PatternCanvas& canvas, const PatternLayout& figures) {
    // At 1920 x 1080 the bars cover rows 901-960. They start right below the hatch band and
    // overlap the first row of the lower grey steps, at 960, so they must be drawn after them.
    const int top = (figures.rows - 3) * figures.cellHeight + 1;
    for (int bar = 0; bar < 8; ++bar) {
        const PixelSpan span = BarSpan(figures, bar);
        canvas.Fill(span.begin, top, span.end, top + figures.cellHeight, kColourBars[bar]);
    }
}

void DrawSquareRow(PatternCanvas& canvas, const PatternLayout& figures, int left, int top, int bottom,
                   const std::array<QRgb, 8>& colours) {
    const int cw = figures.cellWidth;
    for (int i = 0; i < 8; ++i) {
        // Multiplying before halving keeps odd cell widths from adding up an error: 45 gives
        // offsets 0, 22, 45 and 67. The + 1 in x1 lets neighbours share one column, where their
        // white outlines coincide.
        const int x0 = left + i * cw / 2;
        const int x1 = left + (i + 1) * cw / 2 + 1;
        canvas.Fill(x0, top, x1, bottom, colours[i]);
        canvas.Outline(x0, top, x1, bottom, kWhite);
    }
}

void DrawColourSquares(PatternCanvas& canvas, const PatternLayout& figures) {
    const int k = figures.bandCell;
    const int ch = figures.cellHeight;
    const int top = (k - 1) * ch;
    // The two rows fill the cell row just above the hatch band and meet here: with k = 11 and
    // 45-pixel cells they run from 450 to 472 and from 472 to 495.
    const int middle = static_cast<int>((k - 0.5) * ch);
    for (int left : {0, (figures.cols - 4) * figures.cellWidth}) {
        DrawSquareRow(canvas, figures, left, top, middle, kBrightSquares);
        DrawSquareRow(canvas, figures, left, middle, k * ch, kDarkSquares);
    }
}

} // namespace

// The layout must have cell sizes of at least 1, as ComputePatternLayout ensures; with 0 the grid
// loops would never advance.
QImage RenderPattern(const PatternLayout& layout) {
    QImage image(layout.width, layout.height, QImage::Format_RGB32);
    {
        // The inner scope ends the canvas and its painter before the image is handed to the
        // caller.
        PatternCanvas canvas(image, !layout.landscape, layout.depth <= 8);
        // Must come first: a new QImage holds uninitialised pixels, and this fill covers them all.
        DrawBackground(canvas, layout);
        DrawGrid(canvas, layout);
        DrawCircles(canvas, layout);
        const PatternLayout figures = FigureLayout(layout);
        DrawHatchBand(canvas, figures);
        DrawGreySteps(canvas, figures);
        DrawRamps(canvas, figures);
        DrawColourBars(canvas, figures);
        DrawColourSquares(canvas, figures);
    }
    return image;
}

QImage RenderPattern(int width, int height, int depth) {
    return RenderPattern(ComputePatternLayout(width, height, depth));
}

} // namespace plinthor
