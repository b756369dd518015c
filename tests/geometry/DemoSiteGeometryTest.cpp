// The main window over the data folder the demo prepares (a LAN and an RS-232C group of monitors): the monitor
// registration with a group and each kind of monitor chosen, and the pages whose trees list the site, each
// checked with the geometry rules.
#include "GeometryCheck.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"

#include "Stellwarden/registry/CMonitorAccountDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "TOLVEX/TOLVEX.h"

#include <filesystem>

namespace mainwindowtest {
namespace {

namespace fs = std::filesystem;

class DemoSiteGeometryTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const fs::path work = fs::path(program_.Path()) / "demo";
        site_.Folder = PrepareDemoSite(STELL_DEMO_PREPARE_SCRIPT, MONITOR_SIM_PROGRAM, work.string());
        ASSERT_FALSE(site_.Folder.empty());
        fs::create_directories(work / "locks");
        locks_.emplace("STELL_LOCK_DIR", (work / "locks").string());
        site_.FolderRelative = 0;
        site_.HLVCtrlSvr = 1;
        siteApp_ = std::make_unique<CStellwardenApp>(site_, program_.Path());
        SetPanelTreeApp(siteApp_.get());
        ASSERT_EQ(1, TOLVEX_Initialize());
        settings_.HLVCtrlSvr = 1;
        settings_.Calibration = 1;
        window_ = MakeWindow(1);
    }
    void TearDown() override {
        window_.reset();
        TOLVEX_Uninitialize();
        SetPanelTreeApp(nullptr);
    }

    std::optional<ScopedEnv> locks_;
    ST_APP_SETTINGS site_; // the application keeps a reference
    std::unique_ptr<CStellwardenApp> siteApp_;
};

TEST_F(DemoSiteGeometryTest, MonitorControlFitsForAGroupAndEveryKindOfMonitor) {
    // The LAN group, a LAN monitor, the television-type monitor and a monitor on a COM port.
    const std::pair<int, bool> items[] = {{1, true}, {1, false}, {3, false}, {4, false}};
    auto script = logontest::OnModal<CMonitorAccountDlg>([&items](CMonitorAccountDlg& dialog) {
        CPanelTreeCtrl* tree = dialog.Tree();
        for (const auto& [number, group] : items) {
            HTREEITEM item = group ? tree->FindGroupItem(number) : tree->FindItemByNumber(number, false);
            ASSERT_NE(item, nullptr) << number;
            tree->setCurrentItem(item);
            geometry::ExpectFits(&dialog,
                                 std::string(group ? "monitor control on group " : "monitor control on monitor ") +
                                     std::to_string(number));
        }
        dialog.QDialog::done(QDialog::Rejected);
    });
    Click(CStellwardenDlg::IDC_MONITOR_CONTROL);
    EXPECT_TRUE(script->Ran());
}

TEST_F(DemoSiteGeometryTest, EveryPageFitsWithTheSiteInItsTree) {
    for (const int id : kPageButtons) {
        Click(id);
        geometry::ExpectFits(window_.get(), "page of button " + std::to_string(id) + " over the demo site");
    }
}

} // namespace
} // namespace mainwindowtest
