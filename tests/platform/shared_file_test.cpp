#include "platform/shared_file.h"

#include "platform/clock.h"
#include "support/ActionClock.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <set>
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

class SharedFileTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(path_, "old content"); }
    TempDir dir_;
    std::string path_ = dir_.File("Panels.csv");
    FakeClock clock_;
    ScopedClock scopedClock_{clock_};
};

struct SharingCase {
    FileAccess firstAccess;
    FileShare firstShare;
    FileAccess secondAccess;
    FileShare secondShare;
    bool secondOpens;
};

TEST_F(SharedFileTest, SharingModesKeepReadersAndWritersApart) {
    const SharingCase cases[] = {
        {FileAccess::Read, FileShare::DenyWrite, FileAccess::Read, FileShare::DenyWrite, true},
        {FileAccess::Read, FileShare::DenyWrite, FileAccess::Write, FileShare::Exclusive, false},
        {FileAccess::Read, FileShare::DenyWrite, FileAccess::ReadWrite, FileShare::DenyWrite, false},
        {FileAccess::Write, FileShare::Exclusive, FileAccess::Read, FileShare::DenyWrite, false},
        {FileAccess::Read, FileShare::Exclusive, FileAccess::Read, FileShare::Exclusive, false},
        {FileAccess::ReadWrite, FileShare::DenyWrite, FileAccess::ReadWrite, FileShare::DenyWrite, false},
        {FileAccess::Read, FileShare::DenyNone, FileAccess::Read, FileShare::DenyWrite, true},
    };
    for (const SharingCase& c : cases) {
        SharedFile first;
        ASSERT_TRUE(first.Open(path_, c.firstAccess, FileCreation::OpenExisting, c.firstShare));
        SharedFile second;
        EXPECT_EQ(second.Open(path_, c.secondAccess, FileCreation::OpenExisting, c.secondShare, kNoSharingRetry),
                  c.secondOpens)
            << static_cast<int>(c.firstAccess) << "/" << static_cast<int>(c.firstShare) << " then "
            << static_cast<int>(c.secondAccess) << "/" << static_cast<int>(c.secondShare);
        if (!c.secondOpens) {
            EXPECT_TRUE(second.IsSharingViolation());
        }
    }
}

TEST_F(SharedFileTest, GivesUpAfter101RetriesOf100Ms) {
    SharedFile holder;
    ASSERT_TRUE(holder.Open(path_, FileAccess::Write, FileCreation::OpenExisting, FileShare::Exclusive));
    SharedFile file;
    EXPECT_FALSE(file.Open(path_, FileAccess::Read, FileCreation::OpenExisting, FileShare::Exclusive));
    EXPECT_TRUE(file.IsSharingViolation());
    EXPECT_EQ(file.Error(), EWOULDBLOCK);
    EXPECT_EQ(file.Attempts(), 102);
    EXPECT_EQ(clock_.SleepCount(), 101);
    EXPECT_EQ(clock_.SleptMilliseconds(), 10100u);
}

TEST_F(SharedFileTest, OpensOnceTheOtherUserClosed) {
    SharedFile holder;
    ASSERT_TRUE(holder.Open(path_, FileAccess::Write, FileCreation::OpenExisting, FileShare::Exclusive));
    // The other user closes the file once 2 s have passed.
    stelltest::ActionClock clock(stelltest::ActionClock::When::AtTick, 2000, [&] { holder.Close(); });
    ScopedClock scoped(clock);
    SharedFile file;
    ASSERT_TRUE(file.Open(path_, FileAccess::Read, FileCreation::OpenExisting, FileShare::DenyWrite));
    EXPECT_EQ(file.Attempts(), 21);
    std::string content;
    ASSERT_TRUE(file.ReadAll(content));
    EXPECT_EQ(content, "old content");
}

TEST_F(SharedFileTest, OtherFailuresAreNotRetried) {
    SharedFile file;
    EXPECT_FALSE(file.Open(dir_.File("missing"), FileAccess::Read, FileCreation::OpenExisting, FileShare::DenyWrite));
    EXPECT_EQ(file.Error(), ENOENT);
    EXPECT_EQ(file.Attempts(), 1);
    EXPECT_EQ(clock_.SleepCount(), 0);
}

TEST_F(SharedFileTest, CreateAlwaysEmptiesOnlyAfterGettingTheFile) {
    SharedFile holder;
    ASSERT_TRUE(holder.Open(path_, FileAccess::Read, FileCreation::OpenExisting, FileShare::DenyWrite));
    SharedFile writer;
    EXPECT_FALSE(
        writer.Open(path_, FileAccess::Write, FileCreation::CreateAlways, FileShare::Exclusive, kNoSharingRetry));
    EXPECT_EQ(ReadFile(path_), "old content") << "a refused open must not empty the file";
    holder.Close();
    ASSERT_TRUE(writer.Open(path_, FileAccess::Write, FileCreation::CreateAlways, FileShare::Exclusive));
    EXPECT_TRUE(writer.Write("new"));
    writer.Close();
    EXPECT_EQ(ReadFile(path_), "new");
}

TEST_F(SharedFileTest, AppendsAtTheEnd) {
    SharedFile log;
    ASSERT_TRUE(log.Open(dir_.File("a.log"), FileAccess::ReadWrite, FileCreation::OpenAlways, FileShare::DenyWrite));
    ASSERT_TRUE(log.SeekToEnd() && log.Write("one\r\n"));
    log.Close();
    ASSERT_TRUE(log.Open(dir_.File("a.log"), FileAccess::ReadWrite, FileCreation::OpenAlways, FileShare::DenyWrite));
    EXPECT_EQ(log.Size(), 5);
    ASSERT_TRUE(log.SeekToEnd() && log.Write("two\r\n"));
    log.Close();
    EXPECT_EQ(ReadFile(dir_.File("a.log")), "one\r\ntwo\r\n");
}

TEST_F(SharedFileTest, AtomicFileReplacesOnlyOnCommit) {
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path_));
        std::string original;
        ASSERT_TRUE(file.ReadOriginal(original));
        EXPECT_EQ(original, "old content");
        ASSERT_TRUE(file.Write("half"));
        EXPECT_EQ(ReadFile(path_), "old content");
        // While it is open, the target is taken exclusively.
        SharedFile reader;
        EXPECT_FALSE(
            reader.Open(path_, FileAccess::Read, FileCreation::OpenExisting, FileShare::DenyWrite, kNoSharingRetry));
    } // destroyed without Commit
    EXPECT_EQ(ReadFile(path_), "old content");
    EXPECT_EQ(test::CountEntries(dir_.Path()), 1);

    ASSERT_TRUE(WriteFileAtomic(path_, "new content"));
    EXPECT_EQ(ReadFile(path_), "new content");
    EXPECT_EQ(test::CountEntries(dir_.Path()), 1);
}

TEST_F(SharedFileTest, AtomicFileKeepsModeAndRefusesReadOnlyFiles) {
    ASSERT_EQ(::chmod(path_.c_str(), 0640), 0);
    ASSERT_TRUE(WriteFileAtomic(path_, "x"));
    struct stat st {};
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
    int error = 0;
    EXPECT_FALSE(WriteFileAtomic(path_, "y", {}, std::nullopt, &error));
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(ReadFile(path_), "x");

    const std::string shared = dir_.File("Groups.csv");
    ASSERT_TRUE(WriteFileAtomic(shared, "g", {}, 0660));
    ASSERT_EQ(::stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u) << "the mode given for a new file, whatever the umask";
}

TEST_F(SharedFileTest, AtomicFileFailuresLeaveNothingBehind) {
    const std::string folder = dir_.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    int error = 0;
    EXPECT_FALSE(WriteFileAtomic(folder, "x", {}, std::nullopt, &error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(WriteFileAtomic(dir_.File("missing/file"), "x", {}, std::nullopt, &error));
    EXPECT_EQ(error, ENOENT);

    // A new file that is opened and then dropped does not stay as an empty file.
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(dir_.File("new.csv")));
        file.Abort();
    }
    EXPECT_FALSE(test::Exists(dir_.File("new.csv")));
    EXPECT_EQ(test::CountEntries(dir_.Path()), 2);
}

// A link left in a shared folder that points to a file not yet there is refused: following it would create a
// file wherever the link says.
TEST_F(SharedFileTest, AtomicFileRefusesALinkThatLeadsNowhere) {
    const std::string elsewhere = dir_.File("elsewhere.txt");
    const std::string table = dir_.File("Groups.csv");
    ASSERT_EQ(::symlink(elsewhere.c_str(), table.c_str()), 0);
    int error = 0;
    EXPECT_FALSE(WriteFileAtomic(table, "1,Hall\r\n", {}, std::nullopt, &error));
    EXPECT_EQ(error, ELOOP);
    EXPECT_FALSE(test::Exists(elsewhere));
    struct stat link {};
    ASSERT_EQ(::lstat(table.c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode)) << "the link is left as it was";
}

// A link planted at a data file's name by another member of the group is neither read nor written through: the
// file it names is never copied into a new file beside it, and the link stays as it was. A caller that follows
// links (a file the operator picked) reads through it.
TEST_F(SharedFileTest, ALinkAtAFileNameIsNeitherReadNorWrittenThrough) {
    const std::string secret = dir_.File("private.txt");
    WriteFile(secret, "secret");
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string link = dir_.File("EMailAddress.csv");
    ASSERT_EQ(::symlink(secret.c_str(), link.c_str()), 0);
    struct Case {
        const char* name;
        std::function<int()> open; // the error of the refused open
    };
    const Case cases[] = {
        {"ReadSharedFile",
         [&] {
             std::string content;
             int error = 0;
             EXPECT_FALSE(ReadSharedFile(link, content, FileShare::DenyNone, {}, &error));
             EXPECT_EQ(content, "");
             return error;
         }},
        {"read",
         [&] {
             SharedFile file;
             EXPECT_FALSE(file.Open(link, FileAccess::Read, FileCreation::OpenExisting, FileShare::Exclusive));
             return file.Error();
         }},
        {"read and write, created when missing",
         [&] {
             SharedFile file;
             EXPECT_FALSE(file.Open(link, FileAccess::ReadWrite, FileCreation::OpenAlways, FileShare::Exclusive));
             return file.Error();
         }},
        {"rewrite",
         [&] {
             AtomicFile file;
             EXPECT_FALSE(file.Open(link));
             return file.Error();
         }},
        {"WriteFileAtomic",
         [&] {
             int error = 0;
             EXPECT_FALSE(WriteFileAtomic(link, "a@example.com,3\r\n", {}, std::nullopt, &error));
             return error;
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.open(), ELOOP) << c.name;
        EXPECT_EQ(ReadFile(secret), "secret") << c.name;
        EXPECT_TRUE(std::filesystem::is_symlink(link)) << c.name;
        EXPECT_EQ(test::CountEntries(dir_.Path()), 3) << c.name << ": nothing made beside them";
    }
    SharedFile picked;
    ASSERT_TRUE(
        picked.Open(link, FileAccess::Read, FileCreation::OpenExisting, FileShare::DenyWrite, {}, FileLinks::Follow));
    std::string content;
    ASSERT_TRUE(picked.ReadAll(content));
    EXPECT_EQ(content, "secret");
}

// A file far larger than any file of the program (a disk image picked by mistake) is refused before a byte of it
// is read: at once, and without the memory it would take. A file of the limit itself is still read whole.
TEST_F(SharedFileTest, AFileAboveTheDataFileLimitIsRefusedUnread) {
    const std::string huge = dir_.File("huge.vsf");
    const std::int64_t hugeSize = std::int64_t{3} << 30;
    { std::ofstream(huge, std::ios::binary); }
    ASSERT_EQ(::truncate(huge.c_str(), hugeSize), 0) << "a sparse file: no disk space taken";
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    std::string content;
    int error = 0;
    EXPECT_FALSE(ReadSharedFile(huge, content, FileShare::DenyWrite, {}, &error));
    EXPECT_EQ(error, EFBIG);
    SharedFile file;
    ASSERT_TRUE(file.Open(huge, FileAccess::Read, FileCreation::OpenExisting, FileShare::DenyWrite));
    EXPECT_FALSE(file.ReadAll(content));
    EXPECT_EQ(file.Error(), EFBIG);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "kilobytes more at the peak";
    EXPECT_TRUE(content.empty());

    ASSERT_EQ(::truncate(huge.c_str(), kMaxDataFileSize), 0);
    ASSERT_TRUE(ReadSharedFile(huge, content));
    EXPECT_EQ(content.size(), static_cast<std::size_t>(kMaxDataFileSize));
    ASSERT_EQ(::truncate(huge.c_str(), kMaxDataFileSize + 1), 0);
    EXPECT_FALSE(ReadSharedFile(huge, content, FileShare::DenyWrite, {}, &error));
    EXPECT_EQ(error, EFBIG);
}

TEST_F(SharedFileTest, ReadSharedFileReadsWholeFile) {
    std::string content;
    ASSERT_TRUE(ReadSharedFile(path_, content));
    EXPECT_EQ(content, "old content");
    int error = 0;
    EXPECT_FALSE(ReadSharedFile(dir_.File("none"), content, FileShare::DenyWrite, {}, &error));
    EXPECT_EQ(error, ENOENT);
}

// A FIFO or device where a data file belongs fails at once with a file error, for reading and writing,
// instead of waiting for a writer that never comes.
TEST_F(SharedFileTest, AFifoAtADataPathFailsAtOnce) {
    const std::string fifo = dir_.File("Fifo.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    std::string content;
    int error = 0;
    EXPECT_FALSE(ReadSharedFile(fifo, content, FileShare::DenyWrite, {}, &error));
    EXPECT_EQ(error, EINVAL);
    SharedFile file;
    EXPECT_FALSE(file.Open(fifo, FileAccess::ReadWrite, FileCreation::OpenAlways, FileShare::Exclusive));
    EXPECT_EQ(file.Error(), EINVAL);
    EXPECT_FALSE(WriteFileAtomic(fifo, "x", {}, std::nullopt, &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_FALSE(ReadSharedFile("/dev/null", content, FileShare::DenyNone, {}, &error)) << "nor a device";
    EXPECT_EQ(error, EINVAL);
}

// In a group-shared (set-group-ID) folder every file written is the group's to save again, whatever mode
// the caller asked for a new file and whatever mode an old file had.
TEST_F(SharedFileTest, AtomicFileSharesFilesOfAGroupSharedFolderWithTheGroup) {
    const std::string folder = dir_.File("data");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 02770), 0);
    const std::string table = folder + "/Panels.csv";
    ASSERT_TRUE(WriteFileAtomic(table, "1", {}, 0600));
    struct stat st {};
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    ASSERT_EQ(::chmod(table.c_str(), 0600), 0);
    ASSERT_TRUE(WriteFileAtomic(table, "2"));
    ASSERT_EQ(::stat(table.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0660u) << "an old owner-only file becomes the group's again";

    ASSERT_TRUE(WriteFileAtomic(dir_.File("plain.csv"), "1", {}, 0600));
    ASSERT_EQ(::stat(dir_.File("plain.csv").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u) << "elsewhere the asked mode holds";
}

// A new file waits for another first save of the same file; without a usable lock folder it is still
// written whole.
TEST_F(SharedFileTest, ANewFileIsOrderedByTheLockOfItsName) {
    test::ScopedEnv locks("STELL_LOCK_DIR", dir_.File("locks"));
    const std::string fresh = dir_.File("Groups.csv");
    AtomicFile first;
    ASSERT_TRUE(first.Open(fresh));
    EXPECT_FALSE(test::Exists(fresh)) << "nothing is made before the content is complete";
    int error = 0;
    EXPECT_FALSE(WriteFileAtomic(fresh, "second", {3, 100}, std::nullopt, &error)) << "waits, then gives up";
    EXPECT_EQ(error, EWOULDBLOCK);
    ASSERT_TRUE(first.Write("first"));
    ASSERT_TRUE(first.Commit());
    ASSERT_TRUE(WriteFileAtomic(fresh, "second"));
    EXPECT_EQ(ReadFile(fresh), "second");

    WriteFile(dir_.File("not-a-folder"), "x");
    test::ScopedEnv unusable("STELL_LOCK_DIR", dir_.File("not-a-folder"));
    ASSERT_TRUE(WriteFileAtomic(dir_.File("Other.csv"), "whole"));
    EXPECT_EQ(ReadFile(dir_.File("Other.csv")), "whole");
}

// The two halves of a commit: a staged file lies complete under its own name while the target stays as it was;
// Commit renames it over the target, Abort removes it, and a staged file whose Commit failed waits for Abort.
TEST_F(SharedFileTest, AStagedFileWaitsForCommitOrAbort) {
    test::ScopedEnv locks("STELL_LOCK_DIR", dir_.File("locks"));
    const std::string staged = dir_.File(".Panels.csv.next");
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path_));
        ASSERT_TRUE(file.Write("new content"));
        ASSERT_TRUE(file.Stage(staged));
        EXPECT_EQ(ReadFile(staged), "new content");
        EXPECT_EQ(ReadFile(path_), "old content");
        EXPECT_FALSE(file.Stage(staged)) << "staged once";
        ASSERT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFile(path_), "new content");
    EXPECT_FALSE(test::Exists(staged));
    {
        AtomicFile file;
        ASSERT_TRUE(file.Open(path_));
        ASSERT_TRUE(file.Write("dropped"));
        ASSERT_TRUE(file.Stage(staged));
    }
    EXPECT_FALSE(test::Exists(staged)) << "an uncommitted staged file goes with its AtomicFile";
    EXPECT_EQ(ReadFile(path_), "new content");

    // The target replaced by a folder meanwhile: the rename fails and the staged file stays until Abort.
    const std::string fresh = dir_.File("Groups.csv");
    AtomicFile file;
    ASSERT_TRUE(file.Open(fresh));
    ASSERT_TRUE(file.Write("groups"));
    ASSERT_TRUE(file.Stage(dir_.File(".Groups.csv.next")));
    std::filesystem::create_directories(fresh + "/inside");
    EXPECT_FALSE(file.Commit());
    EXPECT_EQ(ReadFile(dir_.File(".Groups.csv.next")), "groups");
    file.Abort();
    EXPECT_FALSE(test::Exists(dir_.File(".Groups.csv.next")));
}

TEST_F(SharedFileTest, AReadOnlyResultHasNoWriteBitsUnderItsName) {
    test::ScopedEnv locks("STELL_LOCK_DIR", dir_.File("locks"));
    const std::string fresh = dir_.File("C1.ini");
    AtomicFile file;
    ASSERT_TRUE(file.Open(fresh, {}, 0640));
    ASSERT_TRUE(file.Write("data"));
    ASSERT_TRUE(file.MakeReadOnly());
    ASSERT_TRUE(file.Commit());
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0440u);
    int error = 0;
    EXPECT_FALSE(WriteFileAtomic(fresh, "again", {}, std::nullopt, &error)) << "a read-only file is not rewritten";
    EXPECT_EQ(error, EACCES);
}

// Deleting a saved file takes the lock of its saves: a save running meanwhile keeps its temporary file and is
// not disturbed; once it ended, the file goes with the temporary files that killed saves of it left, and a
// missing file's leftovers go as well. Other files' temporary files stay.
TEST_F(SharedFileTest, DeletingASavedFileWaitsForItsSaveAndTakesItsLeftovers) {
    test::ScopedEnv locks("STELL_LOCK_DIR", dir_.File("locks"));
    const std::string leftover = dir_.File(".Panels.csv.k1ll3d");
    const std::string otherLeftover = dir_.File(".Groups.csv.k1ll3d");
    WriteFile(leftover, "killed save");
    WriteFile(otherLeftover, "killed save of another file");
    {
        AtomicFile running;
        ASSERT_TRUE(running.Open(path_));
        ASSERT_TRUE(running.Write("saved meanwhile"));
        AtomicFile deleting;
        EXPECT_FALSE(deleting.Delete(path_, {2, 10}));
        EXPECT_EQ(deleting.Error(), EWOULDBLOCK);
        ASSERT_TRUE(running.Commit()) << "the running save keeps its temporary file";
    }
    EXPECT_EQ(ReadFile(path_), "saved meanwhile");
    AtomicFile deleting;
    ASSERT_TRUE(deleting.Delete(path_, kNoSharingRetry));
    EXPECT_FALSE(test::Exists(path_));
    EXPECT_FALSE(test::Exists(leftover));

    const std::string missing = dir_.File("Schedule7.scf");
    WriteFile(dir_.File(".Schedule7.scf.k1ll3d"), "killed first save");
    ASSERT_TRUE(deleting.Delete(missing, kNoSharingRetry));
    EXPECT_FALSE(test::Exists(dir_.File(".Schedule7.scf.k1ll3d")));
    EXPECT_TRUE(test::Exists(otherLeftover));
    {
        AtomicFile firstSave;
        ASSERT_TRUE(firstSave.Open(missing));
        EXPECT_FALSE(deleting.Delete(missing, kNoSharingRetry)) << "a first save holds the lock of its name";
        EXPECT_EQ(deleting.Error(), EWOULDBLOCK);
    }
}

// Saves killed at any moment: the file is always the old or the new content, a file that did not exist
// is never left empty or half written, and the next save removes the temporary files left behind.
TEST_F(SharedFileTest, SavesKilledAtAnyMomentLeaveNoTemporaryFileAfterTheNextSave) {
    const std::string table = dir_.File("Panels.csv");
    const std::string fresh = dir_.File("Groups.csv");
    auto contentOf = [](char fill) { return std::string(256 * 1024, fill); };
    ASSERT_TRUE(WriteFileAtomic(table, contentOf('a')));
    std::mt19937 random(12345);
    for (int round = 0; round < 40; ++round) {
        ::unlink(fresh.c_str());
        const pid_t saver = ::fork();
        ASSERT_GE(saver, 0);
        if (saver == 0) {
            for (char fill = 'b';; fill = fill == 'z' ? 'b' : static_cast<char>(fill + 1)) {
                WriteFileAtomic(fresh, contentOf(fill));
                WriteFileAtomic(table, contentOf(fill));
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(saver, SIGKILL);
        ::waitpid(saver, nullptr, 0);
        const std::string now = ReadFile(table);
        ASSERT_EQ(now.size(), 256u * 1024) << "round " << round;
        EXPECT_EQ(now.find_first_not_of(now[0]), std::string::npos) << "one save's content, round " << round;
        if (test::Exists(fresh)) {
            EXPECT_EQ(ReadFile(fresh).size(), 256u * 1024) << "never an empty or half table, round " << round;
        }
    }
    ASSERT_TRUE(WriteFileAtomic(table, "last"));
    ASSERT_TRUE(WriteFileAtomic(fresh, "last"));
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) {
        names.insert(entry.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"Groups.csv", "Panels.csv"}));
    EXPECT_EQ(ReadFile(table), "last");
}

} // namespace
} // namespace platform
