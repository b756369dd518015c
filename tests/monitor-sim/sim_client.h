// Test-side clients of the simulated monitor: a TCP link, a raw serial port on the pseudo-terminal, discovery.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace simtest {

// Line reading over one descriptor with time-outs.
class LineClient {
public:
    LineClient(const LineClient&) = delete;
    LineClient& operator=(const LineClient&) = delete;
    virtual ~LineClient();

    bool ok() const { return fd_ >= 0; }
    bool Send(std::string_view bytes);
    bool SendLine(std::string_view line) { return Send(std::string(line) + "\r\n"); }
    // One line without its CR LF, or nullopt after timeoutMs without a complete line.
    std::optional<std::string> ReadLine(int timeoutMs = 1000);
    // Whatever one read brings (after up to timeoutMs), or nullopt.
    std::optional<std::string> ReadChunk(int timeoutMs = 1000);
    // A reply: the first line within firstMs (none: silence), then the lines that follow within quietMs each.
    std::vector<std::string> ReadReply(int firstMs = 300, int quietMs = 60);
    // Sends a line and reads one reply line.
    std::optional<std::string> Ask(std::string_view line, int timeoutMs = 1000);
    // True when the peer closes within timeoutMs.
    bool WaitClosed(int timeoutMs = 1000);

protected:
    LineClient() = default;
    bool Fill(int timeoutMs);
    int fd_ = -1;
    std::string buffer_;
    bool eof_ = false;
};

class TcpClient : public LineClient {
public:
    TcpClient(const std::string& address, int port);
};

// Opens the slave side (or a link to it) in raw mode, as the client's serial layer will.
class SerialClient : public LineClient {
public:
    explicit SerialClient(const std::filesystem::path& path);
    void Purge(); // discards unread input, as the client does before every request
};

// True when a TCP connect to the address is refused or fails.
bool ConnectRefused(const std::string& address, int port);

struct DiscoveryReply {
    std::string from; // sender address
    std::string payload;
};
// Sends the request (two zero bytes) from a loopback socket and collects replies until waitMs pass quietly.
std::vector<DiscoveryReply> Discover(const std::string& to, int port, int waitMs = 200,
                                     const std::string& request = std::string("\0\0", 2));

} // namespace simtest
