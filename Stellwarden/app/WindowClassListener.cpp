/*
 * Passes messages that other processes post to a window class on to the parent window: the
 * notifier wakes Deliver when the class's socket turns readable, and Deliver posts each message.
 */
#include "Stellwarden/app/WindowClassListener.h"

#include "ui/window_message.h"

#include <QSocketNotifier>
#include <QWidget>

WindowClassListener::WindowClassListener(QObject* window, const std::string& className) : QObject(window) {
    if (!receiver_.Open(className)) {
        return;
    }
    notifier_ = new QSocketNotifier(receiver_.Fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [this] { Deliver(); });
}

WindowClassListener::~WindowClassListener() {
    // The notifier, a child object, outlives receiver_, so it is switched off while its descriptor
    // is still valid.
    if (notifier_ != nullptr) {
        notifier_->setEnabled(false);
    }
}

void WindowClassListener::Deliver() {
    platform::WindowMessage message;
    // One wake-up may cover several queued messages.
    while (receiver_.Receive(message)) {
        ui::PostWindowMessage(parent(), message.message, static_cast<ui::WPARAM>(message.wParam),
                              static_cast<ui::LPARAM>(message.lParam));
    }
}

void RestoreAndActivateWindow(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
}
