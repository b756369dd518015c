/*
 * Finds monitors by repeating a round of one broadcast and a timed collection of the answers.
 * DiscoverMonitors empties the caller's list, settles the port and the waiting time, then runs up
 * to findRetry rounds that all add to that list. A round returns false when its setup or send
 * fails or the list is full, which ends the search; entries found by then stay and are counted.
 */
#include "link/Brevmoor/DiscoverMonitors.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>

#include "link/common/CLinkLog.h"
#include "platform/socket.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Each new broadcast makes the same monitors answer again. Comparing the address alone drops those
// repeats, even if they name another port.
bool Known(const std::vector<TPX_LAN_INTERFACE>& list, std::uint32_t address) {
    return std::any_of(list.begin(), list.end(),
                       [address](const TPX_LAN_INTERFACE& e) { return e.ipAddress == address; });
}

// One broadcast and the collection of its replies; false when the discovery must end.
bool DiscoveryRound(std::uint16_t port, const DiscoverySettings& settings, int idleMs,
                    std::vector<TPX_LAN_INTERFACE>& list) {
    platform::UdpSocket socket;
    if (!socket.Open()) {
        LinkError("Failed to create socket(PF_INET, SOCK_DGRAM, IPPROTO_UDP). - 0x%X",
                  static_cast<unsigned>(socket.LastError()));
        return false;
    }
    // Without this option the system refuses to send to a broadcast address.
    if (!socket.EnableBroadcast()) {
        LinkError("Failed to set socket option. - 0x%X", static_cast<unsigned>(socket.LastError()));
        return false;
    }
    if (!socket.SetSendTimeout(idleMs)) {
        LinkError("Failed to set socket option(SO_SNDTIMEO). - 0x%X", static_cast<unsigned>(socket.LastError()));
        return false;
    }
    if (!socket.SetReceiveTimeout(idleMs)) {
        LinkError("Failed to set socket option(SO_RCVTIMEO). - 0x%X", static_cast<unsigned>(socket.LastError()));
        return false;
    }
    // Only a dotted address is taken: a text that is none must not turn into the all-ones broadcast.
    std::optional<std::uint32_t> broadcast = platform::ParseDottedIpv4(settings.broadcast);
    const unsigned char request[2] = {0, 0};
    // If the address did not parse, no socket call has failed, so EINVAL is logged in place of the
    // socket's last error.
    if (!broadcast || socket.SendTo(*broadcast, port, request, sizeof request) != sizeof request) {
        LinkError("Failed to send a packet. - 0x%X", static_cast<unsigned>(broadcast ? socket.LastError() : EINVAL));
        return false;
    }

    FlushLinkLog();
    // Two limits apply: idleMs of silence, or this deadline while replies keep coming. With a
    // findTimeout of 3 a round ends after 3 seconds of quiet and after about 6 seconds at the
    // latest.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(idleMs) * kDiscoveryRoundPeriods;
    unsigned char reply[256];
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
        // Stops before a wait of 0 or less could be passed to the receive.
        if (left <= 0)
            break;
        std::uint32_t from = 0;
        int n = socket.ReceiveFrom(reply, sizeof reply, static_cast<int>(std::min<long long>(left, idleMs)), &from,
                                   nullptr);
        if (n < 0) {
            // A time-out is the normal end of a round and is not logged. Other errors end just
            // this round as well, and the next broadcast still goes out.
            if (socket.LastError() != ETIMEDOUT)
                LinkError("[GetIF] recv error. Error code = %d", socket.LastError());
            break;
        }
        // An empty reply, or one too short to carry a port, names no monitor.
        if (n < 2 || Known(list, from))
            continue;
        // The port comes high byte first: 0x13 0x8E gives 5006.
        std::uint32_t tcpPort = (static_cast<std::uint32_t>(reply[0]) << 8) | reply[1];
        list.push_back({from, tcpPort});
        LinkTrace("%u.%u.%u.%u:%u", from >> 24, (from >> 16) & 0xFF, (from >> 8) & 0xFF, from & 0xFF, tcpPort);
        if (list.size() >= kMaxDiscoveredMonitors)
            return false; // full: no further reply and no further broadcast is waited for
    }
    return true;
}

} // namespace

int DiscoverMonitors(int port, std::vector<TPX_LAN_INTERFACE>& list, const DiscoverySettings& settings) {
    list.clear();
    const std::uint16_t searchPort =
        static_cast<std::uint16_t>((port <= 0 || port > 65535) ? kDefaultSearchPort : port);
    // A receive time-out of 0 would wait for ever.
    const int findTimeout = std::clamp(settings.findTimeout, 1, 24 * 3600);
    // The upper clamp of 86400 seconds gives 86400000 ms, which still fits an int.
    const int idleMs = findTimeout * 1000;
    // A findRetry of 0 or less sends nothing and gives a count of 0.
    for (int round = 0; round < settings.findRetry; ++round) {
        if (!DiscoveryRound(searchPort, settings, idleMs, list))
            break;
    }
    return static_cast<int>(list.size());
}

int DiscoverMonitors(int port, std::vector<TPX_LAN_INTERFACE>& list) {
    return DiscoverMonitors(port, list, ReadDiscoverySettings(LinkIniPath()));
}
