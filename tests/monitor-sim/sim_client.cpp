/*
 * Gives the tests blocking, time-limited access to a simulated monitor over TCP, a serial line or
 * UDP discovery. The TCP and serial clients differ in how they open the descriptor; after that
 * they share one receive buffer, which is filled from the descriptor and cut into lines or chunks.
 * Bytes beyond the line asked for stay buffered for the next read. End of file is remembered, so
 * later reads return what is buffered and then fail without waiting.
 */
#include "sim_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace simtest {

namespace {

using Clock = std::chrono::steady_clock;

// How long a reader waits for the answer a WAIT line promised.
constexpr int kAnswerAfterWaitMs = 2000;

// "WAIT" of the old form or "+<id>,WAIT" of the NP form.
bool IsWaitLine(const std::string& line) {
    // Both "WAIT" and "+1,WAIT" match, while "+1,OK,OPTS,0" does not.
    return line == "WAIT" || (line.starts_with('+') && line.ends_with(",WAIT"));
}

sockaddr_in Address(const std::string& address, int port) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    return sa;
}

int ConnectTcp(const std::string& address, int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa = Address(address, port);
    // On failure the descriptor is closed here, so the caller has nothing to release and gets -1.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

LineClient::~LineClient() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineClient::Send(std::string_view bytes) {
    // A partial write counts as failure; the rest is not retried.
    return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

// False means either a time-out or the end of the link; eof_ tells them apart. A read error is
// treated like a close by the peer.
bool LineClient::Fill(int timeoutMs) {
    if (eof_)
        return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0)
        return false;
    char buf[4096];
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n <= 0) {
        eof_ = true;
        return false;
    }
    buffer_.append(buf, static_cast<size_t>(n));
    return true;
}

std::optional<std::string> LineClient::ReadLine(int timeoutMs) {
    // The deadline covers the whole line, so a peer that trickles single bytes cannot extend the
    // wait.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The buffer is searched before the clock is checked, so a line already received is
        // returned even with a time-out of 0 or after the peer has closed.
        size_t lf = buffer_.find('\n');
        if (lf != std::string::npos) {
            std::string line = buffer_.substr(0, lf);
            buffer_.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // An incomplete line stays in the buffer on a time-out, and a later call can finish it.
        if (left <= 0 || !Fill(static_cast<int>(left)))
            return std::nullopt;
    }
}

std::optional<std::string> LineClient::ReadChunk(int timeoutMs) {
    if (buffer_.empty() && !Fill(timeoutMs))
        return std::nullopt;
    std::string out;
    out.swap(buffer_);
    return out;
}

std::vector<std::string> LineClient::ReadReply(int firstMs, int quietMs) {
    std::vector<std::string> lines;
    std::optional<std::string> first = ReadLine(firstMs);
    if (!first)
        return lines;
    lines.push_back(*first);
    // A WAIT line promises the answer: it is awaited as long as a first line, however long the pause before it.
    for (;;) {
        // With the defaults, an ordinary line is followed by a 60 ms wait, but a WAIT line by
        // max(300, 2000) = 2000 ms. The 60 ms pause after the last line is what ends the reply.
        const int timeoutMs = IsWaitLine(lines.back()) ? std::max(firstMs, kAnswerAfterWaitMs) : quietMs;
        std::optional<std::string> line = ReadLine(timeoutMs);
        if (!line)
            break;
        lines.push_back(*line);
    }
    return lines;
}

std::optional<std::string> LineClient::Ask(std::string_view line, int timeoutMs) {
    if (!SendLine(line))
        return std::nullopt;
    return ReadLine(timeoutMs);
}

bool LineClient::WaitClosed(int timeoutMs) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!eof_) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return false;
        // Data arriving meanwhile goes to the buffer and does not count as a close; the result is
        // ignored because eof_ decides.
        Fill(static_cast<int>(left));
    }
    return true;
}

TcpClient::TcpClient(const std::string& address, int port) {
    fd_ = ConnectTcp(address, port);
}

// Raw mode turns off echo and CR/LF translation, which would otherwise alter the protocol's bytes.
// O_NOCTTY keeps the port from becoming the test's controlling terminal.
SerialClient::SerialClient(const std::filesystem::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0)
        return;
    termios t{};
    ::tcgetattr(fd_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd_, TCSANOW, &t);
}

// Both the kernel's queues and the client's own buffer must be emptied, or a late line could be
// taken for the answer to the next request.
void SerialClient::Purge() {
    ::tcflush(fd_, TCIOFLUSH);
    buffer_.clear();
}

bool ConnectRefused(const std::string& address, int port) {
    int fd = ConnectTcp(address, port);
    if (fd < 0)
        return true;
    ::close(fd);
    return false;
}

std::vector<DiscoveryReply> Discover(const std::string& to, int port, int waitMs, const std::string& request) {
    std::vector<DiscoveryReply> replies;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // Port 0 lets the system choose a free port, to which the replies come back.
    sockaddr_in local = Address("127.0.0.1", 0);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    sockaddr_in dest = Address(to, port);
    ::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest);
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // The wait starts afresh after each reply, so the total time can exceed waitMs.
        if (::poll(&p, 1, waitMs) <= 0)
            break;
        char buf[256];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            break;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
        replies.push_back({text, std::string(buf, static_cast<size_t>(n))});
    }
    ::close(fd);
    return replies;
}

} // namespace simtest
