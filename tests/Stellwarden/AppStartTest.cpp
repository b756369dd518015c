// Start-up and shut-down of the application object: the main window's run, the resource library, the
// single-instance lock and a second start (in this process and as a real second Ferrowin) raising the
// running instance's window.
#include "Stellwarden/app/CStellwardenDlg.h"
#include "Stellwarden/kit/CStellwardenApp.h"

#include "ShellTestSupport.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "Stellwarden/registry/StoreTransaction.h"
#include "TOLVEX/TOLVEX.h"
#include "platform/fault_point.h"
#include "platform/process.h"
#include "platform/window_messages.h"
#include "support/ForkedChild.h"
#include "support/HeldLockGuard.h"
#include "ui/strings.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace shelltest;

constexpr int kProcessWaitMs = 30000;

// The texts of the main window's system-menu entries.
QStringList SystemMenuTexts(QWidget* window) {
    QStringList texts;
    for (const QAction* action : static_cast<CStellwardenDlg*>(window)->GetSystemMenu()->actions()) {
        if (!action->isSeparator()) {
            texts << action->text();
        }
    }
    return texts;
}

class AppStartTest : public ::testing::Test {
protected:
    void SetUp() override { QCoreApplication::setApplicationName("app_test"); }

    // Runs InitInstance; while the main window runs, duringRun is called with it and the window is closed
    // afterwards. A window that is still open after a while fails the test instead of hanging it.
    bool RunInitInstance(const std::function<void(QWidget*)>& duringRun = {}) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            QWidget* window = app_.MainWindow();
            ran = window != nullptr;
            if (window != nullptr) {
                if (duringRun) {
                    duringRun(window);
                }
                window->close();
            }
        });
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] {
            ADD_FAILURE() << "the main window was still open";
            if (QWidget* modal = QApplication::activeModalWidget()) {
                modal->close();
            }
        });
        guard.start(kProcessWaitMs);
        EXPECT_FALSE(app_.InitInstance());
        // The timer that was not needed must not fire into the next test.
        QCoreApplication::processEvents();
        return ran;
    }

    // True when TOLVEX_Initialize ran: it made the store lock in the lock folder.
    bool StoreLockMade() const {
        return std::filesystem::exists(
            folders_.locks.File(platform::LockFileName("Global\\Larkspan TOLVEX Lock") + ".lock"));
    }

    ShellFolders folders_;
    ST_APP_SETTINGS settings_;
    CStellwardenApp app_{settings_, folders_.program.Path()};
};

TEST_F(AppStartTest, TheOnlyInstanceRunsTheMainWindowUnderItsTitle) {
    std::string nameDuringRun;
    QString windowTitle;
    bool foundByClass = false;
    ASSERT_TRUE(RunInitInstance([&](QWidget* window) {
        nameDuringRun = QCoreApplication::applicationName().toStdString();
        windowTitle = window->windowTitle();
        foundByClass = platform::FindWindowClass(kMainWindowClassName);
    }));
    EXPECT_EQ(app_.Title(), "Quennet");
    EXPECT_EQ(nameDuringRun, "Quennet");
    EXPECT_EQ(windowTitle, "(Zellan) Quennet");
    EXPECT_TRUE(foundByClass);
    EXPECT_TRUE(StoreLockMade());
    EXPECT_TRUE(IsFolder(folders_.DefaultDataFolder()));
    // The window's class is gone with the window.
    EXPECT_FALSE(platform::FindWindowClass(kMainWindowClassName));

    EXPECT_EQ(app_.ExitInstance(), 0);
    EXPECT_EQ(QCoreApplication::applicationName(), "app_test");
    // The lock is free again: the next start is the only instance.
    platform::NamedLock next("Global\\Ferrowin");
    EXPECT_FALSE(next.AlreadyExisted());
}

TEST_F(AppStartTest, TheResourceLibrarySuppliesTextsWhileTheProgramRuns) {
    const std::string library = "libshell_test_resources.so";
    std::filesystem::copy_file(platform::PathAppend(platform::GetProgramFolder(), library),
                               folders_.program.File(library));
    // The Windows name of the library names the same file.
    WriteFile(folders_.program.File("HLVCtrlEnv.ini"), "[Environment]\nResource=shell_test_resources.dll\n");
    QStringList menuTexts;
    ASSERT_TRUE(RunInitInstance([&](QWidget* window) { menuTexts = SystemMenuTexts(window); }));
    EXPECT_TRUE(app_.IsResourceLibraryLoaded());
    // The title was taken before the library loaded; the window's texts come from the library.
    EXPECT_EQ(app_.Title(), "Quennet");
    EXPECT_EQ(menuTexts, QStringList{"Version Information... (test library)"});
    EXPECT_EQ(app_.ExitInstance(), 0);
    EXPECT_FALSE(app_.IsResourceLibraryLoaded());
    EXPECT_EQ(ui::LoadResString(kIdsTitle), "Quennet");
}

TEST_F(AppStartTest, AResourceLibraryThatDoesNotLoadLeavesTheOwnTexts) {
    WriteFile(folders_.program.File("HLVCtrlEnv.ini"), "[Environment]\nResource=Missing.dll\n");
    QStringList menuTexts;
    ASSERT_TRUE(RunInitInstance([&](QWidget* window) { menuTexts = SystemMenuTexts(window); }));
    EXPECT_FALSE(app_.IsResourceLibraryLoaded());
    EXPECT_EQ(menuTexts, QStringList{"Version Information..."});
    EXPECT_EQ(app_.ExitInstance(), 0);
}

TEST_F(AppStartTest, ASecondStartRaisesTheRunningWindowAndEnds) {
    // The running instance: the lock and a window of the main window's class.
    platform::NamedLock running("Global\\Ferrowin");
    ASSERT_TRUE(platform::RegisterWindowClass(kMainWindowClassName));
    platform::WindowClassReceiver window;
    ASSERT_TRUE(window.Open(kMainWindowClassName));

    EXPECT_FALSE(RunInitInstance());
    platform::WindowMessage message;
    ASSERT_TRUE(window.Wait(kProcessWaitMs, message));
    EXPECT_EQ(message.message, platform::kWmRestoreAndActivate);
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    // No store call but TOLVEX_Uninitialize.
    EXPECT_FALSE(StoreLockMade());
    EXPECT_EQ(app_.ExitInstance(), 0);
    EXPECT_EQ(QCoreApplication::applicationName(), "app_test");
}

TEST_F(AppStartTest, ASecondStartWithoutARunningWindowJustEnds) {
    platform::NamedLock running("Global\\Ferrowin");
    EXPECT_FALSE(RunInitInstance());
    EXPECT_FALSE(StoreLockMade());
    EXPECT_EQ(app_.ExitInstance(), 0);
}

TEST_F(AppStartTest, WithoutALockStartUpEndsWithTheFolderNamedAndShutDownStillRuns) {
    WriteFile(folders_.locks.File("file"), "x");
    ScopedEnv unusable("STELL_LOCK_DIR", folders_.locks.File("file"));
    ui::ScriptedPrompts prompts;
    prompts.AnswerMessage(ui::IDOK);
    EXPECT_FALSE(RunInitInstance());
    const auto calls = prompts.Calls();
    ASSERT_EQ(calls.size(), 1u) << "the program never ends without a word";
    EXPECT_EQ(calls[0].message.text.rfind("The program cannot start.\n\n", 0), 0u) << calls[0].message.text;
    EXPECT_NE(calls[0].message.text.find(folders_.locks.File("file")), std::string::npos) << calls[0].message.text;
    EXPECT_EQ(app_.ExitInstance(), 0);
}

// Another process (of any user) keeps the lock folder's guard: the start waits a bounded while and then names
// the guard, like any other unusable lock file, instead of freezing.
TEST_F(AppStartTest, AGuardKeptByAnotherProcessEndsTheStartWithTheGuardNamed) {
    const std::string guard = folders_.locks.File(".guard");
    stelltest::HeldLockGuard holder(guard);
    ASSERT_TRUE(holder.Held());
    ui::ScriptedPrompts prompts;
    prompts.AnswerMessage(ui::IDOK);
    EXPECT_FALSE(RunInitInstance());
    const auto calls = prompts.Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].message.text.rfind("The program cannot start.\n\n", 0), 0u) << calls[0].message.text;
    EXPECT_NE(calls[0].message.text.find(guard), std::string::npos) << calls[0].message.text;
    EXPECT_TRUE(holder.Release());
    EXPECT_EQ(app_.ExitInstance(), 0);
}

// A video wall load or monitor list import killed between renaming Panels.csv and Groups.csv: the next start
// finishes the pair before the window reads it, so the monitors stand in their new groups.
TEST_F(AppStartTest, TheStartFinishesATableSaveKilledBetweenItsRenames) {
    std::filesystem::create_directories(folders_.DefaultDataFolder());
    PanelTreeFiles files;
    files.panels = folders_.DefaultDataFolder() + "/Panels.csv";
    files.groups = folders_.DefaultDataFolder() + "/Groups.csv";
    // The new tables: one wall group and a monitor in it, as the store writes them.
    TOLVEX_Initialize();
    TOLVEX_HGROUP groups = TOLVEX_OpenGroup(nullptr);
    TOLVEX_GROUP_DATA group{};
    std::snprintf(group.name, sizeof group.name, "Wall");
    ASSERT_TRUE(TOLVEX_InsertGroupData(groups, 0, &group));
    ASSERT_TRUE(TOLVEX_SaveGroup(groups, files.groups.c_str()));
    TOLVEX_CloseGroup(groups);
    TOLVEX_HPANEL panels = TOLVEX_OpenPanel(nullptr);
    TOLVEX_PANEL_DATA monitor{};
    monitor.number = 1;
    monitor.parentGroup = 1;
    std::snprintf(monitor.name, sizeof monitor.name, "[001] Lobby");
    ASSERT_TRUE(TOLVEX_InsertPanelData(panels, 0, &monitor));
    ASSERT_TRUE(TOLVEX_SavePanel(panels, files.panels.c_str()));
    TOLVEX_ClosePanel(panels);
    TOLVEX_Uninitialize();
    const std::string newPanels = ReadFile(files.panels);
    const std::string newGroups = ReadFile(files.groups);
    WriteFile(files.panels, "");
    WriteFile(files.groups, "");

    stelltest::ForkedChild killed([&](const stelltest::ChildChannel&) {
        platform::SetFaultPointHandler([](std::string_view point) {
            if (point == "store-tables-between-renames") {
                ::raise(SIGKILL);
            }
        });
        StoreTablesBefore before;
        std::string failedPath;
        ReplaceStoreTables(files, before, newPanels, newGroups, &failedPath);
        return 0;
    });
    ASSERT_EQ(killed.Wait(), -1);
    ASSERT_EQ(ReadFile(files.groups), "") << "the old groups beside the new monitors";
    std::string groupsDuringRun;
    ASSERT_TRUE(RunInitInstance([&](QWidget*) { groupsDuringRun = ReadFile(files.groups); }));
    EXPECT_EQ(groupsDuringRun, newGroups);
    EXPECT_EQ(ReadFile(files.panels), newPanels);
    EXPECT_EQ(app_.ExitInstance(), 0);
}

// The real program as a second process, with the folders of this test.
platform::Process StartFerrowin() {
    platform::Process process;
    EXPECT_TRUE(process.Start("Ferrowin", {}));
    return process;
}

bool WaitForMainWindow() {
    for (int i = 0; i < kProcessWaitMs / 20; ++i) {
        if (platform::FindWindowClass(kMainWindowClassName)) {
            return true;
        }
        QTest::qWait(20);
    }
    return false;
}

TEST_F(AppStartTest, SecondFerrowinRestoresTheMinimisedWindowOfThisInstanceAndEnds) {
    int secondExit = -1;
    platform::Process::WaitResult secondEnd = platform::Process::WaitResult::Failed;
    bool restored = false;
    bool active = false;
    ASSERT_TRUE(RunInitInstance([&](QWidget* window) {
        window->showMinimized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(window->isMinimized());
        platform::Process second = StartFerrowin();
        secondEnd = second.Wait(kProcessWaitMs, &secondExit);
        restored = QTest::qWaitFor([&] { return !window->isMinimized(); }, kProcessWaitMs);
        active = QTest::qWaitFor([&] { return QApplication::activeWindow() == window; }, 2000);
    }));
    EXPECT_EQ(secondEnd, platform::Process::WaitResult::Exited);
    EXPECT_EQ(secondExit, 0);
    EXPECT_TRUE(restored);
    EXPECT_TRUE(active);
    EXPECT_EQ(app_.ExitInstance(), 0);
}

TEST_F(AppStartTest, SecondFerrowinFindsTheFirstFerrowinAndAnEndedOneIsNoLongerFound) {
    platform::Process first = StartFerrowin();
    ASSERT_TRUE(WaitForMainWindow());

    platform::Process second = StartFerrowin();
    int exitCode = -1;
    ASSERT_EQ(second.Wait(kProcessWaitMs, &exitCode), platform::Process::WaitResult::Exited);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(first.Wait(0), platform::Process::WaitResult::TimedOut);

    // A first instance that ended without its shut-down leaves no lock and only a stale socket behind:
    // the next start is the only instance again.
    ASSERT_TRUE(first.Terminate());
    EXPECT_FALSE(platform::FindWindowClass(kMainWindowClassName));
    platform::Process third = StartFerrowin();
    EXPECT_TRUE(WaitForMainWindow());
    EXPECT_EQ(third.Wait(0), platform::Process::WaitResult::TimedOut);
    third.Terminate();
}

} // namespace
