/*
 * Deals with a silent ID lock by a long wait that can be cancelled, a close, and then one short
 * session of connect, login and power query. RecoverFromSilentIdLock takes the cancel flag off the
 * transport and hands it to WaitUnlessCancelled. Failures of the new session are only logged; the
 * caller learns just whether the wait was cancelled.
 */
#include "link/Brevmoor/LanIdLockRecovery.h"

#include "link/common/CLinkLock.h"
#include "link/common/CLinkLog.h"
#include "platform/clock.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kRecoveryWaitMs = 100000;
constexpr std::uint32_t kCancelPollMs = 500;

// Waits the recovery's time in steps, reading the cancel flag before each; true when it was set.
bool WaitUnlessCancelled(const int* cancelFlag) {
    for (std::uint32_t waited = 0; waited < kRecoveryWaitMs; waited += kCancelPollMs) {
        if (IsCancelSet(cancelFlag)) {
            return true;
        }
        platform::Sleep(std::min(kCancelPollMs, kRecoveryWaitMs - waited));
    }
    // Catches a cancel set during the last of the 200 steps.
    return IsCancelSet(cancelFlag);
}

} // namespace

bool RecoverFromSilentIdLock(CDisplayConnection& connection, CLanTransport& transport) {
    const char* host = connection.linkName.c_str();
    LinkError("IDLK is timeout though the port is opened....");
    // Saved first, because the next line clears the transport's pointer and the wait still needs
    // it.
    const int* cancelFlag = transport.cancelFlag;
    transport.cancelFlag = nullptr;
    FlushLinkLog();
    const bool cancelled = WaitUnlessCancelled(cancelFlag);
    transport.Disconnect();
    LinkTrace("[IDLK] LAN Closed");
    connection.opened = false;
    if (cancelled) {
        LinkTrace("User's cancel.");
        return true;
    }
    LinkTrace("[IDLK] Try to re-connect %s ...", host);
    if (transport.Connect(connection.linkName, connection.port, connection.noDrain, connection.timeoutSeconds) < 0) {
        LinkError("[IDLK] Failed to re-open %s ...", host);
    } else {
        LinkTrace("[IDLK] Re-opened %s", host);
        if (transport.Login(connection.account, connection.password) != CLanTransport::kLoginOk)
            LinkError("[IDLK] Failed to re-authentificate");
        // Sent even after a failed login; its result is not used.
        connection.QueryRawCommand("POWR???+");
        transport.Disconnect();
        LinkTrace("LAN Closed");
    }
    connection.opened = false;
    return false;
}
