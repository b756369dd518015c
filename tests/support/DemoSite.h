// The demo's site as its run command prepares it, for the tests that meet the demo: a port free on the demo's
// three LAN addresses (its monitors share one port) and the command that runs the preparation script.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace stelltest {

inline constexpr const char* kDemoLanAddresses[] = {"127.0.0.2", "127.0.0.3", "127.0.0.4"};

// Binds a TCP socket on address:port (0: any free port); the bound port, or 0 when it cannot be bound.
inline int BindDemoPort(const char* address, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address, &where.sin_addr);
    socklen_t size = sizeof where;
    int bound = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) == 0)
        bound = ntohs(where.sin_port);
    ::close(fd);
    return bound;
}

// One port free on all three of the demo's LAN addresses; 0 when none was found.
inline int FreeDemoPort() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        const int port = BindDemoPort(kDemoLanAddresses[0], 0);
        if (port != 0 && BindDemoPort(kDemoLanAddresses[1], port) == port &&
            BindDemoPort(kDemoLanAddresses[2], port) == port)
            return port;
    }
    return 0;
}

// The shell command that runs the preparation script into work with the simulator's configuration from
// binFolder, its output going to output.
inline std::string DemoPrepareCommand(const std::string& script, const std::string& work, const std::string& binFolder,
                                      const std::string& output) {
    return "bash '" + script + "' '" + work + "' '" + binFolder + "' > '" + output + "' 2>&1";
}

} // namespace stelltest
