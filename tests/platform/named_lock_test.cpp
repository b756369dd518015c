#include "platform/named_lock.h"

#include "platform/clock.h"
#include "platform/process.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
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
