#pragma once
// Shared pieces of the schedule tests: a data folder of each test's own, prompts answered by script, and the
// golden files.

#include "Stellwarden/kit/ST_APP_SETTINGS.h"
#include "platform/window_messages.h"
#include "tests/platform/test_support.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class CStellwardenApp;

namespace scheduletest {

using platform::test::ReadFile;
using platform::test::ScopedEnv;
using platform::test::TempDir;
using platform::test::WriteFile;

// The content of a golden file of tests/schedule/golden.
std::string Golden(const std::string& name);

// Clicks the button, check box or radio button with the id in parent with the mouse (check boxes and radio
// buttons on their indicator).
void ClickButton(QWidget* parent, int id);

class DataFolderTest : public ::testing::Test {
protected:
    std::string DataFile(const std::string& name) const { return data_.File(name); }
    std::string ScheduleFile(const std::string& name) const { return data_.File("Schedule/" + name); }
    // Writes a file below the data folder, making the schedule folder when the name starts with it.
    void WriteDataFile(const std::string& name, const std::string& content) const;

    TempDir data_;
    ui::ScriptedPrompts prompts_;
};

// The pages' application object over a data folder and a program folder of the test's own, with lock and
// window-message folders of its own, in which the companion server's window can be opened.
class AppFolderTest : public ::testing::Test {
protected:
    AppFolderTest();
    ~AppFolderTest() override;

    void SetUp() override;
    void TearDown() override;

    // The companion server's window opens in this test's runtime folder.
    void StartServer();
    // The notices the server received since the last call; each with both parameters 0.
    std::vector<unsigned> TakeNotices();

    std::string DataFile(const std::string& name) const { return folder_.File("data/" + name); }

    TempDir folder_;
    ScopedEnv locks_{"STELL_LOCK_DIR", folder_.File("locks")};
    ScopedEnv runtime_{"STELL_RUNTIME_DIR", folder_.File("run")};
    ST_APP_SETTINGS settings_;
    std::unique_ptr<CStellwardenApp> app_;
    platform::WindowClassReceiver server_;
};

} // namespace scheduletest
