#pragma once
// What each link library gives the shared exports (TpxExports.cpp): which library it is, and the interfaces
// it can reach. Defined once in Brevmoor and once in Caskeline.

#include <vector>

#include "link/common/CDisplayConnection.h"
#include "link/common/LinkKind.h"
#include "link/common/TpxTypes.h"

// Lan in Brevmoor, Com in Caskeline.
LinkKind TpxLibraryKind();
// The library's transport for a new handle.
CDisplayConnection::TransportFactory TpxTransportFactory();

// The interfaces one library can reach: LAN monitors from the discovery (Brevmoor, argument = UDP port) or the
// serial port numbers from the probe (Caskeline, argument ignored).
struct ReachableInterfaces {
    std::vector<TPX_LAN_INTERFACE> monitors;
    std::vector<int> ports;
};
ReachableInterfaces ListReachableInterfaces(int argument);
