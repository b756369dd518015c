// Connects with LINWA_Connect to LAN<address>:<port> and ends without disconnecting. Exit code 0 when the
// connect succeeded.
#include "Linnowar/Linnowar.h"
#include "platform/socket.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    PANEL_DATA monitor(kPanelKindMonitor);
    monitor.interfaceType = 1;
    const auto address = platform::ParseDottedIpv4(argv[1]);
    if (!address)
        return 2;
    monitor.ipAddress = *address;
    monitor.dataPort = std::atoi(argv[2]);
    PanelDataArray list{&monitor};
    return LINWA_Connect(&list) == 1 ? 0 : 1;
}
