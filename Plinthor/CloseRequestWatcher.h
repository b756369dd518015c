// Turns SIGTERM, the request of the starting program to end this one, into closing a window on the GUI thread.
#pragma once

#include <QObject>

class QSocketNotifier;
class QWidget;

namespace plinthor {

// Catches SIGTERM from now on and keeps each request until a watcher takes it; call it as early as possible so
// that a request arriving during start-up is not lost. Idempotent; false when the signal cannot be caught.
bool CatchCloseRequests();

// Closes window on every SIGTERM caught, including one that arrived before the watcher existed.
class CloseRequestWatcher : public QObject {
    Q_OBJECT
public:
    explicit CloseRequestWatcher(QWidget* window);

    bool IsWatching() const { return notifier_ != nullptr; }

private:
    void OnSignal();

    QWidget* window_;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace plinthor
