/*
 * Draws the tree's pictures in code and hands them out as icons. Images paints them side by side
 * into one strip on first use, turns the key colour into transparency and cuts the strip into
 * icons; later calls read that same vector. DrawImage chooses the picture for an index and builds
 * it from the small shape helpers, which work in coordinates of a single image.
 */
#include "Stellwarden/registry/PanelTreeImages.h"

#include <QBitmap>
#include <QPainter>
#include <QPixmap>
#include <array>
#include <vector>

namespace {

// The key colour of the mask: a pixel painted in exactly this colour would become a hole in the
// picture.
const QColor kTransparent(128, 0, 128);

// Fill colours of the ten enlarge blocks, as the wall preview paints them.
const std::array<QColor, 10> kEnlargeColors = {
    QColor(180, 180, 255), QColor(180, 255, 180), QColor(220, 180, 220), QColor(255, 255, 180), QColor(255, 220, 180),
    QColor(220, 255, 180), QColor(255, 180, 255), QColor(180, 180, 220), QColor(220, 255, 220), QColor(255, 180, 180)};

// The stand hangs below the screen. For the usual QRect(1, 2, 13, 9) the centre is x 7 and the
// bottom y 10, so the neck fills rows 11 and 12 and the foot row 13, inside the 16 pixels.
void DrawMonitor(QPainter& p, const QRect& screen, const QColor& face) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(face);
    p.drawRect(screen);
    p.fillRect(QRect(screen.center().x() - 1, screen.bottom() + 1, 3, 2), QColor(40, 40, 40));
    p.fillRect(QRect(screen.center().x() - 3, screen.bottom() + 3, 7, 1), QColor(40, 40, 40));
}

void DrawMonitor(QPainter& p, const QColor& face) {
    DrawMonitor(p, QRect(1, 2, 13, 9), face);
}

void DrawCross(QPainter& p) {
    p.setPen(QPen(QColor(220, 0, 0), 2));
    p.drawLine(4, 4, 11, 11);
    p.drawLine(11, 4, 4, 11);
}

void DrawGrid(QPainter& p, const QColor& fill) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(fill);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 2; ++column) {
            p.drawRect(1 + column * 7, 2 + row * 6, 6, 5);
        }
    }
}

void DrawImage(QPainter& p, int index) {
    const QColor screen(70, 130, 200);
    switch (index) {
    case 0: // group: a folder
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 3, 6, 2);
        p.drawRect(1, 5, 13, 8);
        break;
    case 3: // root: two monitors
        DrawMonitor(p, QRect(4, 1, 10, 7), screen.darker(120));
        DrawMonitor(p, QRect(1, 5, 10, 7), screen);
        break;
    case 6: // another schedule
        // DrawMonitor leaves its dark pen set, which also outlines the circle.
        DrawMonitor(p, screen);
        p.setBrush(QColor(160, 160, 160));
        p.drawEllipse(8, 7, 7, 7);
        break;
    case 7: // the current schedule
        DrawMonitor(p, screen);
        p.setBrush(QColor(40, 180, 60));
        p.drawEllipse(8, 7, 7, 7);
        break;
    case 8: // not usable here
        DrawMonitor(p, QColor(170, 170, 170));
        DrawCross(p);
        break;
    case 10: // not in use
        DrawMonitor(p, QColor(200, 200, 200));
        break;
    case 11: // a model family outside the supported ones
        DrawMonitor(p, QColor(240, 160, 40));
        break;
    case 12: // no model code
        DrawMonitor(p, QColor(220, 60, 60));
        break;
    case 20: // wall member
        DrawGrid(p, screen);
        break;
    default:
        // Index 21 takes colour 0 and index 30 colour 9, the last one. Indexes without a picture
        // of their own show the plain monitor.
        if (index >= 21 && index <= 30) { // executed enlarge members
            DrawGrid(p, kEnlargeColors[static_cast<size_t>(index - 21)]);
        } else {
            DrawMonitor(p, screen);
        }
        break;
    }
}

// Pixmaps need the running GUI application, so the first call must not come before it exists.
const std::vector<QIcon>& Images() {
    static const std::vector<QIcon> images = [] {
        // The strip, then each image cut out with the transparent colour masked.
        QPixmap strip(kTreeImageSize * kTreeImageCount, kTreeImageSize);
        strip.fill(kTransparent);
        {
            // The painter ends with this block, because a mask must not be set on a pixmap that is
            // still being painted.
            QPainter p(&strip);
            for (int index = 0; index < kTreeImageCount; ++index) {
                p.save();
                p.translate(index * kTreeImageSize, 0);
                p.setClipRect(0, 0, kTreeImageSize, kTreeImageSize);
                DrawImage(p, index);
                p.restore();
            }
        }
        strip.setMask(strip.createMaskFromColor(kTransparent));
        std::vector<QIcon> icons;
        for (int index = 0; index < kTreeImageCount; ++index) {
            const QPixmap image = strip.copy(index * kTreeImageSize, 0, kTreeImageSize, kTreeImageSize);
            QIcon icon;
            icon.addPixmap(image, QIcon::Normal);
            // Without its own pixmap for the selected state, Qt would derive a tinted one from the
            // normal image.
            icon.addPixmap(image, QIcon::Selected);
            icons.push_back(icon);
        }
        return icons;
    }();
    return images;
}

} // namespace

QIcon PanelTreeImage(int index) {
    if (index < 0 || index >= kTreeImageCount) {
        return {};
    }
    return Images()[static_cast<size_t>(index)];
}

QCursor PanelTreeDragCursor(bool dropAllowed) {
    return QCursor(dropAllowed ? Qt::DragMoveCursor : Qt::ForbiddenCursor);
}
