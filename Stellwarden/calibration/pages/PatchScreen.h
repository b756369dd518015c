// The black full-screen window a PC-drawn run shows: it covers the desktop's work area and paints one patch in the
// centre of its client area, where the sensor sits on a monitor that shows the PC's picture.
#pragma once

#include <QColor>
#include <QPixmap>
#include <QRect>

class QDialog;
class QWidget;

// The patch's size in pixels: Calibration.ini [AppSection] PATWIDTH and PATHEIGHT, freshly read.
QSize ConfiguredPatchSize();

// Moves and sizes window to the primary screen's work area.
void CoverWorkArea(QDialog* window);

// The patch rectangle centred in a client area of clientSize (integer division, as the pixel grid needs).
QRect CentredPatch(const QSize& clientSize, const QSize& patchSize);

// Paints window black and the patch in color; called from the window's paint event.
void PaintPatchScreen(QWidget* window, const QRect& patch, const QColor& color);

// Gives every label of window its own default background, so that texts stay readable whatever the window's
// background is.
void KeepLabelsOnDefaultBackground(QWidget* window);

// The Qt colour of a COLORREF (red in the low byte).
QColor ColorOfColorRef(long color);

// The picture of the run windows: a sensor placed in the centre of a screen.
QPixmap SensorOnScreenPicture(const QSize& size);
