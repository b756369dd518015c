#pragma once
// The dispatcher operations Linnowar uses, behind one interface: the library's state talks to this, so that the
// same code runs against the real dispatcher (libZelvarin) and against a recording double in tests.

#include <cstdint>

struct ZlvLink;

class ZelvarinDispatcher {
public:
    using Handle = ZlvLink*;

    virtual ~ZelvarinDispatcher() = default;

    // Op 48: interface; user or NULL; password or NULL; flags word; cancel flag or NULL.
    virtual Handle OpenLinkEx(const char* interfaceName, const char* user, const char* password, std::uint32_t flags,
                              const int* cancel) = 0;
    // Op 52: interface; user; password; 1; monitor ID; time-out; 0; speed in bit/s; 0; cancel flag or NULL.
    virtual Handle OpenLinkNP(const char* interfaceName, const char* user, const char* password, int newProtocol,
                              int monitorId, int timeoutSeconds, int retryCount, int baudRate, std::uint32_t flags,
                              const int* cancel) = 0;
    // Op 2.
    virtual int CloseLink(Handle handle) = 0;
    // Op 3: handle; keyword; text.
    virtual int SendCommand(Handle handle, const char* keyword, const char* text) = 0;
    // Op 5: handle; "Command:" + query; the number.
    virtual int QueryNumber(Handle handle, const char* query, int* value) = 0;
    // Op 6: handle; "Command:" + query; two numbers.
    virtual int QueryTwoNumbers(Handle handle, const char* query, int* first, int* second) = 0;
    // Op 49: handle; "Command:" + query; reply buffer and its size.
    virtual int QueryText(Handle handle, const char* query, char* buffer, int size) = 0;
};

// The real dispatcher, libZelvarin.
ZelvarinDispatcher& RealZelvarinDispatcher();
