#pragma once
// Gives a window its window class towards other processes: messages posted to the class
// (platform/window_messages.h) arrive at the window as posted window messages (ui/window_message.h),
// handled by its ui::WindowMessageMap.

#include "platform/window_messages.h"

#include <QObject>
#include <string>

class QSocketNotifier;
class QWidget;

class WindowClassListener : public QObject {
public:
    // Opens the class's socket for window (the class must be registered); a child of window, so it lives
    // and ends with it. IsListening is false when another window has the class or no socket could be made.
    WindowClassListener(QObject* window, const std::string& className);
    ~WindowClassListener() override;

    bool IsListening() const { return receiver_.IsOpen(); }

private:
    void Deliver();

    platform::WindowClassReceiver receiver_;
    QSocketNotifier* notifier_ = nullptr;
};

// Restores window when it is minimised and brings it to the front.
void RestoreAndActivateWindow(QWidget* window);
