// The demo's site as a new user meets it: the registry and the simulated monitors that the run command prepares
// (only the ports chosen at run time), the operation page over that registry, and each kind of demo monitor opened
// on every operation tab, read with "Receive all value", saved to a setting file and prepared for a calibration and
// restored, without a single error box. The hall and the desk monitors have no option slot.
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/operation/COperationDlg.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/clock.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/support/DemoSite.h"
#include "tools/monitor-sim/Config.h"
#include "ui/control_id.h"

#include <QTabBar>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Dlg = COperationDlg;
using Settings = std::map<std::string, int>;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a calibration's preparation changes and its restoration puts back.
const char* const kPrepared[] = {"POWR", "PMNG", "INPS", "ENLG", "MWIN", "BOMD", "SCSV", "OPTS", "LODI"};

class DemoSiteTest : public OperationPageTest {
protected:
    void SetUp() override {
        OperationPageTest::SetUp();
        const int port = stelltest::FreeDemoPort();
        ASSERT_NE(port, 0) << "no port free on the demo's addresses";
        const fs::path work = folder_.File("demo");
        ::setenv("STELL_DEMO_PORT", std::to_string(port).c_str(), 1);
        ::setenv("STELL_DEMO_DISCOVERY_PORT", "0", 1);
        ::setenv("STELL_DEMO_COLORIMETER_PORT", "0", 1);
        const std::string command =
            stelltest::DemoPrepareCommand(STELL_DEMO_PREPARE_SCRIPT, work.string(),
                                          fs::path(MONITOR_SIM_PROGRAM).parent_path().string(),
                                          work.string() + ".out");
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        // The demo's registry in this test's data folder; its simulated monitors in this test's hub.
        const fs::path registry = work / "data" / "Vantrel" / "(Zellan) Quennet";
        for (const char* file : {"Panels.csv", "Groups.csv"})
            fs::copy_file(registry / file, DataFile(file), fs::copy_options::overwrite_existing);
        std::string error;
        ASSERT_TRUE(sim::Config::LoadText(hub, ReadFile(work / "monitor-sim.conf"), error)) << error;
        for (sim::Endpoint* endpoint : hub.endpoints())
            for (sim::Monitor* monitor : endpoint->chain())
                demoMonitors_.push_back(monitor);
        ASSERT_EQ(demoMonitors_.size(), 6u);
    }
    void TearDown() override {
        dialog_ = nullptr;
        OperationPageTest::TearDown();
    }

    void OpenDialog() {
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        dialog_ = new COperationDlg;
        ASSERT_TRUE(dialog_->Create(host.get()));
        dialog_->show();
        host->show();
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }
    PANEL_DATA* Choose(int number) {
        HTREEITEM item = dialog_->Tree().FindItemByNumber(number, false);
        if (!item)
            return nullptr;
        dialog_->Tree().SelectItemByData(dialog_->Tree().GetItemData(item));
        return dialog_->Tree().GetItemData(item);
    }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(dialog_, id), Qt::LeftButton); }
    // The simulated monitor a registered one reaches: the one that reports its serial number.
    sim::Monitor* SimOf(const PANEL_DATA& monitor) {
        for (sim::Monitor* candidate : demoMonitors_)
            if (candidate->profile().serial == monitor.serialNo.Str())
                return candidate;
        return nullptr;
    }

    std::vector<sim::Monitor*> demoMonitors_;
    COperationDlg* dialog_ = nullptr;
};

// The lobby (an option board in its slot), the hall (an empty slot), the stage (the television type) and the first
// desk monitor of the serial chain (an empty slot; its two neighbours are the same model on the same chain).
TEST_F(DemoSiteTest, EachKindOfDemoMonitorOpensOnEveryTabIsReadSavedAndPreparedWithoutAnErrorBox) {
    OpenDialog();
    for (int number = 1; number <= 4; ++number) {
        SCOPED_TRACE("monitor " + std::to_string(number));
        PANEL_DATA* monitor = Choose(number);
        ASSERT_NE(monitor, nullptr);
        sim::Monitor* sim = SimOf(*monitor);
        ASSERT_NE(sim, nullptr) << monitor->serialNo.Str();
        ASSERT_TRUE(dialog_->IsPowered());

        // Every tab, each read as it is shown.
        COperationTabCtrl& tabs = dialog_->Tabs();
        ASSERT_GT(tabs.GetItemCount(), 0);
        QTabBar* bar = tabs.TabBar();
        for (int tab = 0; tab < tabs.GetItemCount(); ++tab) {
            SCOPED_TRACE(tabs.GetItemText(tab));
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
            EXPECT_EQ(bar->currentIndex(), tab);
        }

        // "Receive all value" reads the monitor (the television type has its one tab and no such button).
        const bool tvType = IsPelmarModelName(monitor->modelName.CStr());
        ASSERT_EQ(ui::FindControlWidget(dialog_, Dlg::kReceiveAllId)->isEnabled(), !tvType);
        if (!tvType) {
            hub.clearLog(*sim);
            Click(Dlg::kReceiveAllId);
            EXPECT_FALSE(hub.received(*sim).empty()) << "read from the monitor";
        }

        const std::string file = folder_.File("setting-" + std::to_string(number) + ".txt");
        prompts_.AnswerSaveFile(file);
        Click(Dlg::kSaveFileId);
        EXPECT_TRUE(fs::exists(file));

        // A calibration's preparation with the display's own pattern (the calibration tab's first choice), then
        // its restoration: the monitor as it was.
        Settings before;
        for (const char* code : kPrepared)
            before[code] = sim->get(code);
        {
            platform::FakeClock clock; // the restart and pattern waits of the preparation take no time
            platform::ScopedClock useClock(clock);
            PanelDataArray one{monitor};
            ST_PREPARE_STATE state;
            state.patternSource = 1;
            EXPECT_TRUE(PrepareMonitors(false, &one, &state));
            EXPECT_TRUE(RestoreMonitors(false, &one, &state, RunOutcome::WithoutResult));
        }
        Settings after;
        for (const char* code : kPrepared)
            after[code] = sim->get(code);
        EXPECT_EQ(after, before);

        EXPECT_TRUE(boxes.Seen().empty()) << boxes.Seen().front().message;
        for (const ui::PromptCall& call : prompts_.Calls())
            EXPECT_EQ(call.kind, ui::PromptKind::SaveFile) << call.message.textId << " " << call.message.text;
    }
}

} // namespace
