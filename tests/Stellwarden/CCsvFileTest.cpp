// The comma-separated key file: splitting rules, key-and-value lines, the text form on disk, round trips,
// the exclusive open with its retries against another process, and files that are not rewritten.
#include "Stellwarden/kit/CCsvFile.h"

#include "ShellTestSupport.h"
#include "platform/clock.h"
#include "support/ActionClock.h"
#include "support/FileSizeLimit.h"
#include "tests/TOLVEX/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;

class CCsvFileTest : public ::testing::Test {
protected:
    // A file holding text, opened for reading with its first line in the buffer.
    void OpenLine(const std::string& text) {
        WriteFile(path_, text);
        ASSERT_TRUE(csv_.Open(true, path_.c_str()));
        ASSERT_TRUE(csv_.ReadLine());
    }
    std::vector<std::string> RemainingFields() {
        std::vector<std::string> fields;
        std::string field;
        while (csv_.NextField(field)) {
            fields.push_back(field);
        }
        EXPECT_EQ(field, "");
        return fields;
    }

    TempDir folder_;
    std::string path_ = folder_.File("Setting.msf");
    CCsvFile csv_;
};

using Fields = std::vector<std::string>;

TEST_F(CCsvFileTest, FieldsSplitAtEveryCommaAndATrailingCommaAddsNone) {
    const struct {
        const char* line;
        Fields fields;
    } cases[] = {
        {"A,,B", {"A", "", "B"}},
        {"A,B,", {"A", "B"}},
        {",", {""}},
        {",,x", {"", "", "x"}},
        {"\"Name\",\"a,b\"", {"\"Name\"", "\"a", "b\""}}, // quotes do not group
        {" lead , trail ", {" lead ", " trail "}},
        {"Ölwärme,画面,x", {"Ölwärme", "画面", "x"}}, // multi-byte characters are never split
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        OpenLine(std::string(c.line) + "\r\n");
        EXPECT_EQ(RemainingFields(), c.fields);
    }
}

TEST_F(CCsvFileTest, KeyValuesConsumeTheirValueWhetherOrNotTheKeyMatches) {
    OpenLine("POWR,1,\r\n");
    int value = -1;
    EXPECT_TRUE(csv_.ReadKeyValue("POWR", &value));
    EXPECT_EQ(value, 1);
    std::string field = "x";
    EXPECT_FALSE(csv_.NextField(field));

    OpenLine("POWR,1,INPT,12\r\n");
    EXPECT_FALSE(csv_.ReadKeyValue("VOLM", &value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(csv_.ReadKeyValue("inpt", &value)); // byte for byte
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(csv_.ReadKeyValue("POWR", &value)); // nothing left
    EXPECT_EQ(value, 0);
}

TEST_F(CCsvFileTest, NumbersReadLikeAtoi) {
    OpenLine("  -12abc,+7,x,,99999999999,-99999999999,2147483647\r\n");
    EXPECT_EQ(csv_.NextInt(5), -12);
    EXPECT_EQ(csv_.NextInt(5), 7);
    EXPECT_EQ(csv_.NextInt(5), 0);
    EXPECT_EQ(csv_.NextInt(5), 0);
    EXPECT_EQ(csv_.NextInt(5), INT_MAX);
    EXPECT_EQ(csv_.NextInt(5), INT_MIN);
    EXPECT_EQ(csv_.NextInt(5), INT_MAX);
    EXPECT_EQ(csv_.NextInt(5), 5); // no field left
}

TEST_F(CCsvFileTest, WrittenLinesEndInCrLfWithoutTheirTrailingCommas) {
    ASSERT_TRUE(csv_.Open(false, path_.c_str()));
    csv_.AppendKeyValue("Stellwarden", 1);
    csv_.WriteLine();
    csv_.WriteString("P462\n");
    csv_.AppendKeyValue("POWR", 1);
    csv_.AppendKeyValue("VOLM", -20);
    csv_.WriteLine();
    csv_.AppendText("A,B,,,");
    csv_.WriteLine();
    csv_.WriteLine(); // an empty line
    ASSERT_TRUE(csv_.Close());
    EXPECT_EQ(ReadFile(path_), "Stellwarden,1\r\nP462\r\nPOWR,1,VOLM,-20\r\nA,B\r\n\r\n");
}

TEST_F(CCsvFileTest, RoundTripOfQuotedEmptyAndMultiByteFields) {
    const Fields written = {"\"Quoted name\"", "", "Ölwärme 画面", "", "'single'", "42"};
    ASSERT_TRUE(csv_.Open(false, path_.c_str()));
    for (const auto& field : written) {
        csv_.AppendText(field.c_str());
        csv_.AppendText(",");
    }
    csv_.AppendText("end");
    csv_.WriteLine();
    csv_.AppendKeyValue("POWR", 0);
    csv_.WriteLine();
    ASSERT_TRUE(csv_.Close());

    ASSERT_TRUE(csv_.Open(true, path_.c_str()));
    ASSERT_TRUE(csv_.ReadLine());
    std::string whole;
    csv_.GetLine(whole);
    EXPECT_EQ(whole, "\"Quoted name\",,Ölwärme 画面,,'single',42,end");
    Fields expected = written;
    expected.push_back("end");
    EXPECT_EQ(RemainingFields(), expected);
    ASSERT_TRUE(csv_.ReadLine());
    int value = -1;
    EXPECT_TRUE(csv_.ReadKeyValue("POWR", &value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(csv_.ReadLine());
    csv_.GetLine(whole);
    EXPECT_EQ(whole, "");
}

TEST_F(CCsvFileTest, ReadingAcceptsLfLinesAndALastLineWithoutEnd) {
    const auto readLines = [this] {
        std::vector<std::string> lines;
        while (csv_.ReadLine()) {
            std::string line;
            csv_.GetLine(line);
            lines.push_back(line);
        }
        return lines;
    };
    WriteFile(path_, "\xEF\xBB\xBF"
                     "cr\ralone\r\r\nend\r");
    ASSERT_TRUE(csv_.Open(true, path_.c_str()));
    EXPECT_EQ(readLines(), (Fields{"cr", "alone", "", "end"}));
    WriteFile(path_, "one\ntwo\r\n\r\nlast");
    ASSERT_TRUE(csv_.Open(true, path_.c_str()));
    EXPECT_EQ(readLines(), (Fields{"one", "two", "", "last"}));

    csv_.Rewind();
    ASSERT_TRUE(csv_.ReadLine());
    std::string field;
    ASSERT_TRUE(csv_.NextField(field));
    EXPECT_EQ(field, "one");
}

TEST_F(CCsvFileTest, OpenFailsOnAMissingFileOrFolder) {
    EXPECT_FALSE(csv_.Open(true, folder_.File("missing.csv").c_str()));
    EXPECT_EQ(csv_.Error(), ENOENT);
    EXPECT_FALSE(csv_.Open(false, folder_.File("no/folder.csv").c_str()));
    EXPECT_FALSE(csv_.Open(true, ""));
    EXPECT_FALSE(csv_.IsOpen());
}

// A data file's name that is a link is refused for reading and writing, and what it names stays unread and
// unchanged; a file the operator picked may be a link of his choice.
TEST_F(CCsvFileTest, ALinkIsReadOnlyWhenTheOperatorPickedIt) {
    const std::string secret = folder_.File("private.txt");
    WriteFile(secret, "secret,1\r\n");
    const std::string link = folder_.File("EMailAddress.csv");
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    EXPECT_FALSE(csv_.Open(true, link.c_str()));
    EXPECT_EQ(csv_.Error(), ELOOP);
    EXPECT_FALSE(csv_.Open(false, link.c_str()));
    EXPECT_EQ(csv_.Error(), ELOOP);
    EXPECT_EQ(ReadFile(secret), "secret,1\r\n");
    ASSERT_TRUE(csv_.OpenPicked(link.c_str()));
    ASSERT_TRUE(csv_.ReadLine());
    std::string field;
    ASSERT_TRUE(csv_.NextField(field));
    EXPECT_EQ(field, "secret");
}

// A file far larger than any of the program's (a video picked by mistake) is refused at once, before it is read,
// whether picked or not.
TEST_F(CCsvFileTest, AHugeFileIsRefusedAtOnce) {
    WriteFile(path_, "MonitorSetting,1\r\n");
    ASSERT_EQ(::truncate(path_.c_str(), std::int64_t{2} << 30), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(csv_.OpenPicked(path_.c_str()));
    EXPECT_EQ(csv_.Error(), EFBIG);
    EXPECT_FALSE(csv_.Open(true, path_.c_str()));
    EXPECT_EQ(csv_.Error(), EFBIG);
    EXPECT_FALSE(csv_.IsOpen());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

TEST_F(CCsvFileTest, AReadOnlyFileIsNotRewritten) {
    WriteFile(path_, "old\r\n");
    ASSERT_TRUE(platform::SetReadOnly(path_, true));
    EXPECT_FALSE(csv_.Open(false, path_.c_str()));
    EXPECT_EQ(ReadFile(path_), "old\r\n");
}

TEST_F(CCsvFileTest, TheOldFileStaysWholeUntilTheNewOneIsClosed) {
    WriteFile(path_, "old\r\n");
    ASSERT_TRUE(csv_.Open(false, path_.c_str()));
    csv_.AppendText("new");
    csv_.WriteLine();
    EXPECT_EQ(ReadFile(path_), "old\r\n");
    ASSERT_TRUE(csv_.Close());
    EXPECT_EQ(ReadFile(path_), "new\r\n");
    EXPECT_EQ(platform::test::CountEntries(folder_.Path()), 1);
}

TEST_F(CCsvFileTest, RewindWhileWritingWritesOverTheStart) {
    ASSERT_TRUE(csv_.Open(false, path_.c_str()));
    csv_.WriteString("ABCDEF\n");
    csv_.Rewind();
    csv_.WriteString("xy");
    ASSERT_TRUE(csv_.Close());
    EXPECT_EQ(ReadFile(path_), "xyCDEF\r\n");
}

TEST_F(CCsvFileTest, NewFilesInTheSharedDataFolderAreSharedWithTheGroup) {
    const std::string shared = folder_.File("shared");
    ASSERT_TRUE(platform::CreateDirectoryTree(shared, 02770));
    ASSERT_TRUE(csv_.Open(false, (shared + "/Quilvex").c_str()));
    ASSERT_TRUE(csv_.Close());
    EXPECT_EQ(ModeOf(shared + "/Quilvex"), 0660);

    ASSERT_TRUE(csv_.Open(false, path_.c_str()));
    ASSERT_TRUE(csv_.Close());
    EXPECT_EQ(ModeOf(path_), 0666 & ~static_cast<int>(platform::CurrentUmask()));
}

// Key files as editors leave them: a byte-order mark before the first key, CR-only line ends. Each line
// reads on its own, and a file written from what was read holds every line.
TEST_F(CCsvFileTest, DamagedKeyFilesReadEveryLineAndLoseNothingWhenWrittenAgain) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFPOWR,1,\r\nVOLM,20,\r\n"},
        {"CR-only line ends", "POWR,1,\rVOLM,20,\r"},
        {"CR-only, last line without end", "POWR,1,\rVOLM,20,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path_, c.bytes);
        ASSERT_TRUE(csv_.Open(true, path_.c_str()));
        std::vector<std::string> lines;
        while (csv_.ReadLine()) {
            std::string line;
            csv_.GetLine(line);
            lines.push_back(line);
        }
        csv_.Close();
        EXPECT_EQ(lines, (Fields{"POWR,1,", "VOLM,20,"}));
        ASSERT_TRUE(csv_.Open(false, path_.c_str()));
        for (const std::string& line : lines) {
            csv_.AppendText(line.c_str());
            EXPECT_TRUE(csv_.WriteLine());
        }
        ASSERT_TRUE(csv_.Close());
        EXPECT_EQ(ReadFile(path_), "POWR,1\r\nVOLM,20\r\n");
    }
    ::unlink(path_.c_str());
    ASSERT_EQ(::mkfifo(path_.c_str(), 0666), 0);
    EXPECT_FALSE(csv_.Open(true, path_.c_str())) << "a FIFO fails at once";
    EXPECT_FALSE(csv_.Open(false, path_.c_str()));
}

// Write errors reach the caller: writing to a file opened for reading (or not at all) says so, and a
// save that fails makes Close false and keeps the old file.
TEST_F(CCsvFileTest, WriteErrorsReachTheCaller) {
    EXPECT_FALSE(csv_.WriteLine()) << "no file open";
    WriteFile(path_, "old\r\n");
    ASSERT_TRUE(csv_.Open(true, path_.c_str()));
    EXPECT_FALSE(csv_.WriteString("x"));
    csv_.Close();

    // The disk fills up during the save: the old file stays as it was.
    ASSERT_TRUE(csv_.Open(false, path_.c_str()));
    EXPECT_TRUE(csv_.WriteString(std::string(4096, 'x').c_str()));
    {
        stelltest::FileSizeLimit limit(1024);
        EXPECT_FALSE(csv_.Close());
    }
    EXPECT_EQ(ReadFile(path_), "old\r\n");
    EXPECT_EQ(platform::test::CountEntries(folder_.Path()), 1) << "no temporary file left behind";
}

// Another process holding the file open with a sharing lock.
class CCsvFileSharingTest : public CCsvFileTest {
protected:
    void SetUp() override { WriteFile(path_, "POWR,1,\r\n"); }
    void Hold(ChildProcess& holder) { ASSERT_EQ(holder.ReadLine(), "open"); }
};

TEST_F(CCsvFileSharingTest, AFileHeldTooLongFailsAfter101RetriesOf100Ms) {
    ChildProcess holder("TOLVEXHolder", {"file", path_, "exclusive"});
    Hold(holder);
    platform::FakeClock clock;
    platform::ScopedClock useClock(clock);
    for (bool read : {true, false}) {
        const int sleepsBefore = clock.SleepCount();
        EXPECT_FALSE(csv_.Open(read, path_.c_str())) << read;
        EXPECT_EQ(clock.SleepCount() - sleepsBefore, 101);
    }
    EXPECT_EQ(clock.SleptMilliseconds(), 2u * 101u * 100u);
    EXPECT_EQ(ReadFile(path_), "POWR,1,\r\n");
}

TEST_F(CCsvFileSharingTest, AFileLetGoWithinTheRetriesIsOpened) {
    ChildProcess holder("TOLVEXHolder", {"file", path_, "denywrite"});
    Hold(holder);
    // The holder ends, and its file closes, at the 30th sleep.
    stelltest::ActionClock clock(stelltest::ActionClock::When::AtSleepCount, 30, [&] { holder.Wait(); });
    platform::ScopedClock useClock(clock);
    ASSERT_TRUE(csv_.Open(true, path_.c_str()));
    EXPECT_EQ(clock.SleptMilliseconds(), 3000u); // about 3 s of waiting
    ASSERT_TRUE(csv_.ReadLine());
    int value = 0;
    EXPECT_TRUE(csv_.ReadKeyValue("POWR", &value));
    EXPECT_EQ(value, 1);
}

TEST_F(CCsvFileSharingTest, NobodyElseOpensTheFileMeanwhile) {
    for (bool read : {true, false}) {
        ASSERT_TRUE(csv_.Open(read, path_.c_str()));
        for (const char* share : {"exclusive", "denywrite"}) {
            ChildProcess other("TOLVEXHolder", {"file", path_, share});
            EXPECT_EQ(other.ReadLine().rfind("failed", 0), 0u) << read << " " << share;
        }
        ASSERT_TRUE(csv_.Close());
    }
    ChildProcess after("TOLVEXHolder", {"file", path_, "exclusive"});
    EXPECT_EQ(after.ReadLine(), "open");
}

} // namespace
