// 1,000 query round trips through the dispatcher and Brevmoor to a simulated LAN monitor that answers at once,
// beside the same 1,000 query lines exchanged with the same monitor over a plain loopback socket. The queries go
// through the dispatcher twice: as raw reads ("command:VOLM????", no status cache) and as keyword reads ("volume",
// which records the value in the status cache, Caskeline.ini in the run's temporary folder, at every read).
//
// The link is opened with the no-drain bit: the drain after each reply waits 100 ms for further lines by design,
// which would measure that wait and nothing else.
//
// Brevmoor writes three log lines per query into the run's temporary folder, in one append when the call ends.
// ZELVARIN_BENCH_LOG=off runs without a log (no [Log] Folder and no application-data folder), to show the
// exchange path alone. The machine is shared: compare the medians of --benchmark_repetitions=5, or run
// compare-log.sh beside this file, which runs both with the log on and off, alternating, and gives each
// benchmark's ratio to the plain socket measured in the same run.

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "outside/Zelvarin/Zelvarin.h"
#include "tools/monitor-sim/Hub.h"

namespace {

constexpr int kQueries = 1000;
constexpr const char* kAddress = "127.0.9.1";
constexpr const char* kQuery = "VOLM????\r\n";

// The simulated monitor, and the settings file and log folder of the link library, for the whole run.
struct Bench {
    std::filesystem::path folder;
    sim::Hub hub;
    sim::Endpoint* endpoint = nullptr;

    Bench() {
        char pattern[] = "/tmp/zelvarin-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        std::filesystem::create_directories(folder / "locks");
        std::filesystem::create_directories(folder / "log");
        ::setenv("STELL_LOCK_DIR", (folder / "locks").c_str(), 1);
        ::setenv("TMPDIR", folder.c_str(), 1);
        ::setenv("STELL_ZELVARIN_INI", (folder / "Zelvarin.ini").c_str(), 1);
        std::ofstream ini(folder / "Zelvarin.ini");
        ini << "[Common]\r\nTimeout=1\r\nRetry=1\r\nOpenTimeout=1\r\n[LAN]\r\nTLMode=0\r\nBroadcast=127.0.0.1\r\n";
        const char* log = std::getenv("ZELVARIN_BENCH_LOG");
        if (log != nullptr && std::string(log) == "off") {
            ::unsetenv("XDG_DATA_HOME");
            ::unsetenv("HOME");
        } else {
            ini << "[Log]\r\nFolder=" << (folder / "log").string() << "\r\n";
        }
        ini.close();
        endpoint = &hub.addLan(kAddress, 0, sim::Login::With(sim::Login::Mode0));
        hub.addMonitor(*endpoint).set("VOLM", 17);
    }
    ~Bench() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

void DispatcherQueries(benchmark::State& state, const char* query) {
    Bench& bench = TheBench();
    std::string name = "LAN" + std::string(kAddress) + ":" + std::to_string(bench.endpoint->port());
    ZLV_HANDLE link = ZLV_OpenLink(name.c_str(), 1u << 28);
    int value = 0;
    if (link == nullptr || ZLV_QueryNumber(link, query, &value, 0, 0, 0) != 0 || value != 17) {
        state.SkipWithError("the simulated monitor does not answer");
        ZLV_CloseLink(link);
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < kQueries; ++i) {
            if (ZLV_QueryNumber(link, query, &value, 0, 0, 0) != 0) {
                state.SkipWithError("query failed");
                break;
            }
        }
        benchmark::DoNotOptimize(value);
    }
    ZLV_CloseLink(link);
}

// A plain blocking TCP client: the login dialogue, then one line out and one line back per query.
class PlainClient {
public:
    explicit PlainClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, kAddress, &address.sin_addr);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
        ReadUntil(':'); // "Login:"
        Send("\r\n");
        ReadUntil(':'); // "Password:"
        Send("\r\n");
        ReadUntil('\n'); // "OK"
    }
    ~PlainClient() { ::close(fd_); }
    void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
    // Reads until the byte arrives; what was read.
    std::string ReadUntil(char last) {
        std::string text;
        char buffer[256];
        while (text.empty() || text.back() != last) {
            ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
            if (n <= 0)
                throw std::runtime_error("connection lost");
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }

private:
    int fd_ = -1;
};

void PlainSocketQueries(benchmark::State& state) {
    Bench& bench = TheBench();
    try {
        PlainClient client(bench.endpoint->port());
        for (auto _ : state) {
            for (int i = 0; i < kQueries; ++i) {
                client.Send(kQuery);
                benchmark::DoNotOptimize(client.ReadUntil('\n'));
            }
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
    }
}

BENCHMARK_CAPTURE(DispatcherQueries, raw, "command:VOLM????")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(DispatcherQueries, keyword, "volume")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainSocketQueries)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
