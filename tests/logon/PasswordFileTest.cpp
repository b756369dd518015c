// The password file: its stored lines, what a missing, short, damaged, unreadable or held file gives, and the
// atomic rewrite, shared with the group in the group-shared data folder and owner-only elsewhere.
#include "LogonTestSupport.h"

#include "Stellwarden/app/PasswordFile.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "TOLVEX/StoredText.h"
#include "platform/clock.h"
#include "platform/shared_file.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using namespace logontest;

int ModeOf(const std::string& path) {
    struct stat st {};
    // The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
    // gives -1, which equals no mode.
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

class PasswordFileTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDataFolder(); }
    // Cleans up afterwards as well, because some tests leave the file read-only and the folder is
    // shared by the whole process.
    void TearDown() override { ResetDataFolder(); }
};

TEST_F(PasswordFileTest, WritesThreeStoredLinesForTheGroupAndReadsThemBack) {
    // Covers an empty password and one with a two-byte UTF-8 letter; the space after \xA9 ends the
    // hex escape.
    const Passwords passwords{"Adm1n", "", "caf\xC3\xA9 au lait"};
    ASSERT_TRUE(WritePasswordFile(PasswordFilePath(theApp), passwords));
    EXPECT_EQ(PasswordFilePath(theApp), PasswordFile());

    // Built with the encoder itself, so this comparison checks the order of the lines and their CR
    // LF ends, not the encoding.
    std::string expected;
    for (const std::string& password : passwords) {
        std::string stored;
        EncodeStoredText(password.c_str(), &stored);
        expected += stored + "\r\n";
    }
    EXPECT_EQ(ReadFile(PasswordFile()), expected);
    EXPECT_EQ(ReadFile(PasswordFile()).find("Adm1n"), std::string::npos);
    EXPECT_EQ(ModeOf(PasswordFile()), 0660) << "every operator of the group logs on with it";

    // Filled beforehand so that the empty second password is seen to be read and not merely left
    // over.
    Passwords read{"x", "y", "z"};
    EXPECT_EQ(ReadPasswordFile(PasswordFile(), read), PasswordFileState::Read);
    EXPECT_EQ(read, passwords);
}

TEST_F(PasswordFileTest, MissingShortAndDamagedLines) {
    std::string admin;
    EncodeStoredText("secret", &admin);
    struct Case {
        const char* name;
        std::optional<std::string> content; // nothing: no file
        PasswordFileState state;
        Passwords expected; // read over {"x", "y", "z"}
    };
    // The prefilled letters show which entries were touched: a short file replaces only the
    // entries it has lines for, while one bad line leaves all three alone, even when the line
    // before it decodes. The UTF-16 bytes are given with their length, since a plain literal would
    // end at the first NUL.
    const Case cases[] = {
        {"no file", std::nullopt, PasswordFileState::Missing, {"x", "y", "z"}},
        {"empty file", "", PasswordFileState::Read, {"x", "y", "z"}},
        {"one line, LF only", admin + "\n", PasswordFileState::Read, {"secret", "y", "z"}},
        {"last line without a break", admin + "\r\n\r\n" + admin, PasswordFileState::Read, {"secret", "", "secret"}},
        // A line that does not decode never opens a level to anybody: nothing is taken from the file.
        {"odd length", admin + "\r\nabc\r\n\r\n", PasswordFileState::Unreadable, {"x", "y", "z"}},
        {"letter out of range", "\r\naz\r\n" + admin + "\r\n", PasswordFileState::Unreadable, {"x", "y", "z"}},
        {"UTF-16",
         std::string("\xFF\xFE", 2) + std::string("a\0b\0", 4),
         PasswordFileState::Unreadable,
         {"x", "y", "z"}},
        {"byte-order mark",
         "\xEF\xBB\xBF" + admin + "\r\n\r\n" + admin + "\r\n",
         PasswordFileState::Read,
         {"secret", "", "secret"}},
        {"CR-only line ends", admin + "\r\r" + admin + "\r", PasswordFileState::Read, {"secret", "", "secret"}},
        {"a fourth line is not read", "\r\n\r\n\r\n" + admin + "\r\n", PasswordFileState::Read, {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's content, so that the case without content really has no
        // file.
        ResetDataFolder();
        if (c.content)
            WriteFile(PasswordFile(), *c.content);
        Passwords read{"x", "y", "z"};
        EXPECT_EQ(ReadPasswordFile(PasswordFile(), read), c.state);
        EXPECT_EQ(read, c.expected);
    }
}

TEST_F(PasswordFileTest, AFileThatCannotBeReadIsToldApartFromAMissingOne) {
    // A folder in the file's place cannot be read as a file.
    std::filesystem::create_directory(PasswordFile());
    Passwords read;
    EXPECT_EQ(ReadPasswordFile(PasswordFile(), read), PasswordFileState::Unreadable);
    // Takes the folder away again, so that a file can be written under the same path.
    ResetDataFolder();

    // A file another program keeps open is waited for, then given up.
    WritePasswords("a", "b", "c");
    platform::FakeClock clock;
    // Installed before the read so that the wait is measured on the fake clock. Declared after
    // that clock, it is destroyed first and never outlives it.
    platform::ScopedClock useClock(clock);
    platform::SharedFile holder;
    ASSERT_TRUE(holder.Open(PasswordFile(), platform::FileAccess::Read, platform::FileCreation::OpenExisting,
                            platform::FileShare::Exclusive));
    const std::uint64_t before = platform::GetTickCount();
    EXPECT_EQ(ReadPasswordFile(PasswordFile(), read), PasswordFileState::Unreadable);
    // Ticks are milliseconds, so the reader must keep trying for at least ten seconds before it
    // gives up.
    EXPECT_GE(platform::GetTickCount() - before, 10000u);
    // Once the holder lets go, the same call succeeds, which shows that the open handle and not
    // the content caused the failure.
    holder.Close();
    EXPECT_EQ(ReadPasswordFile(PasswordFile(), read), PasswordFileState::Read);
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(read, (Passwords{"a", "b", "c"}));
}

TEST_F(PasswordFileTest, AFailedWriteKeepsTheOldFile) {
    WritePasswords("old", "", "");
    const std::string before = ReadFile(PasswordFile());
    ASSERT_EQ(::chmod(PasswordFile().c_str(), 0400), 0); // read-only: refused even to root, as on Windows
    EXPECT_FALSE(WritePasswordFile(PasswordFile(), Passwords{"new", "new", "new"}));
    EXPECT_EQ(ReadFile(PasswordFile()), before);
    // The one entry is the password file. The count holds because SetUp has removed HLVCtrl.ini.
    EXPECT_EQ(platform::test::CountEntries(DataFolder()), 1) << "no temporary file left behind";
}

TEST_F(PasswordFileTest, AnOldFileReadableByOthersBecomesTheGroupsOnly) {
    WritePasswords("old", "", "");
    // 0664 lets others read. The rewrite must not take this mode over from the old file but set
    // 0660.
    ASSERT_EQ(::chmod(PasswordFile().c_str(), 0664), 0);
    ASSERT_TRUE(WritePasswordFile(PasswordFile(), Passwords{"new", "", ""}));
    EXPECT_EQ(ModeOf(PasswordFile()), 0660);
    EXPECT_EQ(ReadPasswordLines(), (std::vector<std::string>{"new", "", ""}));
}

TEST_F(PasswordFileTest, OutsideAGroupSharedFolderANewFileIsTheOwnersOnly) {
    stelltest::TempFolder plain;
    ASSERT_TRUE(WritePasswordFile(plain.File(kPasswordFileName), Passwords{"a", "", ""}));
    // The mode follows the folder: the same function gives a file 0660 in the data folder and 0600
    // here.
    EXPECT_EQ(ModeOf(plain.File(kPasswordFileName)), 0600);
}

} // namespace
