#include "Plinthor/CloseRequestWatcher.h"

#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace plinthor {
namespace {

// Written to from the signal handler, read on the GUI thread; open for the life of the process.
int g_signalPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    // Nothing to do when the pipe is full: a close request is already waiting.
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

} // namespace

bool CatchCloseRequests() {
    if (g_signalPipe[0] >= 0)
        return true;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return false;
    g_signalPipe[0] = ends[0];
    g_signalPipe[1] = ends[1];
    struct sigaction action {};
    action.sa_handler = OnTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        g_signalPipe[0] = g_signalPipe[1] = -1;
        return false;
    }
    return true;
}

CloseRequestWatcher::CloseRequestWatcher(QWidget* window) : QObject(window), window_(window) {
    if (!CatchCloseRequests())
        return;
    notifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseRequestWatcher::OnSignal);
}

void CloseRequestWatcher::OnSignal() {
    char buffer[16];
    while (::read(g_signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    window_->close();
}

} // namespace plinthor
