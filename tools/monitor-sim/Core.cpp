/*
 * Runs the simulator's single poll loop over listeners, client links, pseudo-terminals and the
 * discovery socket. Bytes read go to a temporary Dispatcher, which answers by queueing timed
 * output on the link; RunDue later moves due output into the write buffer and FlushLink sends it.
 * Run holds the mutex except while inside poll, so other threads may change state only under that
 * mutex, and the methods here that queue work call Wake to make the loop recompute its deadline. A
 * closed link is merely marked dead and stays allocated until Sweep at the end of a pass.
 */
#include "tools/monitor-sim/Core.h"

#include "tools/monitor-sim/Dispatcher.h"
#include "tools/monitor-sim/net_util.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

Core::Core() {
    int fds[2];
    // Both ends must be non-blocking: Run drains the read end until read fails, which would
    // otherwise hang with the mutex held, and a Wake on a full pipe must not stall its caller.
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = fds[0];
        wakeWrite_ = fds[1];
    }
}

Core::~Core() {
    // Serial links are skipped because the pseudo-terminal descriptors belong to the endpoints and
    // are closed in the next loop.
    for (auto& link : links)
        if (!link->serial && link->fd >= 0)
            ::close(link->fd);
    for (auto& ep : endpoints) {
        if (ep->listenFd_ >= 0)
            ::close(ep->listenFd_);
        if (ep->masterFd_ >= 0)
            ::close(ep->masterFd_);
        if (ep->slaveFd_ >= 0)
            ::close(ep->slaveFd_);
        // The symlink is removed only if it still points to this endpoint's slave path, so a link
        // that something else has since put at the same path survives.
        std::error_code ec;
        if (!ep->linkPath_.empty() && std::filesystem::is_symlink(ep->linkPath_, ec) &&
            std::filesystem::read_symlink(ep->linkPath_, ec) == ep->slavePath_)
            std::filesystem::remove(ep->linkPath_, ec);
    }
    if (discoveryFd >= 0)
        ::close(discoveryFd);
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

void Core::Wake() {
    char c = 1;
    // A failed write on a full pipe can be ignored, since the unread bytes already make poll
    // return.
    [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
}

void Core::Stop() {
    std::lock_guard lock(mutex);
    stop_ = true;
    Wake();
}

void Core::Record(const Link* link, const Endpoint* endpoint, LineKind kind, Direction dir, std::string text,
                  std::vector<std::string> monitorNames) {
    LogLine line;
    line.time = Clock::now();
    line.endpoint = endpoint ? endpoint->name() : std::string();
    line.link = link ? link->id : 0;
    line.kind = kind;
    line.direction = dir;
    line.text = std::move(text);
    line.monitors = std::move(monitorNames);
    // The sink runs with the mutex held, so it must not call anything that locks the same mutex,
    // such as Stop. It gets the line before the line is moved into the log.
    if (logSink)
        logSink(line);
    log.push_back(std::move(line));
    while (log.size() > maxLogLines)
        log.pop_front();
    logCv.notify_all();
}

Link& Core::AddLink(int fd, Endpoint& endpoint, bool serial) {
    auto link = std::make_unique<Link>();
    // Ids start at 1, which leaves 0 free to mean "no link" in log lines and in a monitor's
    // lockedByLink.
    link->id = nextLinkId_++;
    link->fd = fd;
    link->endpoint = &endpoint;
    link->serial = serial;
    links.push_back(std::move(link));
    return *links.back();
}

// Closes a TCP link but leaves the object in place, because callers further up the stack still
// hold a reference and test dead after the call. Serial links are left untouched, so a queued
// Close has no effect on them.
void Core::CloseLink(Link& link) {
    if (link.dead || link.serial)
        return;
    ::close(link.fd);
    link.fd = -1;
    link.dead = true;
    link.queue.clear();
    for (auto& m : monitors)
        if (m->state_.lockedByLink == link.id)
            m->state_.lockedByLink = 0;
    Record(&link, link.endpoint, LineKind::Event, Direction::Sent, "link closed");
    Wake();
}

// Delays add up along a link's queue, which keeps output in order. With an idle link at time 0,
// delays of 0, 500 and 0 ms come due at 0, 500 and 500, so the third item cannot overtake the
// second.
void Core::Enqueue(Link& link, PendingOut out, int delayMs) {
    Clock::time_point base = std::max(Clock::now(), link.lastDue);
    out.due = base + std::chrono::milliseconds(std::max(delayMs, 0));
    link.lastDue = out.due;
    link.queue.push_back(std::move(out));
    Wake();
}

// Clears both sides of the lock: the monitor's holder and the holding link's lockId. Without the
// second step the link would go on addressing its requests by the old ID.
void Core::ReleaseLocks(Monitor& monitor) {
    int holder = monitor.state_.lockedByLink;
    monitor.state_.lockedByLink = 0;
    for (auto& link : links)
        if (link->id == holder)
            link->lockId = 0;
}

void Core::CloseEndpointLinks(Endpoint& endpoint) {
    for (auto& link : links)
        if (link->endpoint == &endpoint && !link->serial)
            CloseLink(*link);
}

// Makes a LAN endpoint refuse connections for ms, then listen again from a timer. Calls may
// overlap: the latest one sets the end of the down time, and the socket is rebound only if it was
// still listening.
void Core::TakeDown(Endpoint& ep, int ms, bool closeLinks) {
    if (ep.transport() != Transport::Lan)
        return;
    ep.downUntil_ = Clock::now() + std::chrono::milliseconds(ms);
    // The listener goes first, so that a client seeing its link close is already refused.
    if (ep.listening_) {
        ::close(ep.listenFd_);
        ep.listenFd_ = -1;
        ep.listening_ = false;
        try {
            // A bound socket that does not listen refuses connections and keeps the port.
            ep.listenFd_ = BindTcp(ep.address(), ep.port(), false, nullptr);
        } catch (const std::exception& e) {
            Record(nullptr, &ep, LineKind::Event, Direction::Sent, std::string("rebind failed: ") + e.what());
        }
    }
    if (closeLinks)
        CloseEndpointLinks(ep);
    Record(nullptr, &ep, LineKind::Event, Direction::Sent, "down for " + std::to_string(ms) + " ms");
    AddTimer(ms, [this, &ep] {
        // Discards timers that a later call has overtaken. After 1000 ms requested at 0 and 3000
        // ms at 500, the timer at 1000 finds downUntil_ at 3500 and returns, and the one at 3500
        // brings the endpoint up.
        if (ep.listening_ || Clock::now() < ep.downUntil_)
            return;
        if (ep.listenFd_ < 0 || ::listen(ep.listenFd_, 64) != 0) {
            Record(nullptr, &ep, LineKind::Event, Direction::Sent, "listen failed after down time");
            return;
        }
        ep.listening_ = true;
        Record(nullptr, &ep, LineKind::Event, Direction::Sent, "up");
    });
}

void Core::AddTimer(int delayMs, std::function<void()> action) {
    timers_.push_back({Clock::now() + std::chrono::milliseconds(std::max(delayMs, 0)), std::move(action)});
    Wake();
}

// Yields time_point::max when nothing is pending, which Run turns into an endless poll. Looking at
// the front of each queue is enough because Enqueue keeps due times from going backwards.
Clock::time_point Core::NextDeadline() const {
    Clock::time_point next = Clock::time_point::max();
    for (const Timer& t : timers_)
        next = std::min(next, t.due);
    for (const auto& link : links) {
        if (link->dead)
            continue;
        if (!link->queue.empty())
            next = std::min(next, link->queue.front().due);
        if (!link->inbuf.empty() || link->overflow)
            next = std::min(next, link->partialSince + std::chrono::milliseconds(partialLineMs));
    }
    return next;
}

void Core::Run() {
    std::unique_lock lock(mutex);
    enum Kind { Wakeup, Listener, LinkIo, Discovery };
    struct Source {
        Kind kind;
        Endpoint* endpoint;
        Link* link;
        int fd;
    };
    while (!stop_) {
        std::vector<pollfd> fds;
        std::vector<Source> sources;
        fds.push_back({wakeRead_, POLLIN, 0});
        sources.push_back({Wakeup, nullptr, nullptr, wakeRead_});
        for (auto& ep : endpoints)
            if (ep->listening_ && ep->listenFd_ >= 0) {
                fds.push_back({ep->listenFd_, POLLIN, 0});
                sources.push_back({Listener, ep.get(), nullptr, ep->listenFd_});
            }
        for (auto& link : links)
            if (!link->dead) {
                // POLLOUT is asked for only while bytes wait; an idle socket is nearly always
                // writable and would make poll return at once each time.
                short events = POLLIN | (link->writeBuf.empty() ? 0 : POLLOUT);
                fds.push_back({link->fd, events, 0});
                sources.push_back({LinkIo, nullptr, link.get(), link->fd});
            }
        if (discoveryFd >= 0) {
            fds.push_back({discoveryFd, POLLIN, 0});
            sources.push_back({Discovery, nullptr, nullptr, discoveryFd});
        }
        int timeout = -1;
        Clock::time_point deadline = NextDeadline();
        if (deadline != Clock::time_point::max()) {
            // Rounding up avoids a busy loop: 0.4 ms left becomes a 1 ms wait rather than 0. A
            // deadline already past is clamped to 0, and one beyond a minute just costs an extra
            // pass.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, 60000));
        }
        lock.unlock();
        ::poll(fds.data(), fds.size(), timeout);
        lock.lock();
        if (stop_)
            break;
        for (size_t i = 0; i < fds.size(); ++i) {
            short rev = fds[i].revents;
            if (!rev)
                continue;
            Source& s = sources[i];
            switch (s.kind) {
            case Wakeup: {
                char buf[64];
                while (::read(wakeRead_, buf, sizeof buf) > 0) {
                }
                break;
            }
            case Listener:
                if (s.endpoint->listening_ && s.endpoint->listenFd_ == s.fd)
                    Accept(*s.endpoint);
                break;
            case LinkIo:
                // The link may have been closed while the mutex was free or by an earlier source
                // in this pass, and its descriptor number may have been reused, so the snapshot is
                // checked against the current state.
                if (s.link->dead || s.link->fd != s.fd)
                    break;
                if (rev & (POLLIN | POLLHUP | POLLERR))
                    ReadLink(*s.link);
                if (!s.link->dead && (rev & POLLOUT))
                    FlushLink(*s.link);
                break;
            case Discovery:
                if (discoveryFd == s.fd)
                    ServeDiscovery();
                break;
            }
        }
        RunDue(Clock::now());
        Sweep();
    }
}

void Core::Accept(Endpoint& ep) {
    for (;;) {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        int fd = ::accept4(ep.listenFd_, reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0)
            return;
        // Dead links still wait for Sweep, so they are left out of the count; otherwise a client
        // reconnecting at the limit could be refused. A maxLinks of 0 or less means no limit.
        int live = 0;
        for (auto& link : links)
            if (link->endpoint == &ep && !link->dead)
                ++live;
        if (!IsLoopback(peer) || (ep.options_.maxLinks > 0 && live >= ep.options_.maxLinks)) {
            ::close(fd);
            Record(nullptr, &ep, LineKind::Event, Direction::Sent, "connection refused from " + AddressText(peer));
            continue;
        }
        Link& link = AddLink(fd, ep, false);
        Record(&link, &ep, LineKind::Event, Direction::Received, "connected from " + AddressText(peer));
        Dispatcher(*this).OnConnect(link);
    }
}

void Core::ReadLink(Link& link) {
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(link.fd, buf, sizeof buf);
        if (n > 0) {
            Dispatcher(*this).OnBytes(link, std::string_view(buf, static_cast<size_t>(n)));
            if (link.dead)
                return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        // End of stream or a failure: a TCP link ends; the pseudo-terminal stays.
        CloseLink(link);
        return;
    }
}

void Core::FlushLink(Link& link) {
    while (!link.writeBuf.empty()) {
        ssize_t n = ::send(link.fd, link.writeBuf.data(), link.writeBuf.size(), MSG_NOSIGNAL);
        // Pseudo-terminals are not sockets, so send fails with ENOTSOCK and write takes over.
        // Sockets stay with send for MSG_NOSIGNAL, which prevents a SIGPIPE when the peer has
        // gone.
        if (n < 0 && errno == ENOTSOCK)
            n = ::write(link.fd, link.writeBuf.data(), link.writeBuf.size());
        if (n > 0) {
            link.writeBuf.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        CloseLink(link);
        return;
    }
}

void Core::RunDue(Clock::time_point now) {
    // Due timers are moved out before any runs, because an action may call AddTimer or TakeDown
    // and so change timers_ during the walk.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= now) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    for (Timer& t : due)
        t.action();
    for (size_t i = 0; i < links.size(); ++i) {
        Link& link = *links[i];
        while (!link.dead && !link.queue.empty() && link.queue.front().due <= now) {
            PendingOut out = std::move(link.queue.front());
            link.queue.pop_front();
            // Earlier replies have already gone through the write buffer, so one last flush is
            // tried before closing. Bytes the socket does not accept at that moment are dropped.
            if (out.action == PendingOut::Close) {
                FlushLink(link);
                CloseLink(link);
                break;
            }
            link.writeBuf += out.bytes;
            if (out.record)
                Record(&link, link.endpoint, out.kind, Direction::Sent, out.logText);
            FlushLink(link);
        }
        // The age counts from the first byte of the line, not the latest. At the default 1000 ms,
        // bytes arriving at 0 and 900 are both dropped at 1000. An over-long line has an empty
        // inbuf, hence the extra overflow test.
        if (!link.dead && (!link.inbuf.empty() || link.overflow) &&
            now - link.partialSince >= std::chrono::milliseconds(partialLineMs)) {
            Record(&link, link.endpoint, LineKind::Event, Direction::Received, "partial line dropped: " + link.inbuf);
            link.inbuf.clear();
            link.overflow = false;
        }
    }
}

void Core::ServeDiscovery() {
    char buf[512];
    for (;;) {
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(discoveryFd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        // A result of 0 is a valid empty datagram and is passed on; only an error ends the loop.
        if (n < 0)
            return;
        Dispatcher(*this).OnDiscovery(std::string_view(buf, static_cast<size_t>(n)), from);
    }
}

void Core::Sweep() {
    links.erase(std::remove_if(links.begin(), links.end(), [](const std::unique_ptr<Link>& l) { return l->dead; }),
                links.end());
}

} // namespace sim
