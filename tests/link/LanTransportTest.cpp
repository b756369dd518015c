// The TCP transport without a monitor behind it: connect and its failures, the per-host lock.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LinkTestSupport.h"
#include "link/Brevmoor/CLanTransport.h"
#include "platform/named_lock.h"
#include "platform/process.h"
#include "support/ActionClock.h"

using linktest::LinkTestEnvironment;

namespace {

// A TCP listener on a loopback address and a port of its own; connections wait in its backlog.
class Listener {
public:
    // The port is left at 0, so bind picks a free one and getsockname reads it back. No test calls
    // accept: the kernel completes the handshake for connections in the backlog of 4, so a Connect
    // succeeds without a server thread. A failed step only records a test failure, and port_ then
    // stays 0.
    explicit Listener(std::uint32_t address) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(address);
        socklen_t length = sizeof a;
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd_, 4) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            ADD_FAILURE() << "no listener";
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { Close(); }
    // Setting fd_ to -1 lets the destructor run after an explicit Close without closing a
    // descriptor number that may by then belong to something else.
    void Close() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Builds 127.0.0.last in host byte order, for example Loopback(9) = 0x7F000009; Listener applies
// htonl itself. The argument has to stay within 0..255, or it spills into the other octets.
constexpr std::uint32_t Loopback(int last) {
    return (127u << 24) | static_cast<std::uint32_t>(last);
}

class LanTransportTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Lan};

    // openTimeout, in seconds, limits the wait for the host lock. The short default keeps a test
    // that waits in real time brief.
    LinkSettings Settings(int openTimeout = 2) {
        LinkSettings s = env.Settings();
        s.openTimeout = openTimeout;
        return s;
    }
};

TEST_F(LanTransportTest, ConnectsByAddressAndByName) {
    Listener listener(Loopback(1));
    CLanTransport transport(Settings());
    // Stale values from an imagined earlier exchange: Connect has to reset both, which the checks
    // for 0 and false below prove.
    transport.replyStatus = 2;
    transport.cancelled = true;
    EXPECT_GE(transport.Connect("127.0.0.1", listener.Port(), true, 3), 0);
    EXPECT_TRUE(transport.IsConnected());
    EXPECT_EQ(transport.port, listener.Port());
    EXPECT_TRUE(transport.noDrain);
    EXPECT_EQ(transport.timeoutSeconds, 3);
    EXPECT_EQ(transport.replyStatus, 0);
    EXPECT_FALSE(transport.cancelled);
    EXPECT_TRUE(env.LogHas("Trace: ////////// Connect to 127.0.0.1"));
    EXPECT_TRUE(transport.Disconnect());
    EXPECT_FALSE(transport.IsConnected());
    EXPECT_TRUE(env.LogHas("Trace: Disconnect //////////"));

    // The same transport is used again after Disconnect, now with a name to resolve. The log keeps
    // the host text as given and adds the resolved address in a line of its own.
    EXPECT_GE(transport.Connect("LOCALHOST", 0, false, 10), 0) << "port 0 keeps the port of before";
    EXPECT_EQ(transport.port, listener.Port());
    EXPECT_TRUE(env.LogHas("Trace: LOCALHOST is 127.0.0.1"));
    EXPECT_TRUE(env.LogHas("Trace: ////////// Connect to LOCALHOST"));
}

TEST_F(LanTransportTest, ConnectFailures) {
    int port = 0;
    {
        // The listener closes at the end of this block, which leaves a port number that was just
        // free and that nobody listens on. Connecting to it is refused at once (error 111,
        // ECONNREFUSED on Linux) instead of running into a timeout.
        Listener gone(Loopback(9));
        port = gone.Port();
    }
    CLanTransport transport(Settings());
    EXPECT_EQ(transport.Connect("127.0.0.9", port, false, 1), -1);
    EXPECT_FALSE(transport.IsConnected());
    EXPECT_TRUE(env.LogHas("ERROR: Cannot connect host \"127.0.0.9\" Port=" + std::to_string(port) + " Err=111"));

    // An empty host fails in the name lookup, before any connection attempt, and so logs another
    // error than the refused port above.
    EXPECT_EQ(transport.Connect("", port, false, 1), -1);
    bool logged = false;
    // Only the start of the line is compared, since rfind with position 0 matches nowhere else;
    // the error code after 0x is left open.
    for (const std::string& line : env.LogLines())
        logged = logged || line.rfind("ERROR: Failed to get host by name(). - 0x", 0) == 0;
    EXPECT_TRUE(logged);
}

class LanLockTest : public LanTransportTest {
protected:
    // clock has to be declared before useClock, which refers to it: members are built in this
    // order and destroyed in reverse. With the fake clock, lock waits show up as ticks of a
    // millisecond, so the tests can measure them exactly without spending the time.
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
};

// Two handles for one host: the second waits openTimeout seconds for the lock, then fails.
TEST_F(LanLockTest, HostLockedByAnotherHandle) {
    CLanTransport first(Settings());
    ASSERT_TRUE(first.AcquireHostLock("127.0.0.5"));
    // The thread captures the locals by reference, so it is joined before any of them goes away
    // and before the log is read.
    std::thread other([&] {
        CLanTransport second(Settings(2));
        std::uint64_t before = clock.TickCount();
        EXPECT_FALSE(second.AcquireHostLock("127.0.0.5"));
        EXPECT_GE(clock.TickCount() - before, 2000u);
        EXPECT_TRUE(second.AcquireHostLock("127.0.0.6"));
    });
    other.join();
    EXPECT_TRUE(env.LogHas("ERROR: 127.0.0.5 's LAN Port is locked"));
    EXPECT_TRUE(first.ReleaseHostLock());
    EXPECT_TRUE(first.ReleaseHostLock()) << "releasing without a lock succeeds";
    std::thread again([&] {
        CLanTransport third(Settings(2));
        EXPECT_TRUE(third.AcquireHostLock("127.0.0.5"));
    });
    again.join();
}

// The host lock belongs to the handle: a second open of the host on the thread that holds the first
// waits too, so one program never holds two connections to one monitor. It gets the host when the
// first handle closes meanwhile, else fails when its OpenTimeout has run out.
TEST_F(LanLockTest, SecondHandleOnTheSameThreadWaits) {
    // Held by pointer so that the clock's action below can destroy this handle in the middle of
    // another handle's wait.
    auto first = std::make_unique<CLanTransport>(Settings());
    ASSERT_TRUE(first->AcquireHostLock("127.0.0.5"));
    {
        CLanTransport second(Settings(2));
        const std::uint64_t before = clock.TickCount();
        EXPECT_FALSE(second.AcquireHostLock("127.0.0.5"));
        EXPECT_GE(clock.TickCount() - before, 2000u);
        EXPECT_TRUE(env.LogHas("ERROR: 127.0.0.5 's LAN Port is locked"));
    }
    // At tick 1500 the action destroys the first handle, and its destructor has to give the lock
    // back, as nothing here calls ReleaseHostLock. The third handle may wait 5000 ticks, so
    // getting the lock between 1500 and 3000 shows that it noticed the release and did not just
    // run out its time.
    stelltest::ActionClock closesFirst(stelltest::ActionClock::When::AtTick, 1500, [&] { first.reset(); });
    platform::ScopedClock useClosingClock(closesFirst);
    CLanTransport third(Settings(5));
    EXPECT_TRUE(third.AcquireHostLock("127.0.0.5"));
    EXPECT_GE(closesFirst.TickCount(), 1500u);
    EXPECT_LT(closesFirst.TickCount(), 3000u) << "had soon after the first handle closed";
}

TEST_F(LanLockTest, HostLockedByAnotherProcess) {
    // The holder is a separate process, so the refusal can only come from a lock that works across
    // processes. Once End has stopped it, the same transport object gets the host, so a failed try
    // does not spoil the handle.
    linktest::HeldByAnotherProgram holder("hold-lan", "127.0.0.7", env.Folder() / "ready");
    CLanTransport transport(Settings(2));
    EXPECT_FALSE(transport.AcquireHostLock("127.0.0.7"));
    EXPECT_TRUE(env.LogHas("ERROR: 127.0.0.7 's LAN Port is locked"));
    holder.End();
    EXPECT_TRUE(transport.AcquireHostLock("127.0.0.7"));
}

TEST_F(LanLockTest, CancelledWait) {
    CLanTransport first(Settings());
    ASSERT_TRUE(first.AcquireHostLock("127.0.0.5"));
    // The flag is already set when the wait begins. With a limit of 60 s, or 60000 ticks, staying
    // below 1000 ticks proves that the flag and not the timeout ended the wait; the log text
    // differs from the "is locked" one too.
    int cancel = 1;
    std::thread other([&] {
        CLanTransport second(Settings(60));
        second.cancelFlag = &cancel;
        EXPECT_FALSE(second.AcquireHostLock("127.0.0.5"));
    });
    other.join();
    EXPECT_TRUE(env.LogHas("ERROR: Opening 127.0.0.5 's LAN Port is canceled"));
    EXPECT_LT(clock.TickCount(), 1000u);
}

// An OpenTimeout of 0 still takes a free lock (one try without waiting).
TEST_F(LanLockTest, ZeroOpenTimeoutTriesOnce) {
    CLanTransport transport(Settings(0));
    EXPECT_TRUE(transport.AcquireHostLock("127.0.0.5"));
    std::thread other([&] {
        CLanTransport second(Settings(0));
        EXPECT_FALSE(second.AcquireHostLock("127.0.0.5"));
    });
    other.join();
    // The fake clock starts at 0, so any wait, by either handle, would show here.
    EXPECT_EQ(clock.TickCount(), 0u);
}

// Host texts from interface names never make a lock file outside the lock folder.
TEST_F(LanLockTest, LockNamesStayInTheLockFolder) {
    // Lists everything below the test's folder. Comparing a listing from before the lock with one
    // from after leaves only the paths that the lock created.
    auto entries = [&] {
        std::set<std::string> all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(env.Folder().Path()))
            all.insert(e.path().string());
        return all;
    };
    std::set<std::string> before = entries();
    CLanTransport transport(Settings());
    // Used unchanged as part of a path, this host text would climb out of the lock folder through
    // its ".." parts.
    ASSERT_TRUE(transport.AcquireHostLock("/../../ESCAPE/../X"));
    for (const std::string& path : entries()) {
        if (before.count(path) == 0) {
            EXPECT_EQ(std::filesystem::path(path).parent_path(), env.LockFolder()) << path;
        }
    }
    // The listing covers only the test's own folder, so a file that escaped to the folder above it
    // has to be looked for separately.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(env.Folder().Path()).parent_path() / "ESCAPE"));
}

// A lock released in time lets the waiting open go on (a real wait of a few hundred milliseconds).
TEST_F(LanTransportTest, WaitsUntilTheHostIsFree) {
    // Set once the holder has the lock; without this handshake the second handle could come first
    // and find the host free. The lock is given back when the holder's transport is destroyed at
    // the end of its thread.
    std::atomic<bool> held{false};
    std::thread holder([&] {
        CLanTransport first(Settings());
        ASSERT_TRUE(first.AcquireHostLock("127.0.0.8"));
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    while (!held)
        std::this_thread::yield();
    CLanTransport second(Settings(2));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(second.AcquireHostLock("127.0.0.8"));
    // The lower bound is 200 ms, not 300, because part of the holder's sleep may have passed
    // before start is taken. The 2 s limit leaves ample room above the 300 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    holder.join();
}

} // namespace
