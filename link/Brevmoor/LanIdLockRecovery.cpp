#include "link/Brevmoor/LanIdLockRecovery.h"

#include "link/common/CLinkLog.h"
#include "platform/clock.h"

namespace {

constexpr std::uint32_t kRecoveryWaitMs = 100000;

} // namespace

void RecoverFromSilentIdLock(CDisplayConnection& connection, CLanTransport& transport) {
    const char* host = connection.linkName.c_str();
    LinkError("IDLK is timeout though the port is opened....");
    transport.cancelFlag = nullptr;
    FlushLinkLog();
    platform::Sleep(kRecoveryWaitMs);
    transport.Disconnect();
    LinkTrace("[IDLK] LAN Closed");
    LinkTrace("[IDLK] Try to re-connect %s ...", host);
    if (transport.Connect(connection.linkName, connection.port, connection.noDrain, connection.timeoutSeconds) < 0) {
        LinkError("[IDLK] Failed to re-open %s ...", host);
    } else {
        LinkTrace("[IDLK] Re-opened %s", host);
        if (transport.Login(connection.account, connection.password) != CLanTransport::kLoginOk)
            LinkError("[IDLK] Failed to re-authentificate");
        connection.QueryRawCommand("POWR???+");
        transport.Disconnect();
        LinkTrace("LAN Closed");
    }
    connection.opened = false;
}
