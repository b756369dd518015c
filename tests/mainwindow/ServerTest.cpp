// The companion server: the Monitoring button starts it from the program folder with " /show <level>" (or says
// that it cannot), and the three notices reach a window of the server's class with both parameters 0.
#include "MainWindowTestSupport.h"

#include "Stellwarden/kit/AuthoritySettings.h"
#include "Stellwarden/kit/ServerNotice.h"
#include "platform/paths.h"
#include "tests/logon/LogonTestSupport.h"
#include "ui/prompt_flags.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QTest>
#include <filesystem>

namespace mainwindowtest {
namespace {

using Dlg = CStellwardenDlg;

constexpr int kServerStartWaitMs = 10000;

TEST(ServerNoticeTest, EachNoticeReachesTheServersWindowWithBothParametersZero) {
    TempDir runtime;
    ScopedEnv runtimeEnv("STELL_RUNTIME_DIR", runtime.Path());
    EXPECT_EQ(WM_SVR_SETTINGS_CHANGED, 1124u);
    EXPECT_EQ(WM_SVR_MONITORS_CHANGED, 1125u);
    EXPECT_EQ(WM_SVR_SCHEDULES_CHANGED, 1126u);
    ServerEndpoint server;
    for (const unsigned notice : {WM_SVR_SETTINGS_CHANGED, WM_SVR_MONITORS_CHANGED, WM_SVR_SCHEDULES_CHANGED}) {
        EXPECT_TRUE(PostServerNotice(notice));
        const std::vector<platform::WindowMessage> received = server.Take();
        ASSERT_EQ(received.size(), 1u) << notice;
        EXPECT_EQ(received[0].message, notice);
        EXPECT_EQ(received[0].wParam, 0u);
        EXPECT_EQ(received[0].lParam, 0);
    }
}

TEST(ServerNoticeTest, WithoutTheServerNothingHappens) {
    TempDir runtime;
    ScopedEnv runtimeEnv("STELL_RUNTIME_DIR", runtime.Path());
    EXPECT_FALSE(PostServerNotice(WM_SVR_MONITORS_CHANGED));
}

class MonitoringTest : public MainWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The program folder of this test: a folder of the given name inside the test's own.
    std::string ProgramFolder() const { return platform::PathAppend(program_.Path(), GetParam()); }
};

TEST_P(MonitoringTest, TheServerStartsFromTheProgramFolderWithTheLevel) {
    const std::string folder = ProgramFolder();
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(platform::PathAppend(platform::GetProgramFolder(), "mainwindow_server_standin"),
                               platform::PathAppend(folder, "QRXCalibrationCtrlSvr"));
    ST_APP_SETTINGS settings;
    settings.HLVCtrlSvr = 1;
    settings.Customize = kCustomizeVideoWall;
    CStellwardenApp app(settings, folder);
    auto window = std::make_unique<TestMainWindow>(app, pages_, 2);
    ASSERT_TRUE(window->OnInitDialog());
    window->show();

    ui::ScriptedPrompts prompts; // no box may show
    logontest::ClickButton(window.get(), Dlg::IDC_MONITORING);
    const std::string arguments = platform::PathAppend(folder, "arguments.txt");
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(arguments); }, kServerStartWaitMs));
    EXPECT_EQ(ReadFile(arguments), "/show\n2\n");
    EXPECT_TRUE(prompts.Calls().empty());
}

INSTANTIATE_TEST_SUITE_P(Folders, MonitoringTest,
                         ::testing::Values("plain", "with blanks", "with \"quotes\" \\\" and slashes"),
                         [](const auto& info) { return std::to_string(info.index); });

TEST_F(MainWindowTest, AMissingServerIsReportedWithAnOkBox) {
    // The test's program folder holds no server.
    settings_.HLVCtrlSvr = 1;
    window_ = MakeWindow(1);
    EXPECT_EQ(ClickForOkBox(Dlg::IDC_MONITORING).message.text, "Skarnwell Server cannot be executed.");
}

} // namespace
} // namespace mainwindowtest
