#include "tools/monitor-sim/net_util.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

sockaddr_in MakeAddress(std::string_view text, int port) {
    std::optional<in_addr> ip = ParseLoopback(text);
    if (!ip)
        throw std::runtime_error("refusing non-loopback address '" + std::string(text) + "'");
    // Checked before the cast to 16 bits, which would turn 65536 into 0 and so silently ask for a
    // free port.
    if (port < 0 || port > 65535)
        throw std::runtime_error("port out of range: " + std::to_string(port));
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = *ip;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    return sa;
}

// The caller owns the returned descriptor. The address is validated before the socket exists, so a
// refusal has nothing to close.
int BindSocket(int type, std::string_view address, int port, int* boundPort) {
    sockaddr_in sa = MakeAddress(address, port);
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0)
        throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    // Lets a restarted simulator bind a TCP port that still has old connections in TIME_WAIT.
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        // Saved first because close() may overwrite errno.
        int err = errno;
        ::close(fd);
        throw std::runtime_error("bind " + std::string(address) + ":" + std::to_string(port) + ": " +
                                 std::strerror(err));
    }
    // Reads the address back, since with port 0 the kernel chose the port during bind.
    socklen_t len = sizeof sa;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len);
    if (boundPort)
        *boundPort = ntohs(sa.sin_port);
    SetNonBlocking(fd);
    return fd;
}

} // namespace

std::optional<in_addr> ParseLoopback(std::string_view text) {
    in_addr ip{};
    if (text.size() > 15 || ::inet_pton(AF_INET, std::string(text).c_str(), &ip) != 1)
        return std::nullopt;
    if ((ntohl(ip.s_addr) >> 24) != 127)
        return std::nullopt;
    return ip;
}

bool IsLoopback(const sockaddr_in& address) {
    return address.sin_family == AF_INET && (ntohl(address.sin_addr.s_addr) >> 24) == 127;
}

std::string AddressText(const sockaddr_in& address) {
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, buf, sizeof buf);
    return std::string(buf) + ":" + std::to_string(ntohs(address.sin_port));
}

void SetNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// With listen false the port is held but connections are refused until the caller starts
// listening.
int BindTcp(std::string_view address, int port, bool listen, int* boundPort) {
    int fd = BindSocket(SOCK_STREAM, address, port, boundPort);
    if (listen && ::listen(fd, 64) != 0) {
        int err = errno;
        ::close(fd);
        throw std::runtime_error(std::string("listen: ") + std::strerror(err));
    }
    return fd;
}

int BindUdp(std::string_view address, int port, int* boundPort) {
    return BindSocket(SOCK_DGRAM, address, port, boundPort);
}

bool SendDatagram(int fd, std::string_view data, const sockaddr_in& to) {
    if (!IsLoopback(to))
        return false;
    ssize_t n = ::sendto(fd, data.data(), data.size(), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // True means the kernel took the whole datagram, not that it arrived. A full send buffer gives
    // -1 on a non-blocking socket and so false.
    return n == static_cast<ssize_t>(data.size());
}

} // namespace sim
