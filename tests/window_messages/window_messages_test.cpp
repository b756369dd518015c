// Window messages between processes: posting by class, the receiving window's socket, stale sockets of
// ended processes, and the runtime folder.
#include "platform/window_messages.h"

#include "tests/platform/test_support.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using platform::test::ScopedEnv;
using platform::test::TempDir;

constexpr char kClass[] = "Vantrel_Merrowgate_Server_ClassName";

// Each test gets its own temporary runtime folder, so sockets left by one test can't be found by
// the next.
class WindowMessagesTest : public ::testing::Test {
protected:
    // The class is registered again for each test. A repeated registration also returns true, so
    // this works when one process runs several tests.
    void SetUp() override { ASSERT_TRUE(platform::RegisterWindowClass(kClass)); }

    TempDir runtime_;
    // Declared after runtime_ because its initialiser calls runtime_.Path(); members are built in
    // declaration order and destroyed in reverse.
    ScopedEnv env_{"STELL_RUNTIME_DIR", runtime_.Path()};
};

// A child process that opens the class's window, reports on a pipe and then, unless killed first, reports
// the first message it receives.
class WindowProcess {
public:
    // The child opens the receiver after the fork, so the window belongs to the child's process.
    // The child leaves through _exit, so neither the receiver's destructor nor the test
    // framework's exit handlers run there. If the pipe fails, both members stay -1 and Opened()
    // returns false.
    explicit WindowProcess(const char* className) {
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            platform::WindowClassReceiver receiver;
            const char opened = receiver.Open(className) ? 'o' : 'f';
            // Sent before the wait, so the parent can block in Opened() until the outcome of Open
            // is known.
            [[maybe_unused]] ssize_t n = ::write(fds[1], &opened, 1);
            platform::WindowMessage message;
            // The limited wait lets the child end by itself when no message comes.
            if (receiver.Wait(10000, message)) {
                n = ::write(fds[1], &message, sizeof message);
            }
            ::_exit(0);
        }
        ::close(fds[1]);
        // The parent's copy of the write end is closed, so a read here returns 0 once the child
        // has ended instead of blocking.
        fromChild_ = fds[0];
    }
    ~WindowProcess() {
        Kill();
        if (fromChild_ >= 0) {
            ::close(fromChild_);
        }
    }
    // Blocks for the child's first byte and consumes it. Call it once, before Received(), which
    // would otherwise take this byte as the start of the message.
    bool Opened() {
        char c = 0;
        return ::read(fromChild_, &c, 1) == 1 && c == 'o';
    }
    // A child that ended without a message gives a read of 0 bytes, hence false.
    bool Received(platform::WindowMessage& message) {
        return ::read(fromChild_, &message, sizeof message) == static_cast<ssize_t>(sizeof message);
    }
    // SIGKILL leaves the child no chance to remove its socket, which the stale socket test needs.
    // Waiting for the child makes sure its descriptors are closed before this returns.
    void Kill() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // Keeps the destructor's second Kill() from signalling a process that has since been
            // given the same id.
            pid_ = -1;
        }
    }

private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
};

TEST_F(WindowMessagesTest, PostingToAClassWithoutWindowDoesNothing) {
    EXPECT_FALSE(platform::FindWindowClass(kClass));
    EXPECT_FALSE(platform::PostClassMessage(kClass, 1124));
    // A failed post must not leave a file behind either.
    EXPECT_EQ(platform::test::CountEntries(runtime_.Path()), 0);
}

TEST_F(WindowMessagesTest, MessagesArriveInOrderWithBothParameters) {
    platform::WindowClassReceiver window;
    ASSERT_TRUE(window.Open(kClass));
    EXPECT_TRUE(platform::FindWindowClass(kClass));
    ASSERT_TRUE(platform::PostClassMessage(kClass, 1124));
    // All 64 bits set and a negative number show that neither parameter is shortened or loses its
    // sign on the way.
    ASSERT_TRUE(platform::PostClassMessage(kClass, 1125, 0xFFFFFFFFFFFFFFFFull, -7));
    platform::WindowMessage message;
    ASSERT_TRUE(window.Wait(5000, message));
    EXPECT_EQ(message.message, 1124u);
    // Parameters left out of the first post arrive as 0.
    EXPECT_EQ(message.wParam, 0u);
    EXPECT_EQ(message.lParam, 0);
    ASSERT_TRUE(window.Receive(message));
    EXPECT_EQ(message.message, 1125u);
    EXPECT_EQ(message.wParam, 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ(message.lParam, -7);
    EXPECT_FALSE(window.Receive(message));
    EXPECT_FALSE(window.Wait(10, message));
}

TEST_F(WindowMessagesTest, DatagramsThatAreNoMessagesAreDropped) {
    platform::WindowClassReceiver window;
    ASSERT_TRUE(window.Open(kClass));
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = platform::WindowClassSocketPath(kClass);
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    // Five bytes are not a whole message. They are queued ahead of the valid post, so the single
    // Wait below has to pass over them.
    ASSERT_EQ(::sendto(fd, "hello", 5, 0, reinterpret_cast<sockaddr*>(&address), sizeof address), 5);
    ::close(fd);
    ASSERT_TRUE(platform::PostClassMessage(kClass, 1126, 3, 4));
    platform::WindowMessage message;
    ASSERT_TRUE(window.Wait(5000, message));
    EXPECT_EQ(message.message, 1126u);
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(message.lParam, 4);
}

TEST_F(WindowMessagesTest, OneWindowPerClassAndTheSocketGoesWithIt) {
    platform::WindowClassReceiver first;
    ASSERT_TRUE(first.Open(kClass));
    const std::string path = platform::WindowClassSocketPath(kClass);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // The mask leaves the permission bits: the owner may read and write, nobody else.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    platform::WindowClassReceiver second;
    EXPECT_FALSE(second.Open(kClass));
    first.Close();
    EXPECT_FALSE(platform::test::Exists(path));
    EXPECT_FALSE(platform::FindWindowClass(kClass));
    // The receiver whose Open failed before can open the class once the first has closed it.
    EXPECT_TRUE(second.Open(kClass));
}

TEST_F(WindowMessagesTest, AnUnregisteredClassGetsNoWindow) {
    platform::WindowClassReceiver window;
    EXPECT_FALSE(window.Open("Never_Registered_ClassName"));
    EXPECT_FALSE(platform::RegisterWindowClass(""));
    // The explicit length 3 keeps the zero byte in the name; a plain literal would end at "a".
    EXPECT_FALSE(platform::RegisterWindowClass(std::string_view("a\0b", 3)));
    EXPECT_TRUE(platform::RegisterWindowClass(kClass)); // again: already registered
}

TEST_F(WindowMessagesTest, AWindowOfAnotherProcessReceivesAndKeepsItsClass) {
    WindowProcess other(kClass);
    // Waiting here makes sure the other process holds the class before this one tries to open it.
    ASSERT_TRUE(other.Opened());
    platform::WindowClassReceiver mine;
    EXPECT_FALSE(mine.Open(kClass));
    ASSERT_TRUE(platform::PostClassMessage(kClass, platform::kWmRestoreAndActivate, 1, 2));
    platform::WindowMessage message;
    ASSERT_TRUE(other.Received(message));
    EXPECT_EQ(message.message, platform::kWmRestoreAndActivate);
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_EQ(message.lParam, 2);
}

TEST_F(WindowMessagesTest, TheSocketOfAnEndedProcessIsStaleAndTakenOver) {
    WindowProcess other(kClass);
    ASSERT_TRUE(other.Opened());
    other.Kill();
    const std::string path = platform::WindowClassSocketPath(kClass);
    // The file outlives its process, so its presence alone must not count as a window.
    EXPECT_TRUE(platform::test::Exists(path));
    EXPECT_FALSE(platform::FindWindowClass(kClass));
    EXPECT_FALSE(platform::PostClassMessage(kClass, 1124));

    platform::WindowClassReceiver mine;
    // Opening succeeds with the dead process's socket file still in place.
    ASSERT_TRUE(mine.Open(kClass));
    ASSERT_TRUE(platform::PostClassMessage(kClass, 1124));
    platform::WindowMessage message;
    EXPECT_TRUE(mine.Wait(5000, message));
}

TEST_F(WindowMessagesTest, SocketNamesStayInTheRuntimeFolder) {
    const std::string path = platform::WindowClassSocketPath("../x/..\\y");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(runtime_.Path() + "/", 0), 0u);
    // The search starts just past the folder's separator, so finding no further slash means the
    // name is a single entry in the folder.
    EXPECT_EQ(path.find('/', runtime_.Path().size() + 1), std::string::npos);
    EXPECT_NE(platform::WindowClassSocketPath("A"), platform::WindowClassSocketPath("a"));
    EXPECT_EQ(platform::WindowClassSocketPath(""), "");
}

TEST_F(WindowMessagesTest, APathTooLongForASocketGivesNoWindow) {
    // A Unix socket address holds 108 bytes on Linux, and this adds 101 characters to the runtime
    // path before the socket's own name.
    const std::string deep = runtime_.Path() + "/" + std::string(100, 'd');
    ScopedEnv longer("STELL_RUNTIME_DIR", deep);
    EXPECT_EQ(platform::WindowClassSocketPath(kClass), "");
    platform::WindowClassReceiver window;
    EXPECT_FALSE(window.Open(kClass));
    EXPECT_FALSE(platform::PostClassMessage(kClass, 1124));
}

// Without the fixture, which would set STELL_RUNTIME_DIR and hide the default folder.
TEST(WindowMessagesFolderTest, DefaultFolderIsAPrivateFolderInTheUsersRuntimeFolder) {
    TempDir runtime;
    ScopedEnv noOverride("STELL_RUNTIME_DIR", std::nullopt);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path());
    const std::string folder = platform::GetRuntimeFolder();
    EXPECT_EQ(folder, runtime.Path() + "/stellwarden-windows");
    struct stat st {};
    ASSERT_EQ(::stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(WindowMessagesFolderTest, AFolderPreparedAsALinkIsNotUsed) {
    TempDir runtime;
    TempDir elsewhere;
    ScopedEnv noOverride("STELL_RUNTIME_DIR", std::nullopt);
    ScopedEnv xdg("XDG_RUNTIME_DIR", runtime.Path());
    // The link leads to a real folder, so a check that follows links would accept it.
    ASSERT_EQ(::symlink(elsewhere.Path().c_str(), (runtime.Path() + "/stellwarden-windows").c_str()), 0);
    EXPECT_EQ(platform::GetRuntimeFolder(), "");
    EXPECT_FALSE(platform::PostClassMessage(kClass, 1124));
}

} // namespace
