// A second process for the link tests: holds a port or host lock, or writes log lines, as another
// program on the same PC would.
//   link_test_helper hold-com <COMn> <readyFile>     lock and open the port, then wait to be ended
//   link_test_helper hold-lan <host> <readyFile>     lock the host, then wait to be ended
//   link_test_helper write-log <logPath> <lockName> <count> <tag> [<limitBytes> <goFile>]
//                                                     with a size limit, once the go file exists

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "link/Brevmoor/CLanTransport.h"
#include "link/Caskeline/CComTransport.h"
#include "link/common/CLinkLog.h"

namespace {

void SignalReady(const std::string& readyFile) {
    std::ofstream(readyFile) << "ready\n";
}

[[noreturn]] void WaitToBeEnded() {
    std::this_thread::sleep_for(std::chrono::seconds(60));
    std::exit(3);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    std::string mode = argv[1];
    LinkSettings settings;
    settings.openTimeout = 1;
    if (mode == "hold-com" && argc == 4) {
        CComTransport transport(settings);
        if (!transport.AcquirePortLock(argv[2]) || transport.OpenPort(argv[2], false, 1, 0) < 0)
            return 1;
        SignalReady(argv[3]);
        WaitToBeEnded();
    }
    if (mode == "hold-lan" && argc == 4) {
        CLanTransport transport(settings);
        if (!transport.AcquireHostLock(argv[2]))
            return 1;
        SignalReady(argv[3]);
        WaitToBeEnded();
    }
    if (mode == "write-log" && (argc == 6 || argc == 8)) {
        LinkLog().Open(argv[2], argc == 8 ? std::atoll(argv[6]) : CLinkLog::kMegabyte * 64, argv[3]);
        // Every writer starts at once, so that they meet at the rotation.
        while (argc == 8 && !std::filesystem::exists(argv[7]))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        int count = std::atoi(argv[4]);
        for (int i = 0; i < count; ++i)
            WriteLinkLog(kLogTrace, std::string(argv[5]) + " line " + std::to_string(i) + " " + std::string(200, 'x'));
        return 0;
    }
    return 2;
}
