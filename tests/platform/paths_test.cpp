/*
 * Checks path joining and cutting, the standard folders, folder creation, lock-style object names
 * and file modes, mostly on real files in temporary folders. The folder lookups depend on
 * environment variables, so each test sets those it needs for one scope. The mode tests also
 * depend on the umask, which belongs to the whole process, so they put it back before they check
 * results. Folder creation and SetReadOnly are judged by the mode bits left on disk as well as by
 * their return values.
 */
#include "platform/paths.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using test::ScopedEnv;
using test::TempDir;

// The mask 07777 keeps the setgid and sticky bits beside the permissions, so 02770 and 0770
// compare as different. A path that can't be read gives 0, which matches none of the modes
// expected here. As stat follows links, a link reports the mode of its target.
mode_t ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST(PathsTest, PathAppendPutsOneSeparatorBetween) {
    struct Case {
        const char* base;
        const char* more;
        const char* expected;
    } cases[] = {
        {"/data", "Panels.csv", "/data/Panels.csv"},
        {"/data/", "Panels.csv", "/data/Panels.csv"},
        {"/data", "/CalibrationData", "/data/CalibrationData"},
        {"/data//", "//x", "/data/x"},
        {"", "x", "x"},
        {"/data", "", "/data"},
        {"/", "x", "/x"},
        {"a", "b/c", "a/b/c"},
    };
    // Separators on both sides of the joint shrink to one, so "/data//" and "//x" give "/data/x".
    // An empty side adds no separator, which keeps "x" relative.
    for (const Case& c : cases) {
        EXPECT_EQ(PathAppend(c.base, c.more), c.expected) << c.base << " + " << c.more;
    }
}

TEST(PathsTest, RemoveFileNameCutsBeforeTheLastSeparator) {
    struct Case {
        const char* path;
        bool result;
        const char* expected;
    } cases[] = {
        {"/opt/app/Ferrowin", true, "/opt/app"},
        {"/Ferrowin", true, "/"},
        {"Ferrowin", true, ""},
        {"a/b/", true, "a/b"},
        {"", false, ""},
        {"/", false, "/"},
    };
    // RemoveFileName edits its argument, so each case works on a copy. False means there was
    // nothing to cut, and the text is unchanged. A trailing separator counts as an empty name:
    // "a/b/" becomes "a/b". Directly below the root the separator stays, as "" would mean a
    // relative path.
    for (const Case& c : cases) {
        std::string path = c.path;
        EXPECT_EQ(RemoveFileName(path), c.result) << c.path;
        EXPECT_EQ(path, c.expected) << c.path;
    }
}

TEST(PathsTest, NativeSeparatorsTurnsBackslashes) {
    EXPECT_EQ(NativeSeparators("Vantrel\\Zelvarin\\Log"), "Vantrel/Zelvarin/Log");
    EXPECT_EQ(PathAppend("/data", NativeSeparators("\\CalibrationData")), "/data/CalibrationData");
}

TEST(PathsTest, ProgramFolderHoldsTheRunningProgram) {
    const std::string folder = GetProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
    EXPECT_NE(folder.back(), '/');
    // Holds only while the test binary is named platform_tests; renaming the build target breaks
    // this line.
    EXPECT_EQ(GetProgramPath(), folder + "/platform_tests");
    EXPECT_TRUE(test::Exists(test::HelperPath()));
}

TEST(PathsTest, CommonAppDataFolderFollowsXdgThenHome) {
    TempDir dir;
    {
        // The trailing slash checks that the result comes back without one, ready for joining.
        ScopedEnv xdg("XDG_DATA_HOME", dir.File("xdg/"));
        EXPECT_EQ(GetCommonAppDataFolder(), dir.File("xdg"));
        EXPECT_TRUE(test::Exists(dir.File("xdg"))) << "created when missing";
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
        ScopedEnv home("HOME", dir.Path());
        // The call without creation has to come first, because the next one makes the folder and
        // would hide a wrong creation here.
        EXPECT_EQ(GetCommonAppDataFolder(false), dir.File(".local/share"));
        EXPECT_FALSE(test::Exists(dir.File(".local"))) << "not created without create";
        EXPECT_EQ(GetCommonAppDataFolder(), dir.File(".local/share"));
        EXPECT_TRUE(test::Exists(dir.File(".local/share")));
    }
    {
        // A relative XDG_DATA_HOME is ignored, and without HOME there is nothing to fall back on,
        // so the result is empty.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/not/allowed");
        ScopedEnv home("HOME", std::nullopt);
        EXPECT_EQ(GetCommonAppDataFolder(), "");
    }
}

TEST(PathsTest, TempFolderFollowsTmpdir) {
    {
        // The folder is returned as text with its trailing slash cut; it need not exist.
        ScopedEnv tmp("TMPDIR", "/var/tmp/x/");
        EXPECT_EQ(GetTempFolder(), "/var/tmp/x");
    }
    ScopedEnv tmp("TMPDIR", std::nullopt);
    EXPECT_EQ(GetTempFolder(), "/tmp");
}

TEST(PathsTest, CreateDirectoryTreeMakesEveryLevel) {
    TempDir dir;
    const std::string deep = dir.File("a/b/c");
    EXPECT_TRUE(CreateDirectoryTree(deep));
    EXPECT_TRUE(test::Exists(deep));
    EXPECT_TRUE(CreateDirectoryTree(deep)) << "an existing folder is success";

    // New folders get the given mode exactly (setgid included); an existing one keeps its own.
    ASSERT_EQ(::chmod(dir.File("a").c_str(), 0750), 0);
    EXPECT_TRUE(CreateDirectoryTree(dir.File("a/shared/data"), 02770));
    EXPECT_EQ(ModeOf(dir.File("a/shared")), 02770u);
    EXPECT_EQ(ModeOf(dir.File("a/shared/data")), 02770u);
    EXPECT_EQ(ModeOf(dir.File("a")), 0750u);

    // A plain file can be neither the last level nor one in the middle, unlike an existing folder,
    // which counts as success. An empty path fails too.
    test::WriteFile(dir.File("file"), "x");
    EXPECT_FALSE(CreateDirectoryTree(dir.File("file")));
    EXPECT_FALSE(CreateDirectoryTree(dir.File("file/sub")));
    EXPECT_FALSE(CreateDirectoryTree(""));
}

TEST(PathsTest, MakeGlobalObjectNameChecksTheSize) {
    EXPECT_EQ(MakeGlobalObjectName("Ferrowin"), "Global\\Ferrowin");
    char out[260];
    ASSERT_TRUE(MakeGlobalObjectName(260, "Ferrowin", out));
    EXPECT_STREQ(out, "Global\\Ferrowin");

    // The size counts the terminating zero: 15 characters plus 1 make 16, so 16 is enough and 15
    // is refused.
    const std::size_t needed = std::strlen("Global\\Ferrowin") + 1;
    char exact[32];
    EXPECT_TRUE(MakeGlobalObjectName(static_cast<int>(needed), "Ferrowin", exact));
    // The marker text shows that a refused call leaves the buffer as it was, without a cut name in
    // it.
    std::strcpy(out, "untouched");
    EXPECT_FALSE(MakeGlobalObjectName(static_cast<int>(needed - 1), "Ferrowin", out));
    EXPECT_STREQ(out, "untouched");
}

TEST(PathsTest, ReadOnlyMeansNoWriteBits) {
    TempDir dir;
    const std::string file = dir.File("Preset.ini");
    test::WriteFile(file, "x");
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    EXPECT_FALSE(IsReadOnly(file));
    ASSERT_TRUE(SetReadOnly(file, true));
    EXPECT_TRUE(IsReadOnly(file));
    EXPECT_EQ(ModeOf(file), 0444u);
    // With umask 002, clearing read-only gives 0444 plus 0220, which is 0664. A fixed mask keeps
    // that result the same for every user. The answer is stored first because a failing ASSERT
    // leaves the test at once, and the changed mask would then reach later tests.
    const mode_t oldMask = ::umask(002);
    const bool cleared = SetReadOnly(file, false);
    ::umask(oldMask);
    ASSERT_TRUE(cleared);
    EXPECT_FALSE(IsReadOnly(file));
    EXPECT_EQ(ModeOf(file), 0664u) << "owner and group write again, others not";
    EXPECT_FALSE(SetReadOnly(dir.File("missing"), true));
    EXPECT_FALSE(IsReadOnly(dir.File("missing")));

    // A link at the name, or at a folder of the path in a folder the group may write, is never followed: the file
    // it leads to keeps its mode.
    const std::string shared = dir.File("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 02770), 0);
    // The umask cuts the mode given to mkdir, and Linux ignores the setgid bit there, so chmod
    // sets the exact mode.
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    ASSERT_EQ(::symlink(file.c_str(), (shared + "/Preset.ini").c_str()), 0);
    ASSERT_EQ(::symlink(dir.Path().c_str(), (shared + "/folder").c_str()), 0);
    // Both names lead to the same Preset.ini: the first is itself a link, the second passes
    // through a linked folder.
    for (const std::string& link : {shared + "/Preset.ini", shared + "/folder/Preset.ini"}) {
        // Cleared so that ELOOP can only come from this call and not from the round before.
        errno = 0;
        EXPECT_FALSE(SetReadOnly(link, true)) << link;
        EXPECT_EQ(errno, ELOOP) << link;
        EXPECT_EQ(ModeOf(file), 0664u) << link;
    }
}

TEST(PathsTest, WhatIsMadeInAGroupSharedFolderIsSharedWithTheGroup) {
    TempDir dir;
    const std::string shared = dir.File("shared");
    const std::string plain = dir.File("plain");
    ASSERT_EQ(::mkdir(shared.c_str(), 0770), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 02770), 0);
    ASSERT_EQ(::mkdir(plain.c_str(), 0755), 0);
    // In the setgid folder that the group may write, new files get 0660 and new folders 02770. For
    // a plain or missing folder there is no value, which leaves the mode to the usual umask rule.
    EXPECT_EQ(NewFileModeIn(shared), std::optional<mode_t>(0660));
    EXPECT_EQ(NewFolderModeIn(shared), std::optional<mode_t>(02770));
    EXPECT_EQ(NewFileModeIn(plain), std::nullopt);
    EXPECT_EQ(NewFolderModeIn(plain), std::nullopt);
    EXPECT_EQ(NewFileModeIn(dir.File("missing")), std::nullopt);

    // Every level a folder tree makes takes that rule from the folder it is made in, whatever the umask.
    const mode_t oldMask = ::umask(022);
    // Umask 022 would cut 02770 down to 02750, so the group's write bit survives only if the mode
    // is set apart from the umask. The plain tree shows the opposite: 0777 less 022 is 0755. Two
    // levels are made in each tree to show that the second takes its rule from the first.
    const bool sharedMade = CreateDirectoryTree(shared + "/CalibrationUserData/20240101120000");
    const bool plainMade = CreateDirectoryTree(plain + "/sub/deeper");
    ::umask(oldMask);
    ASSERT_TRUE(sharedMade);
    ASSERT_TRUE(plainMade);
    EXPECT_EQ(ModeOf(shared + "/CalibrationUserData"), 02770u);
    EXPECT_EQ(ModeOf(shared + "/CalibrationUserData/20240101120000"), 02770u);
    EXPECT_EQ(ModeOf(plain + "/sub"), 0755u);
    EXPECT_EQ(ModeOf(plain + "/sub/deeper"), 0755u);
}

} // namespace
} // namespace platform
