// The registration dialog as the operator meets it: opened by the main window's Monitor Control button over the
// demo's data folder (a LAN group and an RS-232C group of simulated monitors), showing and editing that site.

#include "Stellwarden/registry/CMonitorAccountDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "TOLVEX/TOLVEX.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/mainwindow/MainWindowTestSupport.h"
#include "tests/support/DemoSite.h"
#include "ui/control_id.h"

#include <QComboBox>
#include <QLineEdit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Dlg = CMonitorAccountDlg;

// Runs the demo preparation script into a folder under the test's program folder, then points an
// application object, the panel tree and the main window at the data it made. The test clicks the
// window's button, drives the dialog from a callback while it is open, and afterwards compares
// what the callback collected and what Panels.csv holds. The tree uses the application through a
// raw pointer, so setup and teardown order matters.
class MainWindowDemo : public mainwindowtest::MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const fs::path work = fs::path(program_.Path()) / "demo";
        const std::string command =
            stelltest::DemoPrepareCommand(STELL_DEMO_PREPARE_SCRIPT, work.string(),
                                          fs::path(MONITOR_SIM_PROGRAM).parent_path().string(), work.string() + ".out");
        // A failed script ends SetUp here, so no window is built over missing data.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        dataFolder_ = (work / "data" / "Vantrel" / "(Zellan) Quennet").string();
        fs::create_directories(work / "locks");
        ::setenv("STELL_LOCK_DIR", (work / "locks").c_str(), 1);
        ST_APP_SETTINGS settings;
        settings.Folder = dataFolder_;
        settings.FolderRelative = 0;
        demoApp_ = std::make_unique<CStellwardenApp>(settings, program_.Path());
        SetPanelTreeApp(demoApp_.get());
        ASSERT_EQ(1, TOLVEX_Initialize());
        window_ = MakeWindow(1);
    }
    void TearDown() override {
        // The inherited window_ would outlive demoApp_, a member of this derived class, if it were
        // not destroyed here.
        window_.reset();
        TOLVEX_Uninitialize();
        SetPanelTreeApp(nullptr);
    }

    // Reads the file anew at each call; a file that cannot be opened gives an empty text.
    std::string PanelsText() const {
        std::ifstream in(dataFolder_ + "/Panels.csv", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string dataFolder_;
    std::unique_ptr<CStellwardenApp> demoApp_;
};

TEST_F(MainWindowDemo, MonitorControlShowsAndEditsTheDemoSite) {
    std::vector<std::string> groups;
    std::string stageModel;
    std::string deskName;
    // The callback runs while Click below is still waiting on the dialog, so its findings leave
    // through the captured locals.
    auto script = logontest::OnModal<CMonitorAccountDlg>([&](CMonitorAccountDlg& dialog) {
        CPanelTreeCtrl* tree = dialog.Tree();
        for (int i = 0; i < tree->GetRootItem()->childCount(); ++i) {
            groups.push_back(tree->GetRootItem()->child(i)->text(0).toStdString());
        }
        tree->setCurrentItem(tree->FindItemByNumber(3, false));
        stageModel = ui::FindControl<QComboBox>(&dialog, Dlg::IDC_MODEL)->currentText().toStdString();
        // Desk 2 moves from ID 2 to ID 5 on its COM port; the name follows on the next click.
        tree->setCurrentItem(tree->FindItemByNumber(5, false));
        auto* ids = ui::FindControl<QComboBox>(&dialog, Dlg::IDC_MONITOR_ID);
        ids->setCurrentIndex(5);
        // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal is
        // sent by hand.
        emit ids->activated(5);
        dialog.OnItemClick(tree->currentItem(), false);
        deskName = ui::FindControl<QLineEdit>(&dialog, Dlg::IDC_NAME)->text().toStdString();
        // Closes the dialog, which lets Click return.
        dialog.reject();
    });
    Click(CStellwardenDlg::IDC_MONITOR_CONTROL);
    ASSERT_TRUE(script->Ran());
    EXPECT_EQ(groups, (std::vector<std::string>{"LAN", "RS-232C"}));
    EXPECT_EQ("QXB-4471", stageModel);
    EXPECT_EQ("[005] COM3 ID5", deskName);
    const std::string panels = PanelsText();
    EXPECT_NE(std::string::npos, panels.find("[005] COM3 ID5"));
    // An empty text would pass this check too; the one before it rules that out.
    EXPECT_EQ(std::string::npos, panels.find("Desk 2"));
}

} // namespace
