// Time to the first window: the main window with its real pages is built, initialised (the log-on answered as
// the administrator) and shown, until the window system has exposed it. Calibration.ini lists all three
// colorimeter kinds, so the sensor tab probes for them while the window comes up, through one of two back ends:
//   spotread   a stand-in spotread that never lists its instruments (a tool stuck on a device that does not answer)
//   simulated  the monitor simulator's colorimeter, which answers at once
// over a registry of 0 or 10,000 monitors. Each iteration is a fresh start of the program as far as the instrument
// list goes. The two back ends should take the same time: the window never waits for the instrument list.
#include "Stellwarden/app/CStellwardenDlg.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "TOLVEX/TOLVEX.h"
#include "outside/instruments/InstrumentBackends.h"
#include "outside/instruments/SpotreadInstrumentList.h"
#include "platform/paths.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

#include <QApplication>
#include <QTest>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kSpotread = 0;
constexpr int kSimulated = 1;
constexpr int kMonitorsPerGroup = 100;
constexpr int kAdministrator = 1;

// Every box is answered with its default button and told on stderr: a box at start-up is worth seeing.
class AnsweringPrompts : public ui::PromptService {
public:
    int ShowMessage(const ui::MessageRequest& request) override {
        std::fprintf(stderr, "box %d \"%s\" answered\n", request.textId, request.text.c_str());
        return ui::IDOK;
    }
    std::optional<std::string> ShowOpenFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowSaveFile(const ui::FileRequest&) override { return std::nullopt; }
    std::optional<std::string> ShowFolder(const ui::FolderRequest&) override { return std::nullopt; }
};

class BenchMainWindow : public CStellwardenDlg {
public:
    using CStellwardenDlg::CStellwardenDlg;
    using CStellwardenDlg::OnInitDialog;

protected:
    int RunLogOn() override { return kAdministrator; }
};

void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A site of monitors monitors in groups of a hundred, written through the store.
void WriteRegistry(const fs::path& dataFolder, int monitors) {
    const int groups = (monitors + kMonitorsPerGroup - 1) / kMonitorsPerGroup;
    TOLVEX_HGROUP groupTable = TOLVEX_OpenGroup(nullptr);
    for (int g = 0; g < groups; ++g) {
        TOLVEX_GROUP_DATA group{};
        std::snprintf(group.name, sizeof group.name, "Floor %d", g + 1);
        group.rows = 2;
        group.columns = 2;
        TOLVEX_InsertGroupData(groupTable, -1, &group);
    }
    TOLVEX_SaveGroup(groupTable, (dataFolder / "Groups.csv").c_str());
    TOLVEX_CloseGroup(groupTable);

    TOLVEX_HPANEL panelTable = TOLVEX_OpenPanel(nullptr);
    for (int i = 1; i <= monitors; ++i) {
        TOLVEX_PANEL_DATA record{};
        record.number = i;
        record.parentGroup = 1 + (i - 1) / kMonitorsPerGroup;
        std::snprintf(record.name, sizeof record.name, "[%05d] Lobby", i);
        std::strcpy(record.modelName, "QVR-7706");
        std::snprintf(record.serialNo, sizeof record.serialNo, "SN%07d", i);
        record.interfaceType = 1;
        record.ipAddress = 0x7F000000u + static_cast<std::uint32_t>(i);
        record.dataPort = 10008;
        record.baudRate = 38400;
        record.monitorId = 1;
        record.inUse = 1;
        record.wallCell = record.wallRow = record.wallColumn = record.enlargeNo = record.wallNo = -1;
        for (std::int32_t& area : record.enlargeArea)
            area = -1;
        TOLVEX_InsertPanelData(panelTable, -1, &record);
    }
    TOLVEX_SavePanel(panelTable, (dataFolder / "Panels.csv").c_str());
    TOLVEX_ClosePanel(panelTable);
}

// One folder tree for the whole run: program folder (the data files beside this program, and Calibration.ini),
// lock and runtime folders, the stand-in's scenario, and a data folder per registry size.
class Site {
public:
    Site() {
        char pattern[] = "/tmp/first-window-bench-XXXXXX";
        root_ = ::mkdtemp(pattern);
        for (const char* folder : {"program", "locks", "runtime", "spotread"})
            fs::create_directories(root_ / folder);
        ::setenv("STELL_LOCK_DIR", (root_ / "locks").c_str(), 1);
        ::setenv("STELL_RUNTIME_DIR", (root_ / "runtime").c_str(), 1);
        ::setenv("FAKE_SPOTREAD_DIR", (root_ / "spotread").c_str(), 1);
        WriteText(root_ / "spotread" / "usage.hang", "");
        for (const char* name : {"display.ini", "ModelName.txt", "CommandName.csv", "baudrate.lst", "About.txt"}) {
            const fs::path file = fs::path(platform::GetProgramFolder()) / name;
            if (fs::exists(file))
                fs::copy_file(file, root_ / "program" / name);
        }
        WriteText(root_ / "program" / "Calibration.ini",
                  "[InstrumentSection]\r\nInstNum=3\r\nInst1=Spyder3\r\nInst2=I1\r\nInst3=Colormunki\r\n");
        TOLVEX_Initialize();
    }
    ~Site() {
        apps_.clear();
        TOLVEX_Uninitialize();
        fs::remove_all(root_);
    }

    // The application object over a data folder that registers monitors monitors.
    CStellwardenApp& AppWith(int monitors) {
        auto found = apps_.find(monitors);
        if (found != apps_.end())
            return *found->second.app;
        const fs::path data = root_ / ("data-" + std::to_string(monitors));
        fs::create_directories(data);
        WriteRegistry(data, monitors);
        Entry& entry = apps_[monitors];
        entry.settings = std::make_unique<ST_APP_SETTINGS>();
        entry.settings->Folder = data.string();
        entry.settings->FolderRelative = 0;
        entry.app = std::make_unique<CStellwardenApp>(*entry.settings, (root_ / "program").string());
        return *entry.app;
    }

    sim::ColorimeterPort& Colorimeter() { return colorimeter_; }

private:
    struct Entry {
        std::unique_ptr<ST_APP_SETTINGS> settings;
        std::unique_ptr<CStellwardenApp> app;
    };
    fs::path root_;
    std::map<int, Entry> apps_;
    sim::ColorimeterPort colorimeter_;
};

Site& TheSite() {
    static Site site;
    return site;
}

void FirstWindow(benchmark::State& state) {
    const int backend = static_cast<int>(state.range(0));
    const int monitors = static_cast<int>(state.range(1));
    Site& site = TheSite();
    CStellwardenApp& app = site.AppWith(monitors);
    SetPanelTreeApp(&app);
    const std::string setting =
        backend == kSpotread ? std::string("spotread:") + FAKE_SPOTREAD_PATH : site.Colorimeter().setting();
    ::setenv(instruments::kBackendSetting, setting.c_str(), 1);
    AnsweringPrompts prompts;
    ui::ScopedPromptService usePrompts(&prompts);

    for (auto _ : state) {
        state.PauseTiming();
        // A fresh start of the program: the instrument tool has not been asked yet.
        instruments::SpotreadInstrumentList::ForgetAll();
        state.ResumeTiming();

        auto window = std::make_unique<BenchMainWindow>(app);
        if (!window->OnInitDialog()) {
            state.SkipWithError("the main window did not initialise");
            break;
        }
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) {
            state.SkipWithError("the main window was not exposed");
            break;
        }

        state.PauseTiming();
        window.reset(); // ends the instrument probe that may still run
        state.ResumeTiming();
    }
    instruments::SpotreadInstrumentList::ForgetAll();
    ::unsetenv(instruments::kBackendSetting);
    SetPanelTreeApp(nullptr);
    state.SetLabel(std::string(backend == kSpotread ? "spotread that never answers" : "simulated instrument") + ", " +
                   std::to_string(monitors) + " monitors");
}

BENCHMARK(FirstWindow)
    ->ArgNames({"backend", "monitors"})
    ->ArgsProduct({{kSpotread, kSimulated}, {0, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
