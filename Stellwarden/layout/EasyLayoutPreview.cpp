/*
 * Paints one fill order onto a new white image, taking the cells from EasyLayoutWalk so that the
 * picture follows the same rule as the walk. It works in layers: cell boxes, then arrows between
 * consecutive cells, then numbers, so that later layers lie on top. Measures scale with the
 * requested pixel size. Pen and brush carry over between layers, so each sets what it needs.
 */
#include "Stellwarden/layout/EasyLayoutPreview.h"

#include "Stellwarden/layout/EasyLayout.h"

#include <QLineF>
#include <QPainter>
#include <QPolygonF>
#include <cmath>

namespace {

constexpr int kGrid = 3;

// The two points must differ, because the line's length is a divisor. Capping the cut at a third
// of the length leaves at least the middle third as shaft.
void DrawArrow(QPainter& painter, QPointF from, QPointF to, bool jump, double head) {
    const QLineF line(from, to);
    // The arrow stops short of the cell centres, so that the numbers stay readable.
    const double shorten = std::min(line.length() / 3.0, head * 1.6);
    QLineF shaft = line;
    shaft.setP1(line.pointAt(shorten / line.length()));
    shaft.setP2(line.pointAt(1.0 - shorten / line.length()));
    QPen pen(QColor(40, 90, 200), jump ? 1.0 : 2.0, jump ? Qt::DashLine : Qt::SolidLine);
    painter.setPen(pen);
    painter.drawLine(shaft);
    // Screen y grows downwards, so dy is negated for the angle and the sines are negated again on
    // the way back.
    const double angle = std::atan2(-shaft.dy(), shaft.dx());
    const QPointF tip = shaft.p2();
    const QPointF left = tip - QPointF(std::cos(angle - 0.45) * head, -std::sin(angle - 0.45) * head);
    const QPointF right = tip - QPointF(std::cos(angle + 0.45) * head, -std::sin(angle + 0.45) * head);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 90, 200));
    painter.drawPolygon(QPolygonF({tip, left, right}));
}

} // namespace

QImage DrawEasyLayoutPreview(int pattern, int corner, int direction, int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::vector<int> walk = EasyLayoutWalk(kGrid, kGrid, pattern, corner, direction);
    if (walk.empty() || size < kGrid * 8) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double margin = size / 14.0;
    const double cell = (size - 2 * margin) / kGrid;
    const auto centre = [&](int position) {
        return QPointF(margin + (position % kGrid + 0.5) * cell, margin + (position / kGrid + 0.5) * cell);
    };
    painter.setPen(QPen(QColor(90, 90, 90), 1.0));
    painter.setBrush(QColor(235, 240, 250));
    for (int position = 0; position < kGrid * kGrid; ++position) {
        painter.drawRect(QRectF(margin + (position % kGrid) * cell, margin + (position / kGrid) * cell, cell, cell));
    }
    for (size_t i = 0; i + 1 < walk.size(); ++i) {
        const int from = walk[i];
        const int to = walk[i + 1];
        // A step from cell 2 to cell 3 gives 2 + 1 = 3 and is drawn as a jump; 2 to 5 gives 0 + 1
        // and is solid.
        const bool neighbours = std::abs(from % kGrid - to % kGrid) + std::abs(from / kGrid - to / kGrid) == 1;
        DrawArrow(painter, centre(from), centre(to), !neighbours, cell / 7.0);
    }
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(cell / 3.0));
    font.setBold(true);
    painter.setFont(font);
    // DrawArrow leaves the painter without a pen, and text needs one.
    painter.setPen(Qt::black);
    for (size_t i = 0; i < walk.size(); ++i) {
        const QPointF c = centre(walk[i]);
        painter.drawText(QRectF(c.x() - cell / 2, c.y() - cell / 2, cell, cell), Qt::AlignCenter,
                         QString::number(static_cast<int>(i) + 1));
    }
    return image;
}
