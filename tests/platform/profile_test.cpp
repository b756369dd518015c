#include "platform/profile.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class ProfileTest : public ::testing::Test {
protected:
    std::string Ini(const std::string& content) {
        WriteFile(path_, content);
        return content;
    }
    TempDir dir_;
    std::string path_ = dir_.File("test.ini");
};

TEST_F(ProfileTest, ReadsWithWindowsMatchingRules) {
    Ini("top=no section\r\n"
        "[Common]\r\n"
        "  Timeout  =  15  \r\n"
        "timeout=99\r\n"
        ";Retry=7\r\n"
        "Quoted=\"  a b  \"\r\n"
        "Single='x'\r\n"
        "Mixed=\"x'\r\n"
        "Lone=\"\r\n"
        "Empty=\r\n"
        "NoEquals\r\n"
        "[ lan ]\r\n"
        "Retry=4\r\n"
        "[COMMON]\r\n"
        "Retry=8\r\n"
        "Later=only in the second section\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"common", "TIMEOUT", "15"},     // case-insensitive, blanks trimmed, first key wins
        {"Common", "Retry", "dflt"},     // a comment is no key
        {"Common", "Quoted", "  a b  "}, // a pair of quotes is stripped, the blanks inside stay
        {"Common", "Single", "x"},       // single quotes too
        {"Common", "Mixed", "\"x'"},     // quotes that do not match stay
        {"Common", "Lone", "\""},        // one quote alone stays
        {"Common", "Empty", ""},         // an empty value is a value
        {"Common", "NoEquals", "dflt"},  // a line without '=' is no key
        {"Common", "Later", "dflt"},     // only the first section of a name is read
        {"LAN", "Retry", "4"},           // blanks inside the brackets trimmed
        {"", "top", "dflt"},             // keys before any section belong to none
        {"Missing", "Timeout", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileString(c.section, c.key, "dflt", path_), c.expected) << c.section << "/" << c.key;
    }
}

TEST_F(ProfileTest, ReadsFilesWithBareLineFeeds) {
    Ini("[A]\nx=1\n[B]\ny=2");
    EXPECT_EQ(ReadProfileString("A", "x", "", path_), "1");
    EXPECT_EQ(ReadProfileString("B", "y", "", path_), "2");
}

TEST_F(ProfileTest, MissingFileGivesDefaultWithoutTrailingBlanks) {
    EXPECT_EQ(ReadProfileString("A", "x", "COM1  ", dir_.File("none.ini")), "COM1");
    EXPECT_EQ(ReadProfileInt("A", "x", -9999, dir_.File("none.ini")), -9999);
}

TEST_F(ProfileTest, CutsTextToTheCallersBufferSize) {
    Ini("[A]\nx=abcdef\n");
    struct Case {
        std::size_t size;
        const char* expected;
    } cases[] = {{0, ""}, {1, ""}, {4, "abc"}, {6, "abcde"}, {7, "abcdef"}, {260, "abcdef"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileString("A", "x", "", path_, c.size), c.expected) << c.size;
    }
    // The default is cut the same way.
    EXPECT_EQ(ReadProfileString("A", "missing", "123456", path_, 3), "12");

    char buffer[8];
    std::memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(ReadProfileString("A", "x", "", buffer, 4, path_), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], 'Z') << "nothing written past the given size";
    EXPECT_EQ(ReadProfileString("A", "x", "", buffer, 0, path_), 0u);
}

// INI files as editors leave them: with a byte-order mark, in UTF-16 as Windows writes them, with CR-only
// line ends. Each reads as Windows reads it, and the next write keeps every key.
TEST_F(ProfileTest, DamagedAndForeignFilesReadAndLoseNothingAtTheNextWrite) {
    auto utf16 = [](const std::string& ascii, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char c : ascii) {
            bytes += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
        }
        return bytes;
    };
    const std::string text = "[Config]\r\nAuthority=2\r\nCustomize=7\r\n";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" + text},
        {"UTF-16 little endian", utf16(text, false)},
        {"UTF-16 big endian", utf16(text, true)},
        {"CR-only line ends", "[Config]\rAuthority=2\rCustomize=7\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ini(c.bytes);
        EXPECT_EQ(ReadProfileString("Config", "Authority", "", path_), "2");
        EXPECT_EQ(ReadProfileInt("Config", "Customize", 0, path_), 7);
        ASSERT_TRUE(WriteProfileString("Config", "InputModeAvailable", "1", path_));
        EXPECT_EQ(ReadFile(path_), text + "InputModeAvailable=1\r\n") << "every key kept, one section";
    }
}

TEST_F(ProfileTest, TextsAreCutOnACharacterBoundary) {
    Ini("[A]\nx=a\xC3\xA9\xE2\x82\xAC\n"); // "a", e acute (2 bytes), euro sign (3 bytes)
    struct Case {
        std::size_t size;
        const char* expected;
    } cases[] = {{2, "a"},         {3, "a"},         {4, "a\xC3\xA9"},
                 {5, "a\xC3\xA9"}, {6, "a\xC3\xA9"}, {7, "a\xC3\xA9\xE2\x82\xAC"}};
    for (const Case& c : cases) {
        EXPECT_EQ(ReadProfileString("A", "x", "", path_, c.size), c.expected) << c.size;
    }
}

// A FIFO at the INI path gives the default at once instead of hanging, and is not written through.
TEST_F(ProfileTest, AFifoGivesTheDefaultAtOnce) {
    ASSERT_EQ(::mkfifo(dir_.File("fifo.ini").c_str(), 0666), 0);
    EXPECT_EQ(ReadProfileString("A", "x", "default", dir_.File("fifo.ini")), "default");
    EXPECT_FALSE(WriteProfileString("A", "x", "1", dir_.File("fifo.ini")));
}

// An INI name in the shared data folder that is a link to another file reads as a file that cannot be read
// (the defaults), and no write copies the file it names into a new INI file: every write fails and leaves the
// link and that file as they were.
TEST_F(ProfileTest, ALinkAtTheIniNameIsNeitherReadNorCopied) {
    const std::string secret = dir_.File("private.ini");
    WriteFile(secret, "[Config]\r\nCustomize=7\r\nKey=secret\r\n");
    const std::string link = dir_.File("HLVCtrl.ini");
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    EXPECT_EQ(ReadProfileInt("Config", "Customize", 0, link), 0);
    EXPECT_EQ(ReadProfileString("Config", "Key", "none", link), "none");
    const std::pair<const char*, bool> writes[] = {
        {"WriteProfileString", WriteProfileString("Config", "Authority", "1", link)},
        {"WriteProfileStrings", WriteProfileStrings("Config", {{"Authority", "1"}}, link)},
        {"WriteProfileStringInPlace", WriteProfileStringInPlace("Config", "Authority", "1", link)},
        {"DeleteProfileKey", DeleteProfileKey("Config", "Customize", link)},
        {"DeleteProfileSection", DeleteProfileSection("Config", link)},
    };
    for (const auto& [name, written] : writes) {
        EXPECT_FALSE(written) << name;
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadFile(secret), "[Config]\r\nCustomize=7\r\nKey=secret\r\n");
    EXPECT_EQ(test::CountEntries(dir_.Path()), 2);
}

// An INI file larger than any real one reads as the defaults at once and is not rewritten.
TEST_F(ProfileTest, AnOversizedFileGivesTheDefaults) {
    Ini("[A]\r\nx=1\r\n");
    ASSERT_EQ(::truncate(path_.c_str(), std::int64_t{4} << 30), 0);
    EXPECT_EQ(ReadProfileInt("A", "x", 5, path_), 5);
    EXPECT_FALSE(WriteProfileString("A", "y", "2", path_));
    EXPECT_EQ(std::filesystem::file_size(path_), std::uintmax_t{4} << 30);
}

TEST_F(ProfileTest, ParsesIntegersLikeWindows) {
    struct Case {
        const char* value; // nullptr: the key is missing
        int defaultValue;
        int expected;
    } cases[] = {
        {nullptr, 70, 70},     {"", 70, 70}, // an empty value gives the default
        {"1", -1, 1},          {"+1", -1, 1},          {"-1", 1, -1},
        {"  42  ", 0, 42},     {"42A94967297", 7, 42}, // digits up to the first other character
        {"B4294967297", 7, 0},                         // no digit at all reads as 0, not as the default
        {"abc", 7, 0},         {"4294967296", 7, 0},   // wraps modulo 2^32
        {"4294967297", 7, 1},  {"-4294967297", 7, -1}, {"0x1A", 7, 26},
        {"0b101", 7, 5},       {"0o17", 7, 15},        {"0X10", 7, 0}, // only the lower-case prefixes count
        {"\"12\"", 7, 12},                                             // quotes are stripped first
    };
    for (const Case& c : cases) {
        Ini(c.value != nullptr ? std::string("[S]\r\nk=") + c.value + "\r\n" : std::string("[S]\r\nother=1\r\n"));
        EXPECT_EQ(ReadProfileInt("s", "K", c.defaultValue, path_), c.expected) << (c.value ? c.value : "(missing)");
    }
}

TEST_F(ProfileTest, WriteKeepsOrderCommentsAndWritesCrLf) {
    Ini("; settings\n"
        "[Common]\n"
        "Retry=3\n"
        "  ; timing\n"
        "TIMEOUT = 10\n"
        "\n"
        "; the LAN part\n"
        "[LAN]\n"
        "Broadcast=127.0.0.1\n");
    ASSERT_TRUE(WriteProfileString("common", "timeout", "20", path_));
    ASSERT_TRUE(WriteProfileString("Common", "WaitTimeout", "30", path_));
    ASSERT_TRUE(WriteProfileString("COM", "BaudRate", "9600", path_));
    ASSERT_TRUE(WriteProfileString("LAN", "TLMode", "", path_));
    EXPECT_EQ(ReadFile(path_), "; settings\r\n"
                               "[Common]\r\n"
                               "Retry=3\r\n"
                               "  ; timing\r\n"
                               "TIMEOUT=20\r\n"
                               "WaitTimeout=30\r\n"
                               "\r\n"
                               "; the LAN part\r\n"
                               "[LAN]\r\n"
                               "Broadcast=127.0.0.1\r\n"
                               "TLMode=\r\n"
                               "[COM]\r\n"
                               "BaudRate=9600\r\n");
    EXPECT_EQ(ReadProfileInt("Common", "Timeout", 0, path_), 20);
    EXPECT_EQ(ReadProfileString("LAN", "TLMode", "x", path_), "");
}

TEST_F(ProfileTest, WriteCreatesAMissingFile) {
    ASSERT_TRUE(WriteProfileString("Config", "Authority", "2", path_));
    EXPECT_EQ(ReadFile(path_), "[Config]\r\nAuthority=2\r\n");
    EXPECT_EQ(test::CountEntries(dir_.Path()), 1) << "no temporary file left";
}

TEST_F(ProfileTest, WriteGoesToTheFirstSectionAndKeyOfAName) {
    Ini("[A]\r\nk=1\r\nK=2\r\n[a]\r\nk=3\r\n");
    ASSERT_TRUE(WriteProfileString("A", "k", "9", path_));
    EXPECT_EQ(ReadFile(path_), "[A]\r\nk=9\r\nK=2\r\n[a]\r\nk=3\r\n");
}

TEST_F(ProfileTest, RefusesTextsThatWouldMakeOtherLines) {
    Ini("[A]\r\nk=1\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "k", "1\r\n[B]\r\nx=2"},
        {"A", "k\nx", "1"},
        {"A\n", "k", "1"},
        {"A]", "k", "1"},
        {"A", "k=x", "1"},
        {"A", "[B]", "1"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value, path_)) << c.section << "/" << c.key;
    }
    EXPECT_EQ(ReadFile(path_), "[A]\r\nk=1\r\n");
}

TEST_F(ProfileTest, DeletesKeysAndSections) {
    Ini("[A]\r\nx=1\r\ny=2\r\n; about B\r\n[B]\r\nz=3\r\n[C]\r\nw=4\r\n[b]\r\nv=5\r\n");
    ASSERT_TRUE(DeleteProfileKey("a", "X", path_));
    EXPECT_EQ(ReadProfileString("A", "x", "gone", path_), "gone");
    ASSERT_TRUE(DeleteProfileSection("B", path_));
    EXPECT_EQ(ReadFile(path_), "[A]\r\ny=2\r\n; about B\r\n[C]\r\nw=4\r\n");
}

TEST_F(ProfileTest, DeletingWhatIsMissingLeavesTheFileAlone) {
    Ini("[A]\nx=1\n");
    EXPECT_TRUE(DeleteProfileKey("A", "nothing", path_));
    EXPECT_TRUE(DeleteProfileSection("Nothing", path_));
    EXPECT_EQ(ReadFile(path_), "[A]\nx=1\n") << "not rewritten";
    EXPECT_TRUE(DeleteProfileKey("A", "x", dir_.File("none.ini")));
    EXPECT_FALSE(test::Exists(dir_.File("none.ini")));
}

TEST_F(ProfileTest, FailedWriteReportsFailureAndKeepsTheOldFile) {
    // A folder where the file should be.
    const std::string folderPath = dir_.File("folder.ini");
    ASSERT_EQ(::mkdir(folderPath.c_str(), 0755), 0);
    EXPECT_FALSE(WriteProfileString("A", "x", "1", folderPath));
    EXPECT_FALSE(WriteProfileString("A", "x", "1", dir_.File("no-such-folder/a.ini")));

    // A write that runs out of space half way (a file size limit works also for root).
    const std::string old = Ini("[A]\r\nx=old\r\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = WriteProfileString("A", "x", std::string(4096, 'v'), path_);
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write must report failure";
    EXPECT_EQ(ReadFile(path_), old);
    EXPECT_EQ(test::CountEntries(dir_.Path()), 2) << "only the ini file and the folder, no temporary file";
}

TEST_F(ProfileTest, SeveralKeysAreWrittenTogetherOrNotAtAll) {
    Ini("; kept\r\n[S]\r\nb=old\r\n[T]\r\nz=1\r\n");
    EXPECT_TRUE(WriteProfileStrings("S", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, path_));
    EXPECT_EQ(ReadFile(path_), "; kept\r\n[S]\r\nb=2\r\na=1\r\nc=3\r\n[T]\r\nz=1\r\n");

    // One entry that would make another line refuses the whole write.
    const std::string before = ReadFile(path_);
    EXPECT_FALSE(WriteProfileStrings("S", {{"a", "9"}, {"b", "x\r\nc=evil"}}, path_));
    EXPECT_FALSE(WriteProfileStrings("S", {{"a", "9"}, {"k=v", "1"}}, path_));
    EXPECT_EQ(ReadFile(path_), before);

    const std::string fresh = dir_.File("fresh.ini");
    EXPECT_TRUE(WriteProfileStrings("New", {{"x", "1"}, {"y", "2"}}, fresh));
    EXPECT_EQ(ReadFile(fresh), "[New]\r\nx=1\r\ny=2\r\n");
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoKey) {
    Ini("[S]\r\n");
    constexpr int kKeys = 25;
    auto writer = [this](const std::string& prefix) {
        for (int i = 0; i < kKeys; ++i) {
            EXPECT_TRUE(WriteProfileString("S", prefix + std::to_string(i), std::to_string(i), path_));
        }
    };
    std::thread first(writer, "a");
    std::thread second(writer, "b");
    first.join();
    second.join();
    for (int i = 0; i < kKeys; ++i) {
        EXPECT_EQ(ReadProfileInt("S", "a" + std::to_string(i), -1, path_), i);
        EXPECT_EQ(ReadProfileInt("S", "b" + std::to_string(i), -1, path_), i);
    }
}

} // namespace
} // namespace platform
