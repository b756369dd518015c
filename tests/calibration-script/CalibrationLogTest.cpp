// The calibration log: the dated file per model (its name made safe), the line form and length, the console, and
// a file that cannot be opened.
#include "Stellwarden/calibration/engine/CalibrationLog.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/clock.h"
#include "tests/support/TempFolder.h"
#include "ui/testing/ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Writes lines through a CalibrationLog and compares the returned code and the exact text in the
// file, the message box or the console. The fixture publishes a program object whose data folder
// is a temporary one and fixes the local time, so the file name and the stamp before each line can
// be spelled out in full. ReadFile loads the file in binary, which keeps the line ends in the
// comparison.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class CalibrationLogTest : public ::testing::Test {
protected:
    CalibrationLogTest() {
        settings_.Folder = folder_ / "data";
        settings_.FolderRelative = 0;
        app_ = std::make_unique<CStellwardenApp>(settings_, folder_ / "program");
        SetPanelTreeApp(app_.get());
    }
    // Withdraws the pointer while app_ still exists: a destructor's body runs before its members
    // are destroyed.
    ~CalibrationLogTest() override { SetPanelTreeApp(nullptr); }

    stelltest::TempFolder folder_{"calibration-log"};
    ST_APP_SETTINGS settings_;
    std::unique_ptr<CStellwardenApp> app_;
    // Must stand before useClock_, which is built from it. The fixed time gives 2026_03_02 in the
    // file name and 03/02:09:05:07 in front of a line.
    platform::FakeClock clock_{platform::LocalTime{2026, 3, 2, 9, 5, 7, 0, 1}};
    platform::ScopedClock useClock_{clock_};
    ui::ScriptedPrompts prompts_;
};

TEST_F(CalibrationLogTest, FileLinesGoToTheModelsDatedFile) {
    CalibrationLog log;
    log.SetMode(CalibrationLog::kFile);
    // Each slash and each dot becomes one underscore, so the four characters between QVR and 7709
    // turn into four underscores and the name cannot lead to another folder.
    log.SetModelName("QVR/../7709");
    EXPECT_EQ(log.Write("[specset:0],x:0.3127"), 0);
    // The format signs inside the argument must come out as plain text, not be formatted a second
    // time.
    EXPECT_EQ(log.Printf("step %d of %s", 3, "%s%n"), 0);
    // Too long for one line: the file keeps 398 of the 500 characters, and Write still returns 0.
    EXPECT_EQ(log.Write(std::string(500, 'm')), 0);

    const std::string folder = folder_ / "data/CalibrationLog";
    const std::string path = folder + "/QVR____7709_log_2026_03_02.csv";
    EXPECT_EQ(log.FilePath(), path);
    EXPECT_EQ(ReadFile(path), "03/02:09:05:07,[specset:0],x:0.3127\n"
                              "03/02:09:05:07,step 3 of %s%n\n"
                              "03/02:09:05:07," +
                                  std::string(398, 'm') + "\n");
    EXPECT_EQ(std::filesystem::directory_iterator(folder)->path().string(), path) << "no other file";
}

TEST_F(CalibrationLogTest, NoLogWritesNothing) {
    // Mode 7 must act like kOff: the call reports success, and not even the log folder is created.
    for (int mode : {CalibrationLog::kOff, 7}) {
        CalibrationLog log;
        log.SetMode(mode);
        log.SetModelName("QVR-7709");
        EXPECT_EQ(log.Write("line"), 0);
    }
    EXPECT_FALSE(std::filesystem::exists(folder_ / "data/CalibrationLog"));
}

TEST_F(CalibrationLogTest, AFileThatDoesNotOpenLosesTheLineAndSaysSo) {
    // A plain file under the folder's name makes the path below it impossible to open.
    std::ofstream(folder_ / "blocked") << "a file where the folder should be";
    CalibrationLog log;
    log.SetMode(CalibrationLog::kFile);
    log.SetModelName("QVR-7709");
    log.SetFolder(folder_ / "blocked");
    prompts_.AnswerMessage(ui::IDOK);
    EXPECT_EQ(log.Write("line"), CalibrationLog::kCannotOpen);
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    const ui::PromptCall box = prompts_.Calls()[0];
    EXPECT_EQ(box.message.text,
              "Can not open log file." + (folder_ / "blocked") + "/QVR-7709_log_2026_03_02.csv(CODE=012)");
    EXPECT_EQ(box.Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(box.message.type & ui::MB_TOPMOST);
    EXPECT_EQ(box.message.owner, nullptr);
}

TEST_F(CalibrationLogTest, TheConsoleOpensOnceInTheProgramsLife) {
    CalibrationLog log;
    log.SetMode(CalibrationLog::kConsole);
    testing::internal::CaptureStdout();
    log.Write("first");
    log.Write("second");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Open Console\n03/02:09:05:07,first\n03/02:09:05:07,second\n");
}

} // namespace
