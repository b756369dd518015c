/*
 * Draws the numbers of a diagram's axis in a separate strip, lined up with the diagram's ticks.
 * Each paint derives the font from the strip's size, then the spacing and places of the numbers
 * from the diagram's present geometry. Nothing is cached, so a changed size or position of either
 * widget counts from the next paint.
 */
#include "Stellwarden/calibration/pages/ChromaticityScale.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/pages/CColorGeometry.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace {

// The diagram's ticks run from 0.0 to 0.8 in tenths.
constexpr int kTickCount = 9;
// Pixels kept free between two numbers.
constexpr int kLabelGap = 2;

QString TickText(int tick) {
    return QString::number(tick / 10.0, 'f', 1);
}

} // namespace

ChromaticityScale::ChromaticityScale(Axis axis, const CColorGeometry* diagram, QWidget* parent)
    : QWidget(parent), axis_(axis), diagram_(diagram) {}

QFont ChromaticityScale::LabelFont() const {
    QFont labelFont = font();
    const QFontMetrics metrics(labelFont);
    const int room = axis_ == Axis::X ? height() : width();
    const int needed = axis_ == Axis::X ? metrics.height() : metrics.horizontalAdvance(TickText(kTickCount - 1));
    if (needed > room && room > 0)
        labelFont.setPixelSize(std::max(1, QFontInfo(labelFont).pixelSize() * room / needed));
    return labelFont;
}

int ChromaticityScale::TickPosition(double t) const {
    // The diagram is square on its width; its pixels are mapped into the strip through the common parent.
    const QPoint tick = CColorGeometry::ToPixelOnSide(diagram_->width(), t, t);
    // With the diagram at 40, the strip at 30 and the tick at pixel 100 of the diagram, the result
    // is 110.
    if (axis_ == Axis::X)
        return diagram_->x() + tick.x() - x();
    return diagram_->y() + tick.y() - y();
}

std::vector<ChromaticityScale::Label> ChromaticityScale::Labels() const {
    const QFontMetrics metrics(LabelFont());
    const int spacing = std::abs(TickPosition(0.1) - TickPosition(0.0));
    const int extent = axis_ == Axis::X ? metrics.horizontalAdvance(TickText(kTickCount - 1)) : metrics.height();
    // With a number 18 pixels wide, a spacing of 20 just fits them all; at 19 only 0.0, 0.2, 0.4,
    // 0.6 and 0.8 are drawn.
    const int step = extent + kLabelGap <= spacing ? 1 : 2;
    std::vector<Label> labels;
    for (int tick = 0; tick < kTickCount; tick += step) {
        const QString text = TickText(tick);
        const int at = TickPosition(tick / 10.0);
        QRect place;
        if (axis_ == Axis::X) {
            const int textWidth = metrics.horizontalAdvance(text);
            place = QRect(at - textWidth / 2, 0, textWidth, std::min(metrics.height(), height()));
            // Moves the end numbers inward so they are not cut off at the strip's edge. The inner
            // max keeps the upper bound from falling below 0, which std::clamp does not allow.
            place.moveLeft(std::clamp(place.left(), 0, std::max(0, width() - place.width())));
        } else {
            place = QRect(0, at - metrics.height() / 2, width(), metrics.height());
            place.moveTop(std::clamp(place.top(), 0, std::max(0, height() - place.height())));
        }
        labels.push_back({text, place});
    }
    return labels;
}

void ChromaticityScale::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(LabelFont());
    painter.setPen(palette().color(QPalette::WindowText));
    const int alignment = axis_ == Axis::X ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignRight | Qt::AlignVCenter;
    for (const Label& label : Labels())
        painter.drawText(label.place, alignment, label.text);
}

CColorGeometry* PlaceChromaticityDiagram(QDialog* page, int diagramId, int yScaleId, int xScaleId) {
    auto* diagram = new CColorGeometry;
    ReplaceControl(page, diagramId, diagram);
    ReplaceControl(page, yScaleId, new ChromaticityScale(ChromaticityScale::Axis::Y, diagram));
    ReplaceControl(page, xScaleId, new ChromaticityScale(ChromaticityScale::Axis::X, diagram));
    return diagram;
}
