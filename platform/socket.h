#pragma once
// IPv4 TCP and UDP sockets with poll time-outs; addresses are 32-bit numbers, first octet highest.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// "a.b.c.d" with four decimal parts of 0-255; nullopt for anything else.
std::optional<std::uint32_t> ParseDottedIpv4(std::string_view text);
// The first IPv4 address of a host name (or address text); nullopt with the resolver's error in `error`.
std::optional<std::uint32_t> ResolveHostIpv4(const std::string& host, int* error);
std::string FormatIpv4(std::uint32_t address);

// Owns one socket descriptor.
class Socket {
public:
    Socket() = default;
    ~Socket();
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Handle() const { return fd_; }
    void Close();
    // The error of the last call that failed (errno).
    int LastError() const { return lastError_; }

    // Waits up to timeoutMs until data, the peer's close or an error can be read; true when so.
    bool WaitReadable(int timeoutMs);

protected:
    bool Create(int type);
    bool Fail();

    int fd_ = -1;
    int lastError_ = 0;
};

class TcpSocket : public Socket {
public:
    // Connects to address:port, giving up after timeoutMs. False with LastError set.
    bool Connect(std::uint32_t address, std::uint16_t port, int timeoutMs);
    // One receive of up to `size` bytes without waiting: the count, 0 when the peer closed, -1 on failure
    // or when nothing is there.
    int Receive(void* buffer, int size);
    // Sends the whole buffer (never raises SIGPIPE); the count sent, -1 when nothing could be sent.
    int Send(const void* data, int size);
};

class UdpSocket : public Socket {
public:
    bool Open();
    bool Bind(std::uint32_t address, std::uint16_t port);
    bool EnableBroadcast();
    bool SetSendTimeout(int timeoutMs);
    bool SetReceiveTimeout(int timeoutMs);
    // The port the socket is bound to (host order), 0 when unknown.
    std::uint16_t LocalPort() const;
    int SendTo(std::uint32_t address, std::uint16_t port, const void* data, int size);
    // Waits up to timeoutMs for one datagram: its size (0 for an empty one) with the sender, or -1 with
    // LastError ETIMEDOUT when none came, another error otherwise.
    int ReceiveFrom(void* buffer, int size, int timeoutMs, std::uint32_t* fromAddress, std::uint16_t* fromPort);
};

} // namespace platform
