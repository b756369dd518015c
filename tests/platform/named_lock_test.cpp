#include "platform/named_lock.h"

#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "support/ForkedChild.h"
#include "support/HeldLockGuard.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <sys/stat.h>
#include <thread>

namespace platform {
namespace {

using test::ScopedEnv;
using test::TempDir;
using WaitResult = NamedLock::WaitResult;

class NamedLockTest : public ::testing::Test {
protected:
    // Runs the helper program with args and returns its exit code.
    int RunHelper(const std::vector<std::string>& args) {
        Process helper;
        EXPECT_TRUE(helper.Start(test::HelperPath(), args));
        int exitCode = -1;
        EXPECT_EQ(helper.Wait(20000, &exitCode), Process::WaitResult::Exited);
        return exitCode;
    }
    // Starts the helper and waits until it created its ready file.
    Process StartHelper(const std::vector<std::string>& args, const std::string& readyFile) {
        Process helper;
        EXPECT_TRUE(helper.Start(test::HelperPath(), args));
        for (int i = 0; i < 20000 && !test::Exists(readyFile); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(test::Exists(readyFile)) << "helper did not get ready";
        return helper;
    }

    TempDir dir_;
    ScopedEnv lockDir_{"STELL_LOCK_DIR", dir_.File("locks")};
    const std::string name_ = "Global\\ZVC Com Controller Lock COM3";
};

TEST_F(NamedLockTest, LockFileNamesStayInsideTheFolder) {
    const std::string names[] = {"Global\\ZVC Lan Controller Lock 127.0.0.1",
                                 "../../etc/passwd",
                                 "/abs",
                                 ".",
                                 "..",
                                 "a/b",
                                 "%2F",
                                 std::string(300, 'x'),
                                 std::string(300, 'x') + "y",
                                 "Ferrowin",
                                 "ferrowin"};
    std::set<std::string> files;
    for (const std::string& name : names) {
        const std::string file = LockFileName(name);
        EXPECT_EQ(file.find('/'), std::string::npos) << name;
        EXPECT_NE(file.front(), '.') << name;
        EXPECT_LE(file.size(), 200u) << name;
        files.insert(file);
    }
    EXPECT_EQ(files.size(), std::size(names)) << "different names (case included) give different files";

    NamedLock lock("../outside");
    ASSERT_TRUE(lock.IsValid());
    EXPECT_EQ(test::CountEntries(dir_.Path()), 1) << "nothing created beside the lock folder";
}

// Every user of the machine can list the lock folder: its file names show nothing of the data-folder paths
// and monitor addresses that lock names carry.
TEST_F(NamedLockTest, LockFilesShowNothingOfTheirNames) {
    const std::string names[] = {"File /srv/site data/HLVCtrl.ini", "Global\\ZVC Lan Controller Lock 127.0.16.10",
                                 "Global\\ZVC Com Controller Lock COM3"};
    std::vector<NamedLock> locks;
    for (const std::string& name : names) {
        locks.emplace_back(name);
        ASSERT_TRUE(locks.back().IsValid()) << locks.back().ErrorText();
    }
    std::set<std::string> stems;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.File("locks"))) {
        const std::string file = entry.path().filename().string();
        if (file == ".guard") {
            continue;
        }
        const std::size_t dot = file.find('.');
        EXPECT_EQ(dot, 32u) << file;
        EXPECT_EQ(file.substr(0, dot).find_first_not_of("0123456789abcdef"), std::string::npos) << file;
        EXPECT_TRUE(file.ends_with(".lock") || file.ends_with(".open") || file.ends_with(".gate")) << file;
        stems.insert(file.substr(0, dot));
    }
    EXPECT_EQ(stems.size(), std::size(names));
}

// A guard of the lock folder that another process keeps (stopped while holding it, or on purpose) makes an
// open fail after a bounded wait, naming the guard, instead of freezing every program of the machine.
TEST_F(NamedLockTest, AGuardHeldByAnotherProcessGivesABoundedNamedFailure) {
    ASSERT_FALSE(GetLockFolder().empty());
    const std::string guard = dir_.File("locks/.guard");
    stelltest::HeldLockGuard holder(guard);
    ASSERT_TRUE(holder.Held());
    const auto start = std::chrono::steady_clock::now();
    NamedLock lock(name_);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(lock.IsValid());
    EXPECT_NE(lock.ErrorText().find(guard), std::string::npos) << lock.ErrorText();
    EXPECT_NE(lock.ErrorText().find("another process"), std::string::npos) << lock.ErrorText();
    EXPECT_GE(waited, std::chrono::milliseconds(kLockFolderGuardWaitMs));
    EXPECT_LT(waited, std::chrono::milliseconds(kLockFolderGuardWaitMs + 1500));

    EXPECT_TRUE(holder.Release());
    NamedLock after(name_);
    EXPECT_TRUE(after.IsValid()) << after.ErrorText();
}

TEST_F(NamedLockTest, UsesTheFolderFromTheEnvironment) {
    EXPECT_EQ(GetLockFolder(), dir_.File("locks"));
    NamedLock lock(name_);
    ASSERT_TRUE(lock.IsValid());
    EXPECT_TRUE(test::Exists(dir_.File("locks/" + LockFileName(name_) + ".lock")));
}

TEST_F(NamedLockTest, OwnerThreadMayTakeItAgainAndReleasesEachTime) {
    NamedLock lock(name_);
    ASSERT_EQ(lock.Acquire(0), WaitResult::Acquired);
    ASSERT_EQ(lock.Acquire(0), WaitResult::Acquired);
    auto otherThreadTries = [&] {
        WaitResult result = WaitResult::Failed;
        std::thread([&] { result = lock.Acquire(0); }).join();
        return result;
    };
    EXPECT_TRUE(lock.Release());
    EXPECT_EQ(otherThreadTries(), WaitResult::TimedOut) << "still owned once";
    EXPECT_TRUE(lock.Release());
    EXPECT_FALSE(lock.Release()) << "not owned any more";
    EXPECT_EQ(otherThreadTries(), WaitResult::Acquired);
}

TEST_F(NamedLockTest, OnlyTheOwnerReleases) {
    NamedLock lock(name_);
    ASSERT_EQ(lock.Acquire(), WaitResult::Acquired);
    bool released = true;
    std::thread([&] { released = lock.Release(); }).join();
    EXPECT_FALSE(released);
    EXPECT_TRUE(lock.IsOwnedByCurrentThread());
    EXPECT_TRUE(lock.Release());
}

TEST_F(NamedLockTest, SecondHandleInTheProcessWaitsForTheFirst) {
    NamedLock first(name_);
    NamedLock second(name_);
    ASSERT_EQ(first.Acquire(0), WaitResult::Acquired);
    WaitResult result = WaitResult::Failed;
    std::thread([&] { result = second.Acquire(0); }).join();
    EXPECT_EQ(result, WaitResult::TimedOut);
    // The same thread through another handle of the name owns it already, as with Windows mutex handles.
    EXPECT_EQ(second.Acquire(0), WaitResult::Acquired);
    EXPECT_TRUE(second.Release());
    EXPECT_TRUE(first.Release());
    std::thread([&] {
        result = second.Acquire(0);
        second.Release();
    }).join();
    EXPECT_EQ(result, WaitResult::Acquired);
}

TEST_F(NamedLockTest, TimedWaitEndsOnTheInjectedClock) {
    NamedLock lock(name_);
    ASSERT_EQ(lock.Acquire(), WaitResult::Acquired);
    FakeClock clock;
    ScopedClock scoped(clock);
    WaitResult result = WaitResult::Failed;
    std::thread([&] { result = NamedLock(name_).Acquire(60000); }).join();
    EXPECT_EQ(result, WaitResult::TimedOut);
    EXPECT_GE(clock.TickCount(), 60000u);
    EXPECT_LT(clock.TickCount(), 60100u);
    lock.Release();
}

TEST_F(NamedLockTest, InfiniteWaitGetsTheLockWhenReleased) {
    NamedLock lock(name_);
    ASSERT_EQ(lock.Acquire(), WaitResult::Acquired);
    std::atomic<bool> acquired{false};
    std::thread waiter([&] {
        NamedLock other(name_);
        acquired = other.Acquire(NamedLock::kInfinite) == WaitResult::Acquired;
        other.Release();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(acquired);
    lock.Release();
    waiter.join();
    EXPECT_TRUE(acquired);
}

TEST_F(NamedLockTest, WaitsCanBeCancelled) {
    NamedLock lock(name_);
    ASSERT_EQ(lock.Acquire(), WaitResult::Acquired);
    std::atomic<int> cancel{0};
    WaitResult flagResult = WaitResult::Failed;
    std::thread waiter([&] { flagResult = NamedLock(name_).Acquire(NamedLock::kInfinite, &cancel); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancel = 1;
    waiter.join();
    EXPECT_EQ(flagResult, WaitResult::Cancelled);

    int polls = 0;
    WaitResult predicateResult = WaitResult::Failed;
    std::thread([&] {
        predicateResult = NamedLock(name_).Acquire(NamedLock::kInfinite, [&] { return ++polls == 3; });
    }).join();
    EXPECT_EQ(predicateResult, WaitResult::Cancelled);
    EXPECT_EQ(polls, 3);
    lock.Release();
}

TEST_F(NamedLockTest, CancelDoesNotStopAFreeLock) {
    std::atomic<int> cancel{1};
    NamedLock lock(name_);
    EXPECT_EQ(lock.Acquire(1000, &cancel), WaitResult::Acquired);
    lock.Release();
}

TEST_F(NamedLockTest, AlreadyExistedWhileAnotherHandleIsOpen) {
    NamedLock first(name_);
    ASSERT_TRUE(first.IsValid());
    EXPECT_FALSE(first.AlreadyExisted());
    {
        NamedLock second(name_);
        EXPECT_TRUE(second.AlreadyExisted());
        NamedLock otherName("Global\\Other");
        EXPECT_FALSE(otherName.AlreadyExisted());
    }
    first.Close();
    NamedLock third(name_);
    EXPECT_FALSE(third.AlreadyExisted()) << "the name is gone with its last handle";
}

// The lock folder and its files must not depend on who runs the program or how it was started (sudo,
// cron, ssh give other variables): the default folder is one for the whole machine.
TEST_F(NamedLockTest, DefaultFolderIsOneForTheMachineWhateverTheEnvironment) {
    ScopedEnv noOverride("STELL_LOCK_DIR", std::nullopt);
    const std::optional<std::string> runtimeDirs[] = {std::nullopt, dir_.File("run-a"), "/nonexistent/run"};
    const std::optional<std::string> tempDirs[] = {std::nullopt, dir_.File("tmp-b")};
    for (const auto& runtimeDir : runtimeDirs) {
        for (const auto& tempDir : tempDirs) {
            ScopedEnv runtime("XDG_RUNTIME_DIR", runtimeDir);
            ScopedEnv temp("TMPDIR", tempDir);
            std::string error;
            EXPECT_EQ(GetLockFolder(&error), kMachineLockFolder) << error;
        }
    }
    struct stat st {};
    ASSERT_EQ(::lstat(kMachineLockFolder, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 01777u) << "sticky and writable by every user";
}

// A name of its own in the machine's lock folder, so that parallel test runs never meet; its files go
// at the end.
class MachineLockName {
public:
    MachineLockName()
        : name_("Global\\test " + std::to_string(::getpid()) + " " + std::to_string(std::random_device()())) {}
    ~MachineLockName() {
        const std::string base = std::string(kMachineLockFolder) + "/" + LockFileName(name_);
        for (const char* suffix : {".open", ".lock", ".gate"}) {
            ::unlink((base + suffix).c_str());
        }
    }
    const std::string& operator*() const { return name_; }

private:
    std::string name_;
};

TEST_F(NamedLockTest, ProcessesWithOtherEnvironmentsExcludeEachOther) {
    ScopedEnv noOverride("STELL_LOCK_DIR", std::nullopt);
    ScopedEnv runtime("XDG_RUNTIME_DIR", dir_.File("run-a"));
    MachineLockName name;
    stelltest::ForkedChild other(
        [&](const stelltest::ChildChannel& channel) {
            channel.Hear(); // until the test holds the lock
            NamedLock lock(*name);
            channel.Say(lock.AlreadyExisted() ? "existed" : "new");
            channel.Say(lock.Acquire(0) == WaitResult::TimedOut ? "busy" : "free");
            channel.Hear();
            channel.Say(lock.Acquire(20000) == WaitResult::Acquired ? "acquired" : "not acquired");
            return 0;
        },
        {{"XDG_RUNTIME_DIR", dir_.File("run-b")},
         {"TMPDIR", dir_.Path()},
         {"HOME", dir_.File("home-b")},
         {"USER", "someone"}});
    NamedLock lock(*name);
    ASSERT_TRUE(lock.IsValid()) << lock.ErrorText();
    ASSERT_EQ(lock.Acquire(0), WaitResult::Acquired);
    other.Send("go on");
    EXPECT_EQ(other.ReadLine(), "existed");
    EXPECT_EQ(other.ReadLine(), "busy");
    lock.Release();
    other.Send("wait for it");
    EXPECT_EQ(other.ReadLine(), "acquired");
    EXPECT_EQ(other.Wait(), 0);
}

// Two users other than root (when the tests run as root): the second opens the files the first made,
// sees the name in use, waits for the lock and gets it once the first lets go. The folder is the
// test's own, made by root like the machine folder may be.
TEST_F(NamedLockTest, UsersExcludeEachOther) {
    if (!stelltest::RunningAsRoot()) {
        GTEST_SKIP() << "taking the identity of two other users needs root";
    }
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    ASSERT_FALSE(GetLockFolder().empty());
    const stelltest::ChildUser first{stelltest::kOtherUser, stelltest::kOtherUser, {}};
    const stelltest::ChildUser second{stelltest::kThirdUser, stelltest::kThirdUser, {}};
    for (const std::string& name : {std::string("Global\\Larkspan TOLVEX Lock"), MakeGlobalObjectName("Ferrowin")}) {
        SCOPED_TRACE(name);
        stelltest::ForkedChild holder(
            [&](const stelltest::ChildChannel& channel) {
                NamedLock lock(name);
                channel.Say(lock.Acquire(0) == WaitResult::Acquired ? "held" : "failed: " + lock.ErrorText());
                channel.Hear();
                lock.Release();
                channel.Say("released");
                channel.Hear();
                return 0;
            },
            {}, first);
        ASSERT_EQ(holder.ReadLine(), "held");
        stelltest::ForkedChild waiter(
            [&](const stelltest::ChildChannel& channel) {
                NamedLock lock(name);
                if (!lock.IsValid()) {
                    channel.Say("failed: " + lock.ErrorText());
                    return 1;
                }
                channel.Say(lock.AlreadyExisted() ? "existed" : "new");
                channel.Say(lock.Acquire(0) == WaitResult::TimedOut ? "busy" : "free");
                channel.Hear();
                channel.Say(lock.Acquire(20000) == WaitResult::Acquired ? "acquired" : "not acquired");
                return 0;
            },
            {{"HOME", "/nonexistent"}, {"XDG_RUNTIME_DIR", std::nullopt}}, second);
        EXPECT_EQ(waiter.ReadLine(), "existed") << "the single-instance check sees the other user's program";
        EXPECT_EQ(waiter.ReadLine(), "busy");
        holder.Send("release");
        EXPECT_EQ(holder.ReadLine(), "released");
        waiter.Send("wait");
        EXPECT_EQ(waiter.ReadLine(), "acquired");
        holder.Send("end");
        EXPECT_EQ(waiter.Wait(), 0);
        EXPECT_EQ(holder.Wait(), 0);
    }
}

// A folder or file that is not usable never leaves a lock that silently does nothing: the open fails
// and says which folder or file. The folder check gives the open's text for the folder, and blames the
// folder for nothing else.
TEST_F(NamedLockTest, AnUnusableFolderOrFileIsNamed) {
    test::WriteFile(dir_.File("plain"), "x");
    {
        ScopedEnv fileAsFolder("STELL_LOCK_DIR", dir_.File("plain"));
        NamedLock lock(name_);
        EXPECT_FALSE(lock.IsValid());
        EXPECT_NE(lock.ErrorText().find(dir_.File("plain")), std::string::npos) << lock.ErrorText();
        std::string trouble;
        EXPECT_FALSE(CheckLockFolder(&trouble));
        EXPECT_EQ(trouble, lock.ErrorText());
    }
    ASSERT_EQ(::symlink(dir_.File("elsewhere").c_str(), dir_.File("link").c_str()), 0);
    {
        ScopedEnv linkAsFolder("STELL_LOCK_DIR", dir_.File("link"));
        NamedLock lock(name_);
        EXPECT_FALSE(lock.IsValid());
        EXPECT_NE(lock.ErrorText().find(dir_.File("link")), std::string::npos) << lock.ErrorText();
        EXPECT_FALSE(test::Exists(dir_.File("elsewhere"))) << "a link is never followed";
        std::string trouble;
        EXPECT_FALSE(CheckLockFolder(&trouble));
        EXPECT_EQ(trouble, lock.ErrorText());
    }
    // A FIFO where the lock file belongs fails at once instead of hanging; the folder itself is fine.
    ASSERT_TRUE(GetLockFolder().size() > 0);
    const std::string lockFile = dir_.File("locks/" + LockFileName(name_) + ".lock");
    ASSERT_EQ(::mkfifo(lockFile.c_str(), 0666), 0);
    NamedLock lock(name_);
    EXPECT_FALSE(lock.IsValid());
    EXPECT_NE(lock.ErrorText().find(lockFile), std::string::npos) << lock.ErrorText();
    std::string trouble = "untouched";
    EXPECT_TRUE(CheckLockFolder(&trouble));
    EXPECT_EQ(trouble, "untouched");
}

// Another user's folder that the program cannot write to, or another user's lock file it cannot read,
// make the open fail with the name, never a lock that does nothing.
TEST_F(NamedLockTest, AnotherUsersClosedFolderIsNamed) {
    if (!stelltest::RunningAsRoot()) {
        GTEST_SKIP() << "taking the identity of another user needs root";
    }
    ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
    const std::string closed = dir_.File("closed");
    ASSERT_EQ(::mkdir(closed.c_str(), 0755), 0);
    stelltest::ForkedChild other(
        [&](const stelltest::ChildChannel& channel) {
            ::setenv("STELL_LOCK_DIR", closed.c_str(), 1);
            NamedLock lock(name_);
            channel.Say(lock.IsValid() ? "valid" : lock.ErrorText());
            return 0;
        },
        {}, stelltest::ChildUser{stelltest::kOtherUser, stelltest::kOtherUser, {}});
    const std::string text = other.ReadLine();
    EXPECT_NE(text.find(closed), std::string::npos) << text;
    EXPECT_EQ(other.Wait(), 0);
}

// A waiter gets the lock at the holder's next release, although the holder takes it again at once. The holds
// are counted from the moment the waiter is in line (its cancel predicate is polled only then), so a slow start of
// either side on a loaded machine does not count.
TEST_F(NamedLockTest, AWaiterIsServedBeforeAHolderThatTakesItAgain) {
    constexpr int kHolds = 200;
    constexpr auto kHold = std::chrono::milliseconds(10);
    // Holds until stopped or kHolds are done; returns the holds begun after the waiter was in line.
    auto holdAgainAndAgain = [&](auto&& say, const std::atomic<bool>& waiterInLine, const std::atomic<bool>& stop) {
        NamedLock lock(name_);
        int holdsAfterWaiter = 0;
        for (int holds = 0; holds < kHolds && !stop; ++holds) {
            lock.Acquire();
            if (holds == 0) {
                say();
            }
            if (waiterInLine && !stop) {
                ++holdsAfterWaiter;
            }
            std::this_thread::sleep_for(kHold);
            lock.Release();
        }
        return holdsAfterWaiter;
    };
    // Another thread of this process.
    {
        std::atomic<bool> started{false};
        std::atomic<bool> inLine{false};
        std::atomic<bool> stop{false};
        int holds = 0;
        std::thread holder([&] { holds = holdAgainAndAgain([&] { started = true; }, inLine, stop); });
        while (!started) {
            std::this_thread::yield();
        }
        NamedLock lock(name_);
        EXPECT_EQ(lock.Acquire(NamedLock::kInfinite, [&] { return inLine = true, false; }), WaitResult::Acquired);
        stop = true;
        lock.Release();
        holder.join();
        EXPECT_LE(holds, 1) << "the holder took it again after the waiter was in line";
    }
    // Another process.
    {
        stelltest::ForkedChild holder([&](const stelltest::ChildChannel& channel) {
            std::atomic<bool> inLine{false};
            std::atomic<bool> stop{false};
            // "in line" (when the waiter had to wait), then "stop", which is acknowledged before the waiter
            // releases, so that the hold after its release is not counted.
            std::thread listener([&] {
                if (channel.Hear() == "in line") {
                    inLine = true;
                    channel.Hear();
                }
                stop = true;
                channel.Say("stopped");
            });
            const int holds = holdAgainAndAgain([&] { channel.Say("holding"); }, inLine, stop);
            channel.Say(std::to_string(holds));
            listener.join();
            return 0;
        });
        ASSERT_EQ(holder.ReadLine(), "holding");
        NamedLock lock(name_);
        bool told = false;
        const auto tellInLine = [&] {
            if (!told) {
                holder.Send("in line");
                told = true;
            }
            return false;
        };
        EXPECT_EQ(lock.Acquire(NamedLock::kInfinite, tellInLine), WaitResult::Acquired);
        holder.Send("stop");
        EXPECT_EQ(holder.ReadLine(), "stopped");
        lock.Release();
        EXPECT_LE(std::stoi("0" + holder.ReadLine()), 1) << "the holder took it again after the waiter was in line";
        EXPECT_EQ(holder.Wait(), 0);
    }
}

// A lock whose owner thread ended without releasing it is free for the next one, in this process and
// in any other.
TEST_F(NamedLockTest, ALockOfAnEndedThreadIsFree) {
    NamedLock lock(name_);
    std::thread([&] { ASSERT_EQ(lock.Acquire(), WaitResult::Acquired); }).join();
    EXPECT_EQ(RunHelper({"try", name_, "0"}), 0) << "free for another process";
    std::thread newThread([&] {
        EXPECT_FALSE(lock.IsOwnedByCurrentThread()) << "a new thread does not inherit it";
        EXPECT_EQ(lock.Acquire(0), WaitResult::Acquired);
        EXPECT_TRUE(lock.Release());
    });
    newThread.join();
    EXPECT_EQ(lock.Acquire(0), WaitResult::Acquired);
    EXPECT_TRUE(lock.Release());
}

// With handle ownership a second handle waits even on the thread that holds the first, until the first
// lets go or is closed.
TEST_F(NamedLockTest, AHandleOwnedLockMakesASecondHandleWaitOnTheSameThread) {
    NamedLock first(name_, NamedLock::Ownership::Handle);
    NamedLock second(name_, NamedLock::Ownership::Handle);
    ASSERT_EQ(first.Acquire(0), WaitResult::Acquired);
    EXPECT_EQ(second.Acquire(0), WaitResult::TimedOut);
    EXPECT_FALSE(second.Release()) << "the second handle owns nothing";
    EXPECT_TRUE(first.Release());
    EXPECT_EQ(second.Acquire(0), WaitResult::Acquired);
    EXPECT_EQ(first.Acquire(0), WaitResult::TimedOut);
    second.Close();
    EXPECT_EQ(first.Acquire(0), WaitResult::Acquired) << "closing a handle frees what it held";
    // Any thread may release what the handle holds.
    bool released = false;
    std::thread([&] { released = first.Release(); }).join();
    EXPECT_TRUE(released);
}

TEST_F(NamedLockTest, EmptyNameIsNoLock) {
    NamedLock lock("");
    EXPECT_FALSE(lock.IsValid());
    EXPECT_EQ(lock.Acquire(0), WaitResult::Failed);
    EXPECT_FALSE(lock.Release());
}

TEST_F(NamedLockTest, SecondProcessWaitsUntilTheFirstReleases) {
    const std::string ready = dir_.File("ready");
    const std::string release = dir_.File("release");
    Process holder = StartHelper({"hold", name_, ready, release}, ready);

    NamedLock lock(name_);
    EXPECT_EQ(lock.Acquire(0), WaitResult::TimedOut);
    EXPECT_EQ(lock.Acquire(50), WaitResult::TimedOut);
    test::WriteFile(release, "go");
    EXPECT_EQ(lock.Acquire(20000), WaitResult::Acquired);
    int exitCode = -1;
    EXPECT_EQ(holder.Wait(20000, &exitCode), Process::WaitResult::Exited);
    EXPECT_EQ(exitCode, 0);

    // Now this process holds it: the other process cannot take it until it is released.
    EXPECT_EQ(RunHelper({"try", name_, "0"}), 1);
    lock.Release();
    EXPECT_EQ(RunHelper({"try", name_, "0"}), 0);
}

TEST_F(NamedLockTest, LockOfAnEndedProcessIsFree) {
    const std::string ready = dir_.File("ready");
    Process holder = StartHelper({"abandon", name_, ready}, ready);
    EXPECT_EQ(holder.Wait(20000), Process::WaitResult::Exited);
    NamedLock lock(name_);
    EXPECT_EQ(lock.Acquire(0), WaitResult::Acquired);
    lock.Release();
}

TEST_F(NamedLockTest, AlreadyExistedAcrossProcesses) {
    EXPECT_EQ(RunHelper({"existed", name_}), 0);
    {
        NamedLock mine(name_);
        EXPECT_EQ(RunHelper({"existed", name_}), 1);
    }
    EXPECT_EQ(RunHelper({"existed", name_}), 0);

    const std::string ready = dir_.File("ready");
    const std::string release = dir_.File("release");
    Process other = StartHelper({"open", name_, ready, release}, ready);
    NamedLock second(name_);
    EXPECT_TRUE(second.AlreadyExisted());
    test::WriteFile(release, "go");
    int exitCode = -1;
    EXPECT_EQ(other.Wait(20000, &exitCode), Process::WaitResult::Exited);
    EXPECT_EQ(exitCode, 0) << "the helper was first";
    second.Close();
    NamedLock third(name_);
    EXPECT_FALSE(third.AlreadyExisted()) << "the helper's handle ended with its process";
}

} // namespace
} // namespace platform
