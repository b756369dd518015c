#pragma once
// Records that the link libraries hand to their callers.

#include <cstdint>

// One LAN monitor found by the discovery: its IPv4 address (a.b.c.d = a<<24 | b<<16 | c<<8 | d) and the
// TCP data port from its reply.
struct TPX_LAN_INTERFACE {
    std::uint32_t ipAddress;
    std::uint32_t tcpPort;
};
static_assert(sizeof(TPX_LAN_INTERFACE) == 8);
