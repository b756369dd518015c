/*
 * Tells whether the caller is on the application's thread and hands work over to that thread's
 * event loop when it is not.
 */
#include "ui/gui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace ui {

bool IsGuiThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

namespace detail {

void RunOnGuiThreadBlocking(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    // Direct call: a blocking queued call to one's own thread would deadlock.
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(
        app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
}

} // namespace detail

} // namespace ui
