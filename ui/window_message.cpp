/*
 * Carries a message code and two integers through Qt's event queue to a handler on the receiver's
 * thread. The map filters its window's events, looks up the code and consumes the message. Text
 * travels as a raw pointer in lParam, which the handler turns back into an owner.
 */
#include "ui/window_message.h"

#include <QCoreApplication>

namespace ui {

WindowMessageEvent::WindowMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam)
    : QEvent(EventType()), message_(message), wParam_(wParam), lParam_(lParam) {}

QEvent::Type WindowMessageEvent::EventType() {
    // registerEventType gives a new number on each call; the static keeps one for senders and
    // filter alike.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostWindowMessage(QObject* receiver, unsigned message, WPARAM wParam, LPARAM lParam) {
    if (!receiver)
        return;
    QCoreApplication::postEvent(receiver, new WindowMessageEvent(message, wParam, lParam));
}

void PostWindowText(QObject* receiver, unsigned message, WPARAM wParam, const std::string& text) {
    if (!receiver)
        return;
    auto copy = std::make_unique<std::string>(text);
    PostWindowMessage(receiver, message, wParam, reinterpret_cast<LPARAM>(copy.release()));
}

std::unique_ptr<std::string> TakePostedText(LPARAM lParam) {
    // Taking the same lParam twice would delete the text twice.
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(lParam));
}

WindowMessageMap::WindowMessageMap(QObject* window) : QObject(window) {
    window->installEventFilter(this);
}

void WindowMessageMap::On(unsigned message, Handler handler) {
    if (handler)
        handlers_[message] = std::move(handler);
    else
        handlers_.erase(message);
}

bool WindowMessageMap::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != WindowMessageEvent::EventType() || watched != parent())
        return QObject::eventFilter(watched, event);
    const auto* message = static_cast<WindowMessageEvent*>(event);
    const auto it = handlers_.find(message->Message());
    if (it != handlers_.end()) {
        // A copy, so that a handler may replace itself.
        const Handler handler = it->second;
        handler(message->WParam(), message->LParam());
    }
    // Consumed even without a handler, so the window's own event() never sees it.
    return true;
}

} // namespace ui
