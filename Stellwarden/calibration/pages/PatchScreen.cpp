#include "Stellwarden/calibration/pages/PatchScreen.h"

#include "Stellwarden/registry/CCalibrationSetting.h"

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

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
    for (QLabel* label : window->findChildren<QLabel*>())
        label->setAutoFillBackground(true);
}

QColor ColorOfColorRef(long color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}
