/*
 * Sets up the simulated LAN monitors a picture test works with and filters what they received.
 * AddPictureMonitors registers each monitor with the hub first and then writes the matching panel
 * records in one go, so a record can take its port from the endpoint that was just created.
 */
#include "tests/picture/PictureTestSupport.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A loopback port where nothing listens: bound and given back at once.
int ClosedPort(const std::string& address) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &local.sin_addr);
    socklen_t size = sizeof local;
    // Port 1 is the fallback when the socket, the bind or getsockname fails. Otherwise sin_port is
    // still 0 from the initialisation, so bind lets the system pick a free port and getsockname
    // writes it back into local.
    int port = 1;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0)
        port = ntohs(local.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

} // namespace

void PictureTest::AddPictureMonitors(int count, const char* modelName, int optionFlags,
                                     const std::vector<int>& unreachable) {
    std::vector<TOLVEX_PANEL_DATA> records;
    for (int i = 1; i <= count; ++i) {
        const std::string address = "127.0.24." + std::to_string(i);
        sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        monitors.push_back({i, &hub.addMonitor(endpoint)});
        TOLVEX_PANEL_DATA record = Monitor(i, ("[00" + std::to_string(i) + "] Monitor").c_str(), 0, modelName);
        record.interfaceType = 1;
        record.ipAddress = dispatchtest::Ipv4(address);
        const bool dead = std::find(unreachable.begin(), unreachable.end(), i) != unreachable.end();
        // A monitor listed as unreachable still gets its endpoint and its entry in monitors, so
        // the indexes of the others do not shift; only the stored port differs.
        record.dataPort = dead ? ClosedPort(address) : endpoint.port();
        record.optionFlags = optionFlags;
        records.push_back(record);
    }
    WritePanels(records);
}

std::vector<std::string> PictureTest::NpReceived(int monitorIndex) const {
    std::vector<std::string> lines;
    // The test for an empty line must come first, since line[0] is read next. Kept lines stay in
    // the order of arrival, with their leading '+'.
    for (const std::string& line : Received(monitorIndex))
        if (!line.empty() && line[0] == '+')
            lines.push_back(line);
    return lines;
}
