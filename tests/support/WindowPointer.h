// The mouse as the window system moves it: presses and releases reach a widget's top-level window at a point,
// and Qt itself picks the receiver, so that a release goes to the widget that took the press and a modal window
// in between blocks what reaches the windows beneath it. Points are given in a widget's own coordinates (its
// centre when left out) and delivered to the top-level window that holds it, which must be shown.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace pointer {

// Shows a child page in its host as a top-level window of the page's size, so that the pointer can reach it.
inline bool ShowInHost(QWidget* host, QWidget* page) {
    host->resize(page->size());
    page->show();
    host->show();
    return QTest::qWaitForWindowExposed(host);
}

inline QPoint CentreOf(const QWidget* widget) {
    return widget->rect().center();
}

// The top-level window of widget and the point in it.
inline QWindow* WindowOf(const QWidget* widget) {
    return widget->window()->windowHandle();
}
inline QPoint InWindow(const QWidget* widget, QPoint local) {
    return widget->mapTo(widget->window(), local);
}

inline void Press(const QWidget* widget, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mousePress(WindowOf(widget), button, {}, InWindow(widget, local));
}
inline void Press(const QWidget* widget) {
    Press(widget, CentreOf(widget));
}

// The button goes up with the pointer over local of widget; Qt hands the release to whoever took the press.
inline void Release(const QWidget* over, QPoint local, Qt::MouseButton button = Qt::LeftButton) {
    QTest::mouseRelease(WindowOf(over), button, {}, InWindow(over, local));
}
inline void Release(const QWidget* over) {
    Release(over, CentreOf(over));
}

// Pressed and released at the widget's centre. The point is taken first: the press may rebuild what lies under
// it.
inline void Click(const QWidget* widget, Qt::MouseButton button = Qt::LeftButton) {
    QWindow* window = WindowOf(widget);
    const QPoint at = InWindow(widget, CentreOf(widget));
    QTest::mousePress(window, button, {}, at);
    QTest::mouseRelease(window, button, {}, at);
}

// Pressed over the centre of one widget, moved, and released over the centre of another (both in the same
// top-level window). The points are taken first: the press may rebuild what lies under them.
inline void Drag(const QWidget* from, const QWidget* to) {
    QWindow* window = WindowOf(from);
    const QPoint start = InWindow(from, CentreOf(from));
    const QPoint end = InWindow(to, CentreOf(to));
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    QTest::mouseMove(window, end);
    QTest::mouseRelease(window, Qt::LeftButton, {}, end);
}

// What a sequence must not leave behind: a widget that holds the mouse, or a modal window.
inline bool PointerFree() {
    return QWidget::mouseGrabber() == nullptr && QApplication::activeModalWidget() == nullptr;
}

} // namespace pointer
