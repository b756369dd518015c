#pragma once
// Shared pieces of the schedule tests: a data folder of each test's own, prompts answered by script, and the
// golden files.

#include "tests/platform/test_support.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <string>

namespace scheduletest {

using platform::test::ReadFile;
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

} // namespace scheduletest
