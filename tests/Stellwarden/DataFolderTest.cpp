// The data folder from Folder and FolderRelative, its creation, the paths inside it, cutting file names and
// starting programs.
#include "Stellwarden/kit/CStellwardenApp.h"

#include "ShellTestSupport.h"
#include "platform/message_sink.h"

#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace shelltest;

// Checks how the application object turns the Folder and FolderRelative settings into a data
// folder, creates that folder, keeps the result and builds other paths from it. Each test gets its
// own temporary folders and a new application object, then changes settings_ before the first call
// whose result depends on it. The application is built from the two members above it, so they must
// stay declared before it. Tests that only compute a path leave the disk alone, while
// GetDataFolder also creates the folder and remembers it once that succeeds. The last two tests
// need no fixture, because cutting file names and starting programs are static operations.
class DataFolderTest : public ::testing::Test {
protected:
    ShellFolders folders_;
    ST_APP_SETTINGS settings_;
    CStellwardenApp app_{settings_, folders_.program.Path()};
};

struct FolderCase {
    const char* name;
    const char* folder; // "<abs>" stands for a full path of the test's own
    int folderRelative;
    const char* expected; // "<common>", "<program>" and "<abs>" stand for those folders
};

class DataFolderTableTest : public DataFolderTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    // Replaces a mark only at the start of the text, so "<common>/Site/Data" becomes the data
    // home's path followed by "/Site/Data". Text without a mark comes back unchanged, which lets
    // relative folders such as "Data" pass through the same call.
    std::string Expand(std::string text) const {
        const std::pair<const char*, std::string> places[] = {{"<common>", folders_.dataHome.Path()},
                                                              {"<program>", folders_.program.Path()},
                                                              {"<abs>", folders_.dataHome.Path() + "/full/path"}};
        for (const auto& [mark, value] : places) {
            if (text.rfind(mark, 0) == 0) {
                text = value + text.substr(std::string(mark).size());
            }
        }
        return text;
    }
};

TEST_P(DataFolderTableTest, ComputesTheFolder) {
    settings_.Folder = Expand(GetParam().folder);
    settings_.FolderRelative = GetParam().folderRelative;
    // The old content shows that the result replaces the string instead of being added to it.
    std::string path = "old";
    ASSERT_TRUE(app_.ComputeDataFolder(path));
    EXPECT_EQ(path, Expand(GetParam().expected));
}

// An empty Folder gives the default below the common folder whatever FolderRelative says, and a
// full path also ignores it, hence the odd values 7 and -1. Only a relative Folder depends on the
// number: 1 puts it below the common folder, 2 below the program's.
INSTANTIATE_TEST_SUITE_P(
    Folders, DataFolderTableTest,
    ::testing::Values(FolderCase{"EmptyFolder", "", 1, "<common>/Vantrel/(Zellan) Quennet"},
                      FolderCase{"EmptyFolderAnyRelative", "", 2, "<common>/Vantrel/(Zellan) Quennet"},
                      FolderCase{"EmptyFolderRelativeZero", "", 0, "<common>/Vantrel/(Zellan) Quennet"},
                      FolderCase{"BelowCommonFolder", "Site/Data", 1, "<common>/Site/Data"},
                      FolderCase{"BelowProgramFolder", "Data", 2, "<program>/Data"},
                      FolderCase{"FullPathRelativeZero", "<abs>", 0, "<abs>"},
                      FolderCase{"FullPathOtherRelative", "<abs>", 7, "<abs>"},
                      FolderCase{"TrailingSeparatorDropped", "<abs>/", -1, "<abs>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataFolderTest, WithoutTheCommonFolderOnlyTheProgramAndFullPathFormsWork) {
    // The common application-data folder cannot be made below a file.
    WriteFile(folders_.dataHome.File("file"), "x");
    ScopedEnv broken("XDG_DATA_HOME", folders_.dataHome.File("file") + "/share");

    const struct {
        const char* folder;
        int folderRelative;
        bool ok;
    } cases[] = {{"", 1, false}, {"", 0, false}, {"Data", 1, false}, {"Data", 2, true}, {"/srv/data", 0, true}};
    // Only the forms that need the common folder fail. Relative value 2 and the full path still
    // succeed, the latter without this test creating /srv/data, since computing a path does not
    // make the folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + std::to_string(c.folderRelative));
        settings_.Folder = c.folder;
        settings_.FolderRelative = c.folderRelative;
        std::string path = "old";
        EXPECT_EQ(app_.ComputeDataFolder(path), c.ok);
        // A failed computation must also clear the string, so that "old" cannot be taken for a
        // folder.
        EXPECT_EQ(path.empty(), !c.ok);
    }

    // The data folder is then empty, so the files are looked for in the current folder; a later call tries
    // again.
    settings_.Folder.clear();
    EXPECT_STREQ(app_.GetDataFolder(), "");
    // With an empty data folder no separator is put in front, because "/Panels.csv" would name a
    // file in the root folder.
    EXPECT_STREQ(app_.GetPanelsPath(), "Panels.csv");
    EXPECT_STREQ(app_.GetCalibrationLogFolder(), "CalibrationLog");
    ScopedEnv repaired("XDG_DATA_HOME", folders_.dataHome.Path());
    EXPECT_EQ(app_.GetDataFolder(), folders_.DefaultDataFolder());
}

TEST_F(DataFolderTest, CreatingMakesTheParentsAndASharedFolder) {
    settings_.Folder = "Org/Site/Data";
    std::string path;
    // With false the call succeeds and fills in the path, but creates nothing.
    ASSERT_TRUE(app_.CreateDataFolder(path, false));
    EXPECT_FALSE(IsFolder(path));

    ASSERT_TRUE(app_.CreateDataFolder(path, true));
    EXPECT_EQ(path, folders_.dataHome.Path() + "/Org/Site/Data");
    // Octal 02770 gives owner and group full access and sets the set-group-ID bit, so on Linux new
    // entries inherit the folder's group.
    EXPECT_EQ(ModeOf(path), 02770);
    // The parents get the ordinary mode.
    EXPECT_EQ(ModeOf(folders_.dataHome.Path() + "/Org/Site") & 02000, 0);
}

TEST_F(DataFolderTest, AnExistingFolderKeepsItsMode) {
    const std::string existing = folders_.dataHome.Path() + "/Kept";
    // Mode 0750 differs from the 02770 of a newly made folder, so any change of mode would show.
    ASSERT_TRUE(platform::CreateDirectoryTree(existing, 0750));
    settings_.Folder = "Kept";
    EXPECT_EQ(app_.GetDataFolder(), existing);
    EXPECT_EQ(ModeOf(existing), 0750);
}

// A data folder that cannot be created is not kept as if it existed: the user is told which folder once,
// and the next call tries again and keeps the folder as soon as it can be made.
TEST_F(DataFolderTest, AFolderThatCannotBeCreatedIsNamedAndTriedAgain) {
    // Must exist before the first failing call, so that it records the message. Three failing
    // calls follow and only one request may be recorded.
    platform::MessageRecorder boxes;
    const std::string blocker = folders_.dataHome.Path() + "/Blocked";
    WriteFile(blocker, "a file where a folder belongs");
    settings_.Folder = "Blocked/Data";
    EXPECT_STREQ(app_.GetDataFolder(), "");
    EXPECT_STREQ(app_.GetDataFolder(), "") << "still not there";
    std::string path;
    EXPECT_FALSE(app_.CreateDataFolder(path, true));
    const auto requests = boxes.Requests();
    ASSERT_EQ(requests.size(), 1u) << "told once, not at every call";
    EXPECT_NE(requests[0].text.find("The data folder cannot be created."), std::string::npos);
    EXPECT_NE(requests[0].text.find(blocker + "/Data"), std::string::npos) << requests[0].text;
    EXPECT_EQ(requests[0].icon, platform::MessageIcon::Error);

    ::unlink(blocker.c_str());
    EXPECT_EQ(std::string(app_.GetDataFolder()), blocker + "/Data");
    EXPECT_TRUE(IsFolder(blocker + "/Data"));
}

TEST_F(DataFolderTest, TheFolderIsComputedOnceAndKept) {
    const char* first = app_.GetDataFolder();
    EXPECT_EQ(std::string(first), folders_.DefaultDataFolder());
    settings_.Folder = "Other";
    // Both sides are const char pointers, so this compares addresses: the later call must return
    // the very same buffer, not just equal text.
    EXPECT_EQ(app_.GetDataFolder(), first);
    EXPECT_FALSE(IsFolder(folders_.dataHome.Path() + "/Other"));
}

TEST_F(DataFolderTest, ThreadsAskingAtOnceGetOneFolder) {
    std::vector<std::string> seen(4);
    std::vector<std::thread> threads;
    for (auto& text : seen) {
        // The vector already has its full size, so the references stay valid and each thread
        // writes only its own element. The texts are read after all joins.
        threads.emplace_back([&] { text = app_.GetDataFolder(); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (const auto& text : seen) {
        EXPECT_EQ(text, folders_.DefaultDataFolder());
    }
}

TEST_F(DataFolderTest, PathsInsideTheDataFolder) {
    const std::string data = folders_.DefaultDataFolder();
    EXPECT_EQ(app_.GetPanelsPath(), data + "/Panels.csv");
    EXPECT_EQ(app_.GetGroupsPath(), data + "/Groups.csv");
    EXPECT_EQ(app_.GetPanelsBackupPath(), data + "/Panels.tmp");
    EXPECT_EQ(app_.GetGroupsBackupPath(), data + "/Groups.tmp");
    EXPECT_EQ(app_.GetCalibrationDataFolder(), data + "/CalibrationData");
    EXPECT_EQ(app_.GetCalibrationUserDataFolder(), data + "/CalibrationUserData");
    EXPECT_EQ(app_.GetCalibrationUserTargetFolder(), data + "/CalibrationUserTarget");
    EXPECT_EQ(app_.GetCalibrationLogFolder(), data + "/CalibrationLog");
    // Not created here.
    EXPECT_EQ(platform::test::CountEntries(data), 0);
    // Each operation keeps its own text.
    const char* panels = app_.GetPanelsPath();
    const char* groups = app_.GetGroupsPath();
    // If the operations shared one buffer, the second call would overwrite the first text and both
    // pointers would show the same path.
    EXPECT_STRNE(panels, groups);
}

TEST(RemoveFileNameTest, CutsBeforeTheLastSeparator) {
    const struct {
        const char* path;
        bool ok;
        const char* after;
    } cases[] = {{"/opt/app/Ferrowin", true, "/opt/app"},
                 {"/Ferrowin", true, "/"},
                 {"Ferrowin", true, ""},
                 {"a/b", true, "a"},
                 {"/", false, "/"},
                 {"", false, ""}};
    for (const auto& c : cases) {
        // The path is cut in place, so each case needs its own string. A name directly below the
        // root keeps "/", a bare name leaves an empty string and still succeeds, and a path
        // without a file name fails unchanged.
        std::string path = c.path;
        EXPECT_EQ(CStellwardenApp::RemoveFileName(path), c.ok) << c.path;
        EXPECT_EQ(path, c.after) << c.path;
    }
}

TEST(RunProgramTest, WaitsAndChecksTheExitCodeOnlyWhenAsked) {
    const struct {
        const char* commandLine;
        bool wait;
        bool checkExitCode;
        bool result;
    } cases[] = {
        {"/bin/sh -c \"exit 0\"", true, true, true},       {"/bin/sh -c \"exit 3\"", true, true, false},
        {"/bin/sh -c \"exit 3\"", true, false, true},      {"/bin/sh -c \"exit 3\"", false, true, true},
        {"/nonexistent/program.exe", false, false, false},
    };
    // Exit code 3 counts as failure only when both flags are set; without waiting, the check has
    // no effect. A program that cannot be started fails even with both flags off.
    for (const auto& c : cases) {
        EXPECT_EQ(CStellwardenApp::RunProgram(c.commandLine, c.wait, c.checkExitCode), c.result)
            << c.commandLine << " wait " << c.wait << " check " << c.checkExitCode;
    }
}

} // namespace
