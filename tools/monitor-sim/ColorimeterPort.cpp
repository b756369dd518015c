/*
 * Answers one-line text requests over TCP from a single background thread, one connection at a
 * time. The constructor binds the socket and starts the thread, which accepts a connection, reads
 * a line and either sends one reply or holds the connection open. Switches, counters and the bound
 * monitor are shared with the callers' threads under one mutex. A byte that the destructor writes
 * to a pipe ends the thread's unlimited waits, while reading a request has its own time limit.
 */
#include "tools/monitor-sim/ColorimeterPort.h"

#include "tools/monitor-sim/Monitor.h"
#include "tools/monitor-sim/net_util.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {
namespace {

constexpr int kRequestTimeoutMs = 1000;
constexpr std::size_t kMaxRequest = 128;
// What a colorimeter lying on the desk reads: a warm lamp, outside every sensor-detection window.
constexpr double kDeskX = 0.4476, kDeskY = 0.4074, kDeskLuminance = 30.0;

std::string Number(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// The whole text must be a number: "3x", "+3" and an empty text fail. Don't use the value after a
// failure, as "3x" has already stored 3.
bool ParseInt(std::string_view text, int* value) {
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

std::string XyzAnswer(double x, double y, double luminance) {
    // y > 0 always: the display model keeps an ambient floor.
    const double X = y > 0 ? x * luminance / y : 0;
    const double Z = y > 0 ? (1.0 - x - y) * luminance / y : 0;
    return "OK " + Number(X) + " " + Number(luminance) + " " + Number(Z);
}

} // namespace

ColorimeterPort::ColorimeterPort(std::string address, int port) : address_(std::move(address)) {
    listenFd_ = BindTcp(address_, port, true, &port_);
    // The destructor doesn't run when a constructor throws, so the listening socket is closed by
    // hand.
    if (::pipe2(wakeFds_, O_CLOEXEC) != 0) {
        ::close(listenFd_);
        throw std::runtime_error("colorimeter port: pipe");
    }
    // Started last, because the thread uses both the socket and the pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

ColorimeterPort::~ColorimeterPort() {
    const char stop = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds_[1], &stop, 1);
    // The thread must have ended before the descriptors it polls are closed.
    thread_.join();
    ::close(listenFd_);
    ::close(wakeFds_[0]);
    ::close(wakeFds_[1]);
}

std::string ColorimeterPort::setting() const {
    return "simulated:" + address_ + ":" + std::to_string(port_);
}

void ColorimeterPort::bind(Monitor& monitor) {
    std::lock_guard lock(mutex_);
    monitor_ = &monitor;
}

void ColorimeterPort::unbind() {
    std::lock_guard lock(mutex_);
    monitor_ = nullptr;
}

// Negative numbers are refused for every switch, so stallAfter can't be put back to -1 here.
bool ColorimeterPort::setSwitch(std::string_view name, std::string_view value) {
    int number = 0;
    if (!ParseInt(value, &number) || number < 0)
        return false;
    std::lock_guard lock(mutex_);
    if (name == "onDesk")
        onDesk_ = number != 0;
    else if (name == "failNext")
        failNext_ = number;
    else if (name == "alarmNext")
        alarmNext_ = number;
    else if (name == "stallAfter")
        stallAfter_ = number;
    else if (name == "silent")
        silent_ = number != 0;
    else
        return false;
    return true;
}

std::vector<std::pair<int, int>> ColorimeterPort::leds() const {
    std::lock_guard lock(mutex_);
    return leds_;
}

int ColorimeterPort::reads() const {
    std::lock_guard lock(mutex_);
    return reads_;
}

int ColorimeterPort::held() const {
    std::lock_guard lock(mutex_);
    return held_;
}

bool ColorimeterPort::WaitReadableOrStop(int fd) {
    for (;;) {
        // The stop byte is left in the pipe, so that every wait of the serving thread sees it.
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Tested first, so a stop wins over a connection or data that is also waiting.
        if (fds[1].revents)
            return false;
        if (fds[0].revents)
            return true;
    }
}

void ColorimeterPort::Serve() {
    while (WaitReadableOrStop(listenFd_)) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            Handle(fd);
            ::close(fd);
        }
    }
}

void ColorimeterPort::Handle(int fd) {
    std::string request;
    // One deadline for the whole line, so a client sending byte by byte can't extend it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRequestTimeoutMs);
    // The size is tested before each read of up to 128 bytes, so the request never grows beyond
    // 256.
    while (request.find('\n') == std::string::npos && request.size() <= kMaxRequest) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left)) <= 0)
            return;
        char buffer[128];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return;
        request.append(buffer, static_cast<std::size_t>(n));
    }
    const std::size_t end = request.find('\n');
    if (end == std::string::npos)
        return;
    request.resize(end);
    if (!request.empty() && request.back() == '\r')
        request.pop_back();
    // Stalls() has released the mutex by now, so switches and counters stay usable while the
    // connection is held.
    if (Stalls(request)) {
        HoldUntilClosed(fd);
        return;
    }
    const std::string reply = Answer(request) + "\r\n";
    // MSG_NOSIGNAL turns a connection closed by the client into an error instead of a SIGPIPE.
    [[maybe_unused]] const ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
}

// With stallAfter at 2, two READ requests pass (2, 1, 0) and the third is held. PING and LED don't
// count down. A held READ raises both counters, a request held by silent just held_.
bool ColorimeterPort::Stalls(std::string_view request) {
    std::lock_guard lock(mutex_);
    if (silent_) {
        ++held_;
        return true;
    }
    if (request != "READ" || stallAfter_ < 0)
        return false;
    if (stallAfter_ > 0) {
        --stallAfter_;
        return false;
    }
    ++reads_;
    ++held_;
    return true;
}

void ColorimeterPort::HoldUntilClosed(int fd) {
    char buffer[128];
    while (WaitReadableOrStop(fd) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
}

std::string ColorimeterPort::Answer(std::string_view request) {
    std::unique_lock lock(mutex_);
    if (request == "PING")
        return "OK";
    if (request.rfind("LED ", 0) == 0) {
        const std::string_view args = request.substr(4);
        const std::size_t blank = args.find(' ');
        int mode = 0, period = 0;
        if (blank == std::string_view::npos || !ParseInt(args.substr(0, blank), &mode) ||
            !ParseInt(args.substr(blank + 1), &period))
            return "ERR bad LED request";
        leds_.emplace_back(mode, period);
        return "OK";
    }
    if (request != "READ")
        return "ERR unknown request";
    // Counted before the outcome is known, so failed readings count too. With alarmNext and
    // failNext both at 1, the first READ answers POSITION and the second the failure.
    ++reads_;
    if (alarmNext_ > 0) {
        --alarmNext_;
        return "POSITION";
    }
    if (failNext_ > 0) {
        --failNext_;
        return "ERR measurement failed";
    }
    if (onDesk_)
        return XyzAnswer(kDeskX, kDeskY, kDeskLuminance);
    Monitor* monitor = monitor_;
    if (!monitor)
        return "ERR no display in front of the instrument";
    lock.unlock(); // the monitor has its own lock
    const Reading reading = monitor->measure();
    return XyzAnswer(reading.x, reading.y, reading.Y);
}

} // namespace sim
