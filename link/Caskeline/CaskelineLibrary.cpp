// What is Caskeline's own behind the shared exports: the serial kind, its transport and the port probe.

#include "link/Caskeline/CComTransport.h"
#include "link/Caskeline/ProbeComPorts.h"
#include "link/common/TpxLibrary.h"

LinkKind TpxLibraryKind() {
    return LinkKind::Com;
}

CDisplayConnection::TransportFactory TpxTransportFactory() {
    return &CreateComTransport;
}

ReachableInterfaces ListReachableInterfaces(int /*argument*/) {
    ReachableInterfaces found;
    found.ports = ProbeComPorts();
    return found;
}
