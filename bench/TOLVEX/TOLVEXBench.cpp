// One store transaction (lock, open, change one record, save, close, unlock) on a store of 999 monitors and
// 200 groups, beside a raw read and write of the same file bytes.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "TOLVEX/TOLVEX.h"

namespace {

constexpr int kMonitors = 999;
constexpr int kGroups = 200;

// The store's folder and files, written once through the store itself.
struct Store {
    std::string folder;
    std::string panels;
    std::string groups;

    // Fills both tables through the store's own exports, groups first, so the files have exactly
    // the form that later opens must parse. The lock folder has to exist and be named in the
    // environment before TOLVEX_Initialize, so that it is in place for every store call.
    Store() {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/tolvex-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        panels = folder + "/Panels.csv";
        groups = folder + "/Groups.csv";
        const std::string locks = folder + "/locks";
        std::filesystem::create_directory(locks);
        ::setenv("STELL_LOCK_DIR", locks.c_str(), 1);
        TOLVEX_Initialize();

        TOLVEX_HGROUP group = TOLVEX_OpenGroup(nullptr);
        for (int i = 0; i < kGroups; ++i) {
            TOLVEX_GROUP_DATA record{};
            std::snprintf(record.name, sizeof record.name, "Multi Group-%03d", i + 1);
            // Indices 20 to 199 spread evenly over parents 1 to 20, nine children each: i = 20
            // gives 1, i = 39 gives 20, i = 40 gives 1 again. The parents are inserted before any
            // child names them.
            record.parentGroup = i < 20 ? 0 : 1 + i % 20; // twenty top-level groups, the rest beneath them
            record.rows = 2;
            record.columns = 2;
            for (int32_t& width : record.bezel) {
                width = 50;
            }
            TOLVEX_InsertGroupData(group, -1, &record);
        }
        TOLVEX_SaveGroup(group, groups.c_str());
        TOLVEX_CloseGroup(group);

        TOLVEX_HPANEL panel = TOLVEX_OpenPanel(nullptr);
        for (int i = 1; i <= kMonitors; ++i) {
            TOLVEX_PANEL_DATA record{};
            record.number = i;
            // The remainder runs from 0 to 200, so monitors 201, 402, 603 and 804 sit at the root
            // and the others are spread over all groups; monitor 202 starts again at group 1.
            record.parentGroup = i % (kGroups + 1);
            // The comma puts the CSV separator inside a text field of every record.
            std::snprintf(record.name, sizeof record.name, "[%03d] Lobby, floor %d", i, i % 7);
            std::strcpy(record.modelName, "LCD-M40");
            std::snprintf(record.serialNo, sizeof record.serialNo, "SN%07d", i);
            record.modelCode = 12;
            record.interfaceType = 1;
            record.ipAddress = 0xC0A80000u + static_cast<uint32_t>(i);
            record.dataPort = 7142;
            std::snprintf(record.macAddress, sizeof record.macAddress, "00-16-EB-00-%02X-%02X", i / 256, i % 256);
            std::strcpy(record.userName, "admin");
            std::strcpy(record.password, "secret");
            record.baudRate = 38400;
            record.monitorId = 1 + i % 100;
            record.inUse = 1;
            // The zeroed record would otherwise hold 0 in these fields; wallAssigned stays 0.
            record.wallCell = record.wallRow = record.wallColumn = record.enlargeNo = record.wallNo = -1;
            for (int32_t& area : record.enlargeArea) {
                area = -1;
            }
            TOLVEX_InsertPanelData(panel, -1, &record);
        }
        TOLVEX_SavePanel(panel, panels.c_str());
        TOLVEX_ClosePanel(panel);
    }

    // The library is shut down first, while the lock folder inside the tree still exists.
    ~Store() {
        TOLVEX_Uninitialize();
        std::filesystem::remove_all(folder);
    }
};

// Built by whichever benchmark asks first, and shared by all later ones, so changes saved by one
// are seen by the next. Each benchmark calls this ahead of its timing loop, which keeps the set-up
// out of the measurement.
Store& TheStore() {
    static Store store;
    return store;
}

// Does the full open, find, set and save on the file, with nothing kept between rounds. The caller
// holds the store lock around it.
bool ChangePanels(const std::string& path, int round) {
    TOLVEX_HPANEL panel = TOLVEX_OpenPanel(path.c_str());
    if (!panel) {
        return false;
    }
    TOLVEX_PANEL_DATA record;
    // Numbers start at 1 and wrap: round 0 takes monitor 1, round 998 monitor 999, round 999
    // monitor 1 again. The returned table index, not the number, is what TOLVEX_SetPanelData
    // needs.
    const int index = TOLVEX_FindPanelData(panel, 1 + round % kMonitors, &record);
    record.adjustH = round;
    // The chain stops at the first failure, so the file is rewritten only after the record was
    // found and set. The table is closed either way.
    const bool ok = index >= 0 && TOLVEX_SetPanelData(panel, index, &record) && TOLVEX_SavePanel(panel, path.c_str());
    TOLVEX_ClosePanel(panel);
    return ok;
}

bool ChangeGroups(const std::string& path, int round) {
    TOLVEX_HGROUP group = TOLVEX_OpenGroup(path.c_str());
    if (!group) {
        return false;
    }
    TOLVEX_GROUP_DATA record;
    const int index = TOLVEX_FindGroupData(group, 1 + round % kGroups, &record);
    // Cycles through 2, 3 and 4. As 200 is not a multiple of 3, a group gets a new value on the
    // next pass: group 1 gets 2 in round 0 and 4 in round 200.
    record.rows = 2 + round % 3;
    const bool ok = index >= 0 && TOLVEX_SetGroupData(group, index, &record) && TOLVEX_SaveGroup(group, path.c_str());
    TOLVEX_CloseGroup(group);
    return ok;
}

// Reads the whole file and writes the same bytes back in place: the floor for any rewrite of the table. With
// sync, the bytes are flushed to the disk before the close, as the store does before its rename.
size_t RawCopy(const std::string& path, bool sync = false) {
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char chunk[65536];
    ssize_t got;
    // A read may deliver less than a full chunk, so only the bytes received are appended.
    while ((got = ::read(fd, chunk, sizeof chunk)) > 0) {
        bytes.append(chunk, static_cast<size_t>(got));
    }
    ::close(fd);
    // Opening with O_TRUNC empties the file, so this must come after the whole content is in
    // memory.
    fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (sync) {
        ::fsync(fd);
    }
    ::close(fd);
    return static_cast<size_t>(written);
}

// Both tables change under one lock, as a single transaction. The unlock comes before the result
// is checked, so leaving the loop on a failure does not leave the lock held.
void BM_StoreTransaction(benchmark::State& state) {
    Store& store = TheStore();
    int round = 0;
    for (auto _ : state) {
        TOLVEX_Lock();
        const bool ok = ChangePanels(store.panels, round) && ChangeGroups(store.groups, round);
        TOLVEX_Unlock();
        if (!ok) {
            state.SkipWithError(TOLVEX_GetLastErrorMessage());
            // SkipWithError only marks the run as failed; the loop has to be left explicitly.
            break;
        }
        ++round;
    }
}

// Takes no store lock. The files are left with the bytes they had, so store benchmarks that run
// later still find valid tables.
void BM_RawReadWrite(benchmark::State& state) {
    Store& store = TheStore();
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = RawCopy(store.panels) + RawCopy(store.groups);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_RawReadWriteSynced(benchmark::State& state) {
    Store& store = TheStore();
    for (auto _ : state) {
        // Using the sum keeps the compiler from treating the result as unneeded.
        benchmark::DoNotOptimize(RawCopy(store.panels, true) + RawCopy(store.groups, true));
    }
}

// The monitor half of the transaction alone, to be set against BM_PanelRawReadWrite, which copies
// the same file.
void BM_PanelTransaction(benchmark::State& state) {
    Store& store = TheStore();
    int round = 0;
    for (auto _ : state) {
        TOLVEX_Lock();
        const bool ok = ChangePanels(store.panels, round++);
        TOLVEX_Unlock();
        if (!ok) {
            state.SkipWithError(TOLVEX_GetLastErrorMessage());
            break;
        }
    }
}

void BM_PanelRawReadWrite(benchmark::State& state) {
    Store& store = TheStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RawCopy(store.panels));
    }
}

// The group half alone, with its own round counter from 0; its counterpart is
// BM_GroupRawReadWrite.
void BM_GroupTransaction(benchmark::State& state) {
    Store& store = TheStore();
    int round = 0;
    for (auto _ : state) {
        TOLVEX_Lock();
        const bool ok = ChangeGroups(store.groups, round++);
        TOLVEX_Unlock();
        if (!ok) {
            state.SkipWithError(TOLVEX_GetLastErrorMessage());
            break;
        }
    }
}

void BM_GroupRawReadWrite(benchmark::State& state) {
    Store& store = TheStore();
    for (auto _ : state) {
        benchmark::DoNotOptimize(RawCopy(store.groups));
    }
}

// All share one time unit, so each store figure can be read directly against its raw counterpart.
BENCHMARK(BM_StoreTransaction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawReadWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawReadWriteSynced)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelTransaction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PanelRawReadWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupTransaction)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupRawReadWrite)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
