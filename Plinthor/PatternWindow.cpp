/*
 * Covers the primary screen with the pattern and reports Esc or a close as a quit signal. Each
 * paint reads the screen's size and depth afresh, computes the layout, keeps it for LastLayout and
 * draws the picture made from it, so nothing has to be invalidated when the display mode changes.
 */
#include "Plinthor/PatternWindow.h"

#include "Plinthor/PatternRenderer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

namespace plinthor {
namespace {

struct ScreenPixels {
    int width = 0;
    int height = 0;
    int depth = 32;
    qreal pixelRatio = 1.0;
};

ScreenPixels PrimaryScreenPixels() {
    ScreenPixels pixels;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr)
        return pixels;
    pixels.pixelRatio = screen->devicePixelRatio();
    // Qt gives the geometry in device-independent pixels; the ratio turns it into real ones, so
    // 1280 x 720 at 1.5 becomes 1920 x 1080.
    const QSize size = screen->geometry().size() * pixels.pixelRatio;
    pixels.width = size.width();
    pixels.height = size.height();
    pixels.depth = screen->depth();
    return pixels;
}

} // namespace

PatternWindow::PatternWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setCursor(Qt::ArrowCursor);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::black);
    setPalette(background);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
}

void PatternWindow::ShowOverPrimaryScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    showFullScreen();
    activateWindow();
}

bool PatternWindow::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            emit QuitRequested(0);
            return true;
        }
        // Pause and Tab are taken here so that neither reaches the focus chain or the default handling.
        if (key == Qt::Key_Pause || key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return true;
    }
    return QWidget::event(event);
}

void PatternWindow::paintEvent(QPaintEvent*) {
    // A paint that arrives while another is still running is dropped.
    if (painting_)
        return;
    painting_ = true;
    const ScreenPixels screen = PrimaryScreenPixels();
    if (screen.width > 0 && screen.height > 0) {
        lastLayout_ = ComputePatternLayout(screen.width, screen.height, screen.depth);
        QImage pattern = RenderPattern(lastLayout_);
        // Marks the picture as already being in real pixels. Without this Qt would enlarge it by
        // the ratio, and the 1-pixel lines would no longer match single screen pixels.
        pattern.setDevicePixelRatio(screen.pixelRatio);
        QPainter painter(this);
        painter.drawImage(QPoint(0, 0), pattern);
    }
    painting_ = false;
}

void PatternWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    emit QuitRequested(0);
}

} // namespace plinthor
