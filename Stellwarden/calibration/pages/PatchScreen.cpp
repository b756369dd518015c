/*
 * Supplies the geometry and painting of a patch window as free functions that keep no state
 * between calls. The configured size goes through CentredPatch to become the rectangle that
 * PaintPatchScreen fills, with ColorOfColorRef converting the colour. The remaining functions
 * place the window, keep its labels legible and draw a picture.
 */
#include "Stellwarden/calibration/pages/PatchScreen.h"

#include "Stellwarden/registry/CCalibrationSetting.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <algorithm>

QSize ConfiguredPatchSize() {
    CCalibrationSetting settings;
    settings.Load();
    return QSize(settings.GetPatternWidth(), settings.GetPatternHeight());
}

void CoverWorkArea(QDialog* window) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect workArea = screen->availableGeometry();
    window->setFixedSize(workArea.size());
    window->move(workArea.topLeft());
}

QRect CentredPatch(const QSize& clientSize, const QSize& patchSize) {
    // A 400 x 300 patch in a 1920 x 1080 client area starts at (760, 390). A patch larger than the
    // area gets a negative corner and is clipped when painted.
    return QRect((clientSize.width() - patchSize.width()) / 2, (clientSize.height() - patchSize.height()) / 2,
                 patchSize.width(), patchSize.height());
}

void PaintPatchScreen(QWidget* window, const QRect& patch, const QColor& color) {
    QPainter painter(window);
    painter.fillRect(window->rect(), Qt::black);
    // Pen and brush of one colour: the patch covers exactly its rectangle.
    if (patch.isValid())
        painter.fillRect(patch, color);
}

void KeepLabelsOnDefaultBackground(QWidget* window) {
    // The search covers nested children, but labels created after this call are not reached.
    for (QLabel* label : window->findChildren<QLabel*>())
        label->setAutoFillBackground(true);
}

QColor ColorOfColorRef(long color) {
    // 0x204080 gives red 128, green 64 and blue 32.
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

QPixmap SensorOnScreenPicture(const QSize& size) {
    QPixmap picture(size);
    picture.fill(QColor(40, 40, 40));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect screen = picture.rect().adjusted(4, 4, -4, -4);
    painter.setPen(QPen(Qt::lightGray, 2));
    painter.setBrush(Qt::black);
    painter.drawRect(screen);
    // For a 200 x 120 picture the inset screen is 192 x 112, so the radius is 28.
    const int radius = std::min(screen.width(), screen.height()) / 4;
    painter.setBrush(QColor(90, 90, 160));
    painter.drawEllipse(screen.center(), radius, radius);
    return picture;
}
