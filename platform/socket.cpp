/*
 * Wraps IPv4 TCP and UDP sockets behind calls that take and return addresses and ports in host
 * byte order; MakeAddress and the ntoh calls do the swapping. Create opens the descriptor for both
 * kinds of socket, through Connect for TCP and Open for UDP, and closes an earlier one first. Open
 * therefore comes before Bind, the option setters and SendTo. Waiting goes through PollOne, while
 * the actual receive calls do not block. A failed system call leaves its errno in lastError_,
 * which a later success does not reset.
 */
#include "platform/socket.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// The port and address are stored in network byte order, so callers pass plain numbers such as
// 0x7F000001 for 127.0.0.1.
sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address);
    return a;
}

// Splits milliseconds into seconds and microseconds: 2500 gives 2 s and 500000 us. Zero and
// negative values stay at zero, which the socket time-out options take as no time limit.
timeval ToTimeval(int timeoutMs) {
    timeval t{};
    if (timeoutMs > 0) {
        t.tv_sec = timeoutMs / 1000;
        t.tv_usec = (timeoutMs % 1000) * 1000;
    }
    return t;
}

// poll that restarts after signals; the poll result.
int PollOne(int fd, short events, int timeoutMs) {
    for (;;) {
        pollfd p{fd, events, 0};
        // A negative time-out would make poll wait forever, so it is turned into a check that
        // returns at once.
        int r = ::poll(&p, 1, timeoutMs < 0 ? 0 : timeoutMs);
        if (r >= 0 || errno != EINTR)
            return r;
    }
}

} // namespace

std::optional<std::uint32_t> ParseDottedIpv4(std::string_view text) {
    std::uint32_t address = 0;
    int parts = 0;
    size_t i = 0;
    while (parts < 4) {
        if (i >= text.size() || text[i] < '0' || text[i] > '9')
            return std::nullopt;
        unsigned value = 0;
        size_t digits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<unsigned>(text[i] - '0');
            // Checked after each digit, so value cannot overflow on a long run of digits; the
            // digit count also refuses "0001".
            if (++digits > 3 || value > 255)
                return std::nullopt;
            ++i;
        }
        address = (address << 8) | value;
        ++parts;
        if (parts < 4) {
            if (i >= text.size() || text[i] != '.')
                return std::nullopt;
            ++i;
        }
    }
    // Text left after the fourth part, as in "1.2.3.4.5" or a trailing blank, makes the whole
    // address invalid.
    if (i != text.size())
        return std::nullopt;
    return address;
}

std::optional<std::uint32_t> ResolveHostIpv4(const std::string& host, int* error) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* result = nullptr;
    int r = ::getaddrinfo(host.c_str(), nullptr, &hints, &result);
    if (r != 0 || result == nullptr) {
        // EAI_SYSTEM means that the real cause is in errno; other results are resolver codes
        // (EAI_...), which are a separate number range from errno.
        if (error != nullptr)
            *error = (r == EAI_SYSTEM) ? errno : r;
        if (result != nullptr)
            ::freeaddrinfo(result);
        return std::nullopt;
    }
    std::uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(result->ai_addr)->sin_addr.s_addr);
    ::freeaddrinfo(result);
    if (error != nullptr)
        *error = 0;
    return address;
}

std::string FormatIpv4(std::uint32_t address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

Socket::~Socket() {
    Close();
}

void Socket::Close() {
    if (fd_ >= 0)
        ::close(fd_);
    // Resetting to -1 makes a second Close, or the destructor after it, do nothing.
    fd_ = -1;
}

bool Socket::Create(int type) {
    Close();
    fd_ = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    return fd_ >= 0 || Fail();
}

// Must run straight after the failed call, before anything else can change errno. Returning false
// lets callers write "ok || Fail()".
bool Socket::Fail() {
    lastError_ = errno;
    return false;
}

bool Socket::WaitReadable(int timeoutMs) {
    if (fd_ < 0)
        return false;
    int r = PollOne(fd_, POLLIN, timeoutMs);
    if (r < 0)
        return Fail();
    // A time-out also gives false but leaves lastError_ as it was, so an old error there does not
    // explain it.
    return r > 0;
}

// Connects in non-blocking mode so that the wait can be limited, then puts the descriptor back
// into blocking mode, which Send relies on to wait for buffer space. Every failure after Create
// closes the socket.
bool TcpSocket::Connect(std::uint32_t address, std::uint16_t port, int timeoutMs) {
    if (!Create(SOCK_STREAM))
        return false;
    int flags = ::fcntl(fd_, F_GETFL);
    ::fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    sockaddr_in a = MakeAddress(address, port);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        if (errno != EINPROGRESS) {
            // The error is saved before Close, since closing may overwrite errno.
            Fail();
            Close();
            return false;
        }
        int r = PollOne(fd_, POLLOUT, timeoutMs);
        int error = 0;
        socklen_t length = sizeof error;
        // A writable socket means only that the attempt has ended, perhaps in a refusal; SO_ERROR
        // holds the outcome, with 0 for connected.
        if (r <= 0) {
            error = (r == 0) ? ETIMEDOUT : errno;
        } else if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
            error = errno;
        }
        if (error != 0) {
            lastError_ = error;
            Close();
            return false;
        }
    }
    ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

int TcpSocket::Receive(void* buffer, int size) {
    // A size of 0 is refused because recv would then return 0, which callers read as the peer
    // having closed.
    if (fd_ < 0 || size <= 0)
        return -1;
    for (;;) {
        ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

int TcpSocket::Send(const void* data, int size) {
    if (fd_ < 0)
        return -1;
    const auto* bytes = static_cast<const char*>(data);
    int sent = 0;
    while (sent < size) {
        ssize_t n = ::send(fd_, bytes + sent, static_cast<size_t>(size - sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Fail();
            // After a partial send the count wins over the error, so a result smaller than size
            // means failure, with the cause in lastError_.
            return sent > 0 ? sent : -1;
        }
        sent += static_cast<int>(n);
    }
    return sent;
}

bool UdpSocket::Open() {
    return Create(SOCK_DGRAM);
}

bool UdpSocket::Bind(std::uint32_t address, std::uint16_t port) {
    sockaddr_in a = MakeAddress(address, port);
    return ::bind(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 || Fail();
}

bool UdpSocket::EnableBroadcast() {
    int on = 1;
    return ::setsockopt(fd_, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0 || Fail();
}

bool UdpSocket::SetSendTimeout(int timeoutMs) {
    timeval t = ToTimeval(timeoutMs);
    return ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &t, sizeof t) == 0 || Fail();
}

bool UdpSocket::SetReceiveTimeout(int timeoutMs) {
    timeval t = ToTimeval(timeoutMs);
    return ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &t, sizeof t) == 0 || Fail();
}

// Useful after binding to port 0, where the system picks a free port.
std::uint16_t UdpSocket::LocalPort() const {
    sockaddr_in a{};
    socklen_t length = sizeof a;
    if (fd_ < 0 || ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
        return 0;
    return ntohs(a.sin_port);
}

int UdpSocket::SendTo(std::uint32_t address, std::uint16_t port, const void* data, int size) {
    sockaddr_in a = MakeAddress(address, port);
    for (;;) {
        ssize_t n = ::sendto(fd_, data, static_cast<size_t>(size), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a),
                             sizeof a);
        if (n >= 0)
            return static_cast<int>(n);
        if (errno != EINTR) {
            Fail();
            return -1;
        }
    }
}

int UdpSocket::ReceiveFrom(void* buffer, int size, int timeoutMs, std::uint32_t* fromAddress, std::uint16_t* fromPort) {
    if (fd_ < 0)
        return -1;
    int r = PollOne(fd_, POLLIN, timeoutMs);
    if (r < 0) {
        Fail();
        return -1;
    }
    if (r == 0) {
        lastError_ = ETIMEDOUT;
        return -1;
    }
    sockaddr_in a{};
    socklen_t length = sizeof a;
    ssize_t n;
    do {
        // The datagram poll reported can be gone by now, for example dropped for a bad checksum.
        // MSG_DONTWAIT keeps the call from blocking then, and the case is reported as a time-out.
        // A datagram longer than size is cut to fit.
        n = ::recvfrom(fd_, buffer, static_cast<size_t>(size), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&a), &length);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            lastError_ = ETIMEDOUT;
        else
            Fail();
        return -1;
    }
    if (fromAddress != nullptr)
        *fromAddress = ntohl(a.sin_addr.s_addr);
    if (fromPort != nullptr)
        *fromPort = ntohs(a.sin_port);
    return static_cast<int>(n);
}

} // namespace platform
