// What is Brevmoor's own behind the shared exports: the LAN kind, its transport and the UDP discovery.

#include "link/Brevmoor/CLanTransport.h"
#include "link/Brevmoor/DiscoverMonitors.h"
#include "link/common/TpxLibrary.h"

LinkKind TpxLibraryKind() {
    return LinkKind::Lan;
}

CDisplayConnection::TransportFactory TpxTransportFactory() {
    return &CreateLanTransport;
}

ReachableInterfaces ListReachableInterfaces(int argument) {
    ReachableInterfaces found;
    DiscoverMonitors(argument, found.monitors);
    return found;
}
