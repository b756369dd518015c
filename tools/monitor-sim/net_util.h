// Loopback-only socket helpers: every address the simulator binds to or sends to passes through here.
#pragma once

#include <netinet/in.h>

#include <optional>
#include <string>
#include <string_view>

namespace sim {

// The IPv4 address of a dotted text when it lies in 127.0.0.0/8; nullopt otherwise (names are refused too).
std::optional<in_addr> ParseLoopback(std::string_view text);
bool IsLoopback(const sockaddr_in& address);
std::string AddressText(const sockaddr_in& address); // "127.0.0.2:10008"

void SetNonBlocking(int fd);

// A TCP socket bound to a loopback address (SO_REUSEADDR); listening when asked. Throws std::runtime_error.
int BindTcp(std::string_view address, int port, bool listen, int* boundPort);
// A UDP socket bound to a loopback address. Throws std::runtime_error.
int BindUdp(std::string_view address, int port, int* boundPort);
// Sends one datagram, refusing any destination outside 127.0.0.0/8. False when refused or failed.
bool SendDatagram(int fd, std::string_view data, const sockaddr_in& to);

} // namespace sim
