// Symbolic links at the folders of the program's own files: followed only where nobody but the folder's owner
// could have put them, refused (and nothing made where they lead) where the group or others may write, as in
// the group-shared data folder; and a file the operator picked saved through the links at its name.
#include "platform/own_folder.h"
#include "platform/paths.h"
#include "platform/shared_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// What a program does with a file or folder below the link; its errno (0 on success).
struct LinkUse {
    const char* what;
    std::function<int(const std::string& belowLink)> use;
};

const LinkUse kLinkUses[] = {
    {"read a file",
     [](const std::string& below) {
         std::string content;
         int error = 0;
         ReadSharedFile(below + "/ScheduleList.scl", content, FileShare::DenyWrite, kNoSharingRetry, &error);
         return error;
     }},
    {"create a file",
     [](const std::string& below) {
         SharedFile file;
         file.Open(below + "/new.log", FileAccess::Write, FileCreation::OpenAlways, FileShare::Exclusive);
         return file.Error();
     }},
    {"save a file",
     [](const std::string& below) {
         int error = 0;
         WriteFileAtomic(below + "/ScheduleList.scl", "1\r\n1,Lobby\r\n", {}, std::nullopt, &error);
         return error;
     }},
    {"make a folder",
     [](const std::string& below) {
         errno = 0;
         return CreateDirectoryTree(below + "/C1/logs") ? 0 : errno;
     }},
};

struct FolderCase {
    const char* what;
    mode_t folderMode;              // of the folder that holds the link
    std::optional<uid_t> linkOwner; // another owner of the link (needs root)
    bool followed;
};

TEST(OwnFolderTest, ALinkAtAFolderIsFollowedOnlyWhereNobodyElseCouldHavePutIt) {
    const FolderCase cases[] = {
        {"the owner's own folder", 0755, std::nullopt, true},
        {"a folder the group may write", 0770, std::nullopt, false},
        {"a group-shared folder", 02770, std::nullopt, false},
        {"a folder everybody may write", 0777, std::nullopt, false},
        {"a sticky folder, the link ours", 01777, std::nullopt, true},
        {"a sticky folder, the link a stranger's", 01777, 4321, false},
    };
    TempDir locks;
    test::ScopedEnv lockFolder("STELL_LOCK_DIR", locks.Path());
    for (const FolderCase& c : cases) {
        for (const LinkUse& use : kLinkUses) {
            SCOPED_TRACE(std::string(c.what) + ": " + use.what);
            if (c.linkOwner && ::geteuid() != 0) {
                GTEST_SKIP() << "a link of another owner needs root";
            }
            TempDir dir;
            const std::string elsewhere = dir.File("elsewhere");
            fs::create_directories(elsewhere);
            WriteFile(elsewhere + "/ScheduleList.scl", "7\r\n7,Elsewhere\r\n");
            // The link stands one level below the folder of the mode, as Schedule/ does below the data folder's
            // own subfolders.
            const std::string data = dir.File("data");
            fs::create_directories(data + "/Calibration");
            ASSERT_EQ(::chmod(data.c_str(), c.folderMode), 0);
            ASSERT_EQ(::chmod((data + "/Calibration").c_str(), c.folderMode), 0);
            const std::string link = data + "/Calibration/Schedule";
            ASSERT_EQ(::symlink(elsewhere.c_str(), link.c_str()), 0);
            if (c.linkOwner) {
                ASSERT_EQ(::lchown(link.c_str(), *c.linkOwner, *c.linkOwner), 0);
            }

            const int error = use.use(link);
            if (c.followed) {
                EXPECT_EQ(error, 0);
                continue;
            }
            EXPECT_EQ(error, ELOOP);
            EXPECT_EQ(test::CountEntries(elsewhere), 1) << "nothing made where the link leads";
            EXPECT_EQ(ReadFile(elsewhere + "/ScheduleList.scl"), "7\r\n7,Elsewhere\r\n");
            EXPECT_TRUE(fs::is_symlink(link));
        }
    }
}

TEST(OwnFolderTest, MissingLevelsAreMadeWithTheirModeAndALevelThatIsNoFolderFails) {
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 02770), 0);
    OwnFolder folder;
    ASSERT_TRUE(folder.Open(dir.File("CalibrationData/QVR-3917"), true, 02770));
    EXPECT_TRUE(folder.IsGroupShared());
    EXPECT_EQ(folder.ResolvedPath(), fs::canonical(dir.File("CalibrationData/QVR-3917")).string());
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("CalibrationData").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 02770u);

    WriteFile(dir.File("file"), "x");
    EXPECT_FALSE(folder.Open(dir.File("file/sub"), true));
    EXPECT_EQ(folder.Error(), ENOTDIR);
    EXPECT_FALSE(folder.Open(dir.File("missing/sub")));
    EXPECT_EQ(folder.Error(), ENOENT);
    EXPECT_FALSE(fs::exists(dir.File("missing")));
}

// A file the operator picked in a file dialog is saved where the links at its name lead, in place of the file
// there (with its mode), and the links stay; even in a group-shared folder, where the program's own files
// never follow one.
TEST(OwnFolderTest, APickedFileIsSavedThroughTheLinksAtItsName) {
    TempDir dir;
    test::ScopedEnv locks("STELL_LOCK_DIR", dir.File("locks"));
    ASSERT_EQ(::chmod(dir.Path().c_str(), 02770), 0);
    fs::create_directories(dir.File("usb/settings"));
    ASSERT_EQ(::chmod(dir.File("usb").c_str(), 0755), 0);
    ASSERT_EQ(::chmod(dir.File("usb/settings").c_str(), 0755), 0); // an operator's own folder
    const std::string target = dir.File("usb/settings/lobby.csf");
    WriteFile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    fs::create_symlink("usb/settings/lobby.csf", dir.File("relative.csf"));
    fs::create_symlink(dir.File("relative.csf"), dir.File("chain.csf"));
    fs::create_symlink(dir.File("usb/settings/new.csf"), dir.File("nowhere.csf"));
    fs::create_directory_symlink(dir.File("usb/settings"), dir.File("shortcut"));

    const std::pair<const char*, std::string> picks[] = {
        {"relative.csf", target},
        {"chain.csf", target},
        {"nowhere.csf", dir.File("usb/settings/new.csf")},
        {"shortcut/lobby.csf", target},
    };
    for (const auto& [name, leadsTo] : picks) {
        SCOPED_TRACE(name);
        int error = 0;
        EXPECT_FALSE(WriteFileAtomic(dir.File(name), "own", {}, std::nullopt, &error)) << "never as a data file";
        EXPECT_EQ(error, ELOOP);
        ASSERT_TRUE(WriteFileAtomic(dir.File(name), std::string("picked ") + name, {}, 0600, &error, FileLinks::Follow))
            << error;
        EXPECT_TRUE(fs::is_symlink(dir.File(name)) || fs::is_symlink(dir.File("shortcut")));
        EXPECT_EQ(ReadFile(leadsTo), std::string("picked ") + name);
    }
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the file keeps its mode";
    EXPECT_EQ(test::CountEntries(dir.File("usb/settings")), 2) << "no temporary file left";
}

} // namespace
} // namespace platform
