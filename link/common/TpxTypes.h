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

// The result of TPX_SetCommand, TPX_GetCommand and TPX_CommunicateNP (2 and 3 are never returned).
enum TPX_RESULT : int {
    TPX_OK = 0,
    TPX_ERROR = 1, // any other failure
    TPX_INVALID_HANDLE = 4,
    TPX_UNSUPPORTED_COMMAND = 5,
    TPX_INVALID_DATA = 6,
    TPX_CANNOT_OPEN = 7,
    TPX_TIMEOUT = 8, // no reply line
    TPX_ERR_RETURNED = 9,
    TPX_LOCKED = 10,
    TPX_USER_CANCEL = 11,
    TPX_AUTH_FAILED = 12,
    TPX_ACCESS_DENIED = 13,
    TPX_UNSELECTED = 14,
};
