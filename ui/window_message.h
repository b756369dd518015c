// Window messages between threads: posted Qt events that carry a message code (WM_USER + n) and the two
// parameters, and a message map through which a dialog handles them.
#pragma once

#include <QEvent>
#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace ui {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;

inline constexpr unsigned WM_USER = 0x0400;

// One posted window message.
class WindowMessageEvent : public QEvent {
public:
    WindowMessageEvent(unsigned message, WPARAM wParam, LPARAM lParam);

    // The Qt event type of every window message, registered once.
    static QEvent::Type EventType();

    unsigned Message() const { return message_; }
    WPARAM WParam() const { return wParam_; }
    LPARAM LParam() const { return lParam_; }

private:
    unsigned message_;
    WPARAM wParam_;
    LPARAM lParam_;
};

// Queues the message for receiver's thread and returns at once; usable from any thread. The receiver must
// live until the call returns; messages still queued when it is destroyed are dropped.
void PostWindowMessage(QObject* receiver, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

// Posts message with a heap copy of text as lParam, so that the sender may change or drop its text at once. The
// receiver takes the copy over with TakePostedText, once for each such message (null for lParam 0).
void PostWindowText(QObject* receiver, unsigned message, WPARAM wParam, const std::string& text);
std::unique_ptr<std::string> TakePostedText(LPARAM lParam);

// The message map of one window: handlers by message code, called on the window's thread as messages arrive.
// Made as a child of the window, so it lives as long as the window does:
//     auto* messages = new ui::WindowMessageMap(this);
//     messages->On(WM_WORKER_NOTIFY, [this](ui::WPARAM w, ui::LPARAM l) { OnWorkerNotify(w, l); });
// Messages without a handler are ignored.
class WindowMessageMap : public QObject {
public:
    using Handler = std::function<void(WPARAM wParam, LPARAM lParam)>;

    explicit WindowMessageMap(QObject* window);

    // Sets (or with an empty handler removes) the handler of message.
    void On(unsigned message, Handler handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::map<unsigned, Handler> handlers_;
};

} // namespace ui
