/*
 * Forwards each dispatcher operation to its ZLV_ function and hands the result back unchanged. The
 * class keeps no state: the handle from either open call is the caller's to pass to the other
 * operations and finally to CloseLink.
 */
#include "Linnowar/ZelvarinDispatcher.h"

#include "outside/Zelvarin/Zelvarin.h"

namespace {

class RealDispatcher final : public ZelvarinDispatcher {
public:
    Handle OpenLinkEx(const char* interfaceName, const char* user, const char* password, std::uint32_t flags,
                      const int* cancel) override {
        return ZLV_OpenLinkEx(interfaceName, user, password, flags, cancel);
    }
    Handle OpenLinkNP(const char* interfaceName, const char* user, const char* password, int newProtocol, int monitorId,
                      int timeoutSeconds, int retryCount, int baudRate, std::uint32_t flags,
                      const int* cancel) override {
        return ZLV_OpenLinkNP(interfaceName, user, password, newProtocol, monitorId, timeoutSeconds, retryCount,
                              baudRate, flags, cancel);
    }
    int CloseLink(Handle handle) override { return ZLV_CloseLink(handle); }
    int SendCommand(Handle handle, const char* keyword, const char* text) override {
        // The interface has no counterpart for the last three arguments, so they are fixed at 0
        // here and in both number queries.
        return ZLV_SendCommand(handle, keyword, text, 0, 0, 0);
    }
    int QueryNumber(Handle handle, const char* query, int* value) override {
        return ZLV_QueryNumber(handle, query, value, 0, 0, 0);
    }
    int QueryTwoNumbers(Handle handle, const char* query, int* first, int* second) override {
        return ZLV_QueryTwoNumbers(handle, query, first, second, 0, 0, 0);
    }
    int QueryText(Handle handle, const char* query, char* buffer, int size) override {
        return ZLV_QueryText(handle, query, buffer, size);
    }
};

} // namespace

ZelvarinDispatcher& RealZelvarinDispatcher() {
    // Made on the first call. TheApp() calls this for its constructor argument, so the dispatcher
    // is complete before the app and is destroyed after it.
    static RealDispatcher dispatcher;
    return dispatcher;
}
