#pragma once
// Finding LAN monitors: a UDP broadcast of two zero bytes, answered by each monitor with its TCP port.

#include <cstddef>
#include <vector>

#include "link/common/LinkSettings.h"
#include "link/common/TpxTypes.h"

constexpr int kDefaultSearchPort = 5006;
// At most this many monitors are kept; the discovery ends when it has them.
constexpr std::size_t kMaxDiscoveredMonitors = 1024;
// Collecting the replies to one broadcast ends at the latest this many FindTimeout periods after it
// was sent, even while replies keep coming.
constexpr int kDiscoveryRoundPeriods = 2;

// Broadcasts FindRetry times to [LAN] Broadcast and port (0 = 5006) and collects the replies: one entry
// per sender address, with the port of its first reply, in the order first heard. The count found.
int DiscoverMonitors(int port, std::vector<TPX_LAN_INTERFACE>& list, const DiscoverySettings& settings);
// The same with the settings of Zelvarin.ini beside the program.
int DiscoverMonitors(int port, std::vector<TPX_LAN_INTERFACE>& list);
