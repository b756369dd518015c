// The link log: line format, folder rules, rotation at MaxSize and the locks between writers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "LinkTestSupport.h"
#include "link/common/CLinkLog.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "platform/shared_file.h"

using linktest::LinkTestEnvironment;
using linktest::ReadFile;
using linktest::TempFolder;

namespace {

class LinkLogTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Lan};
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
};

TEST_F(LinkLogTest, LineFormat) {
    WriteLinkLog(kLogTrace, "LAN Closed");
    clock.Advance(61000);
    LinkError("Cannot connect host \"%s\" Port=%d Err=%d", "127.0.0.2", 10008, 111);
    WriteLinkLog(kLogTrace, "[Send] ", "VOLM\r?");
    EXPECT_EQ(ReadFile(env.LogPath()), "2009/05/01 13:02:03: Trace: LAN Closed\r\n"
                                       "2009/05/01 13:03:04: ERROR: Cannot connect host \"127.0.0.2\" Port=10008 "
                                       "Err=111\r\n"
                                       "2009/05/01 13:03:04: Trace: [Send] VOLM\\x0D?\r\n");
}

// Each line carries the stamp of its own second, however little or much time passed since the line before.
TEST_F(LinkLogTest, EveryLineIsStampedWithItsOwnSecond) {
    const struct {
        std::uint64_t advanceMs;
        const char* stamp;
    } steps[] = {
        {0, "2009/05/01 13:02:03"},        {999, "2009/05/01 13:02:03"},  {1, "2009/05/01 13:02:04"},
        {60000, "2009/05/01 13:03:04"},    {3600000, "2009/05/01 14:03:04"}, {86400000, "2009/05/02 14:03:04"},
        {2592000000, "2009/06/01 14:03:04"}, {31536000000, "2010/06/01 14:03:04"},
    };
    std::string expected;
    for (const auto& step : steps) {
        clock.Advance(step.advanceMs);
        WriteLinkLog(kLogTrace, "line");
        expected += std::string(step.stamp) + ": Trace: line\r\n";
    }
    EXPECT_EQ(ReadFile(env.LogPath()), expected);
}

// A text from outside (an interface name, a reply) cannot end its line early and forge another.
TEST_F(LinkLogTest, ControlCharactersCannotForgeALine) {
    LinkError("[Open] Invalid Interface(%s)", "LAN1\r\n2009/05/01 13:02:03: Trace: forged\x7f");
    EXPECT_EQ(env.LogLines(), std::vector<std::string>{"ERROR: [Open] Invalid Interface(LAN1\\x0D\\x0A2009/05/01 "
                                                       "13:02:03: Trace: forged\\x7F)"});
}

// During a call the lines wait in memory; they reach the file before a wait and when the call ends.
TEST_F(LinkLogTest, LinesOfACallAreWrittenTogether) {
    {
        CLinkLog::Batch call;
        WriteLinkLog(kLogTrace, "one");
        WriteLinkLog(kLogTrace, "two");
        EXPECT_TRUE(env.LogLines().empty());
        FlushLinkLog();
        EXPECT_EQ(env.LogLines(), (std::vector<std::string>{"Trace: one", "Trace: two"}));
        WriteLinkLog(kLogTrace, "three");
        { CLinkLog::Batch inner; }
        EXPECT_EQ(env.LogLines().size(), 2u) << "only the last batch to end writes";
    }
    EXPECT_EQ(env.LogLines().back(), "Trace: three");
}

// The file stays open between lines; a log that another writer rotated, or that was removed, is followed to the
// file at the path, not written past.
TEST_F(LinkLogTest, FollowsAFileRotatedOrRemovedByAnotherWriter) {
    LinkLog().Open(env.LogPath(), 100, LogLockName(LinkKind::Lan));
    WriteLinkLog(kLogTrace, "first");
    linktest::WriteFile(env.LogPath(), std::string(200, 'f')); // another writer passed the limit ...
    std::filesystem::rename(env.LogPath(), env.LogPath() + ".old");
    linktest::WriteFile(env.LogPath(), "other\r\n"); // ... rotated and began the new log
    WriteLinkLog(kLogTrace, "second");
    EXPECT_EQ(ReadFile(env.LogPath()), "other\r\n2009/05/01 13:02:03: Trace: second\r\n");
    EXPECT_EQ(ReadFile(env.LogPath() + ".old"), std::string(200, 'f'));

    std::filesystem::remove(env.LogPath());
    WriteLinkLog(kLogTrace, "third");
    EXPECT_EQ(env.LogLines(), std::vector<std::string>{"Trace: third"});
}

// A link that another member of the group planted at the log's name is not written through: the file it names
// stays as it was.
TEST_F(LinkLogTest, ALinkAtTheLogsNameIsNotWrittenThrough) {
    const std::string own = env.LogPath() + ".mine";
    linktest::WriteFile(own, "mine\n");
    std::filesystem::remove(env.LogPath());
    std::filesystem::create_symlink(own, env.LogPath());
    LinkLog().Open(env.LogPath(), CLinkLog::kMegabyte, LogLockName(LinkKind::Lan));
    WriteLinkLog(kLogError, "not for that file");
    EXPECT_EQ(ReadFile(own), "mine\n");
    EXPECT_TRUE(std::filesystem::is_symlink(env.LogPath()));
}

TEST_F(LinkLogTest, LongTextIsKeptWhole) {
    std::string text(3000, 'q');
    LinkTrace("[Recv] %s", text.c_str());
    EXPECT_EQ(env.LogLines().at(0), "Trace: [Recv] " + text);
}

TEST_F(LinkLogTest, NoPathNoLog) {
    LinkLog().Close();
    WriteLinkLog(kLogError, "lost");
    EXPECT_FALSE(std::filesystem::exists(env.LogPath()));
}

// Once the log is larger than MaxSize megabytes it becomes Brevmoor.log.old (an older one is deleted)
// and the next line starts a new log.
TEST_F(LinkLogTest, RotatesPastMaxSize) {
    env.WriteIni("[Log]\r\nFolder=" + env.Folder().Path() + "\r\nMaxSize=1\r\n");
    LinkLog().Load(LinkKind::Lan, ReadLogSettings(env.IniPath()));
    ASSERT_EQ(LinkLog().Path(), env.LogPath());
    ASSERT_EQ(LinkLog().Limit(), 1048576);

    linktest::WriteFile(env.LogPath() + ".old", "older\r\n");
    std::string filler(CLinkLog::kMegabyte - 10, 'f');
    linktest::WriteFile(env.LogPath(), filler);
    WriteLinkLog(kLogTrace, "at the limit"); // passes the limit only with this line
    std::string full = ReadFile(env.LogPath());
    ASSERT_GT(full.size(), 1048576u);
    ASSERT_EQ(ReadFile(env.LogPath() + ".old"), "older\r\n") << "a log at or below the limit stays";

    WriteLinkLog(kLogTrace, "first of the new log");
    EXPECT_EQ(ReadFile(env.LogPath() + ".old"), full);
    EXPECT_EQ(ReadFile(env.LogPath()), "2009/05/01 13:02:03: Trace: first of the new log\r\n");
}

TEST(LinkLogPath, FolderRules) {
    TempFolder folder;
    std::string common = folder / "common";
    std::string program = folder / "program";
    std::filesystem::create_directories(common);
    std::filesystem::create_directories(program);
    struct Case {
        LogSettings settings;
        std::string expected;
    };
    const Case cases[] = {
        {{"", 0, 5}, common + "/Vantrel/Zelvarin/Log/Caskeline.log"},
        {{"", 2, 5}, common + "/Vantrel/Zelvarin/Log/Caskeline.log"},
        {{"Logs", 2, 5}, program + "/Logs/Caskeline.log"},
        {{"My/Logs", 1, 5}, common + "/My/Logs/Caskeline.log"},
        {{folder / "full/path", 0, 5}, folder / "full/path/Caskeline.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        std::string path = ChooseLogPath(c.settings, "Caskeline.log", common, program);
        EXPECT_EQ(path, c.expected);
        EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(path).parent_path()));
    }
    // Without a common application-data folder the default and FolderRelative 1 log nothing.
    EXPECT_EQ(ChooseLogPath({"", 0, 5}, "Caskeline.log", "", program), "");
    EXPECT_EQ(ChooseLogPath({"Logs", 1, 5}, "Caskeline.log", "", program), "");
}

TEST(LinkLogPath, NewFolderIsSharedWithTheGroup) {
    TempFolder folder;
    std::string path = ChooseLogPath({"", 0, 5}, "Brevmoor.log", folder / "common", "");
    auto status = std::filesystem::status(std::filesystem::path(path).parent_path());
    auto perms = status.permissions();
    EXPECT_NE(perms & std::filesystem::perms::group_write, std::filesystem::perms::none);
    EXPECT_NE(perms & std::filesystem::perms::set_gid, std::filesystem::perms::none);
    EXPECT_EQ(perms & std::filesystem::perms::others_all, std::filesystem::perms::none);
}

TEST(LinkLogLoad, DefaultFolderBelowCommonData) {
    LinkTestEnvironment env(LinkKind::Com);
    LinkLog().Load(LinkKind::Com, LogSettings{});
    EXPECT_EQ(LinkLog().Path(), env.Folder() / "data/Vantrel/Zelvarin/Log/Caskeline.log");
    EXPECT_EQ(LinkLog().Limit(), 5 * CLinkLog::kMegabyte);
    WriteLinkLog(kLogTrace, "COM port Closed");
    EXPECT_NE(ReadFile(LinkLog().Path()).find("Trace: COM port Closed\r\n"), std::string::npos);
}

// The log lock is taken only to rotate: lines wait for nobody, and a writer that must rotate but cannot have the
// lock within 10 s rotates anyway.
TEST_F(LinkLogTest, OnlyTheRotationWaitsForTheLockAndAtMostTenSeconds) {
    LinkLog().Open(env.LogPath(), 100, LogLockName(LinkKind::Lan));
    std::atomic<bool> held{false}, done{false};
    std::thread holder([&] {
        platform::NamedLock lock(LogLockName(LinkKind::Lan));
        lock.Acquire();
        held = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        lock.Release();
    });
    while (!held)
        std::this_thread::yield();
    std::uint64_t before = clock.TickCount();
    WriteLinkLog(kLogTrace, "below the limit");
    EXPECT_EQ(clock.TickCount() - before, 0u);
    linktest::WriteFile(env.LogPath(), std::string(200, 'f'));
    before = clock.TickCount();
    WriteLinkLog(kLogTrace, "after the rotation");
    std::uint64_t waited = clock.TickCount() - before;
    done = true;
    holder.join();
    EXPECT_GE(waited, 10000u);
    EXPECT_LT(waited, 11000u);
    EXPECT_EQ(ReadFile(env.LogPath() + ".old"), std::string(200, 'f'));
    EXPECT_EQ(env.LogLines(), std::vector<std::string>{"Trace: after the rotation"});
}

// Another program that holds the log open, even with a lock of its own on it, costs no line.
TEST_F(LinkLogTest, FileHeldByAnotherProgramKeepsTheLines) {
    WriteLinkLog(kLogTrace, "before");
    {
        platform::SharedFile other;
        ASSERT_TRUE(other.Open(env.LogPath(), platform::FileAccess::ReadWrite, platform::FileCreation::OpenExisting,
                               platform::FileShare::Exclusive));
        WriteLinkLog(kLogTrace, "while held");
    }
    EXPECT_EQ(env.LogLines(), (std::vector<std::string>{"Trace: before", "Trace: while held"}));
}

// Several processes write one log at once; no line is lost or mixed.
TEST(LinkLogProcesses, WritersInSeveralProcessesKeepEveryLine) {
    LinkTestEnvironment env(LinkKind::Com);
    LinkLog().Open(env.LogPath(), 64 * CLinkLog::kMegabyte, LogLockName(LinkKind::Com));
    constexpr int kWriters = 3;
    constexpr int kLines = 150;
    std::vector<platform::Process> writers(kWriters);
    for (int i = 0; i < kWriters; ++i) {
        ASSERT_TRUE(writers[i].Start(linktest::HelperPath(), {"write-log", env.LogPath(), LogLockName(LinkKind::Com),
                                                              std::to_string(kLines), "w" + std::to_string(i)}));
    }
    for (int i = 0; i < kLines; ++i)
        WriteLinkLog(kLogTrace, "self line " + std::to_string(i) + " " + std::string(200, 'x'));
    for (auto& writer : writers) {
        int exitCode = -1;
        ASSERT_EQ(writer.Wait(60000, &exitCode), platform::Process::WaitResult::Exited);
        ASSERT_EQ(exitCode, 0);
    }
    std::map<std::string, int> counts;
    for (const std::string& line : env.LogLines()) {
        std::istringstream words(line);
        std::string level, tag, word, number, tail, extra;
        words >> level >> tag >> word >> number >> tail >> extra;
        ASSERT_EQ(level, "Trace:");
        ASSERT_EQ(word, "line");
        ASSERT_EQ(tail, std::string(200, 'x')) << line;
        ASSERT_EQ(extra, "") << line;
        counts[tag]++;
    }
    EXPECT_EQ(counts, (std::map<std::string, int>{{"self", kLines}, {"w0", kLines}, {"w1", kLines}, {"w2", kLines}}));
}

} // namespace

namespace {

// One line a writer of the test below made: its tag and number, or an empty tag when the line is not whole.
struct WriterLine {
    std::string tag;
    int number = -1;
};

WriterLine ParseWriterLine(const std::string& line) {
    // "yyyy/mm/dd hh:mm:ss: Trace: <tag> line <n> <200 x>"
    std::istringstream words(line.size() > 21 ? line.substr(21) : std::string());
    std::string level, tag, word, tail, extra;
    int number = -1;
    words >> level >> tag >> word >> number >> tail >> extra;
    if (level != "Trace:" || word != "line" || tail != std::string(200, 'x') || !extra.empty() || number < 0)
        return {};
    return {tag, number};
}

std::vector<std::string> SplitLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find("\r\n", start);
        lines.push_back(content.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? content.size() : end + 2;
    }
    return lines;
}

} // namespace

// Writers in several processes pass the size limit together: exactly one of them moves the log to ".old" and all
// go on in the new log, so that every line is kept once, whole, and in each writer's order.
TEST(LinkLogProcesses, WritersInSeveralProcessesRotateOnce) {
    LinkTestEnvironment env(LinkKind::Lan);
    constexpr int kWriters = 4;
    constexpr int kLines = 400;
    constexpr std::int64_t kLimit = 200 * 1024; // below the lines of all, above half of them: one rotation
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::filesystem::remove(env.LogPath());
        std::filesystem::remove(env.LogPath() + ".old");
        std::string go = env.Folder() / ("go" + std::to_string(round));
        std::vector<platform::Process> writers(kWriters);
        for (int i = 0; i < kWriters; ++i) {
            ASSERT_TRUE(writers[i].Start(linktest::HelperPath(),
                                         {"write-log", env.LogPath(), LogLockName(LinkKind::Lan), std::to_string(kLines),
                                          "w" + std::to_string(i), std::to_string(kLimit), go}));
        }
        linktest::WriteFile(go, "");
        for (auto& writer : writers) {
            int exitCode = -1;
            ASSERT_EQ(writer.Wait(60000, &exitCode), platform::Process::WaitResult::Exited);
            ASSERT_EQ(exitCode, 0);
        }
        std::string old = ReadFile(env.LogPath() + ".old");
        std::string current = ReadFile(env.LogPath());
        EXPECT_GT(static_cast<std::int64_t>(old.size()), kLimit) << "only a full log is moved";
        EXPECT_LE(static_cast<std::int64_t>(current.size()), kLimit);
        std::map<std::string, int> next; // each writer's next line number
        for (const std::string& line : SplitLines(old + current)) {
            WriterLine parsed = ParseWriterLine(line);
            ASSERT_FALSE(parsed.tag.empty()) << "not a whole line: " << line.substr(0, 80);
            ASSERT_EQ(parsed.number, next[parsed.tag]) << parsed.tag;
            next[parsed.tag]++;
        }
        EXPECT_EQ(next, (std::map<std::string, int>{{"w0", kLines}, {"w1", kLines}, {"w2", kLines}, {"w3", kLines}}));
    }
}
