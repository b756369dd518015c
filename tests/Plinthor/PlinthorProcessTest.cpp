// The Plinthor program as its starter meets it: a real process on the offscreen platform or a virtual X screen.
#include "platform/process.h"
#include "tests/platform/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifdef PLINTHOR_HAVE_XCB
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The caller's environment without anything that chooses a window system, plus extra.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extra) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" || name == "ASAN_OPTIONS")
            continue;
        result.push_back(text);
    }
    // The toolkit keeps caches until the process ends; leaks are checked in the library tests.
    result.push_back("ASAN_OPTIONS=detect_leaks=0:abort_on_error=1");
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// A child process, ended and reaped if a test leaves it running.
class Child {
public:
    // Starts program with args; fdToPass, when given, becomes descriptor 3 of the child. stderr is captured.
    bool Start(const std::string& program, const std::vector<std::string>& args, const std::vector<std::string>& env,
               int fdToPass = -1) {
        int errPipe[2];
        if (::pipe2(errPipe, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
        if (fdToPass >= 0)
            posix_spawn_file_actions_adddup2(&actions, fdToPass, 3);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& entry : env)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(errPipe[1]);
        // Read without waiting: a child that is still running must not hold up a failing test.
        ::fcntl(errPipe[0], F_SETFL, O_NONBLOCK);
        errFd_ = errPipe[0];
        if (result != 0)
            pid_ = -1;
        return result == 0;
    }

    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (errFd_ >= 0)
            ::close(errFd_);
    }

    // The exit code once the child ended within timeout (128 + signal when a signal ended it); nothing else.
    std::optional<int> WaitExit(std::chrono::milliseconds timeout) {
        const auto deadline = Clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t done = ::waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (Clock::now() >= deadline)
                return std::nullopt;
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

    pid_t Id() const { return pid_; }
    void Signal(int signal) const {
        if (pid_ > 0)
            ::kill(pid_, signal);
    }

    // What the child has written to stderr so far.
    std::string ErrorOutput() {
        std::string text;
        char buffer[4096];
        ssize_t got;
        while (errFd_ >= 0 && (got = ::read(errFd_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(got));
        return text;
    }

private:
    pid_t pid_ = -1;
    int errFd_ = -1;
};

const std::string kPlinthor = PLINTHOR_PROGRAM;

// Whether the process catches SIGTERM yet, from the caught-signal mask the kernel shows for it. A close request sent
// before the program has set up its handler would end it as the default action does (exit status 143), which says
// nothing of how the program answers one: the tests wait for the handler, however slowly a loaded machine starts it.
bool CatchesCloseRequest(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1) & 1) != 0;
    }
    return false;
}

bool WaitUntilItCatchesCloseRequests(pid_t pid, std::chrono::milliseconds limit = 20s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!CatchesCloseRequest(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

TEST(PlinthorProcess, StartedByItsWindowsNameAndClosedByItsStarterItEndsWithExitCodeZero) {
    platform::test::TempDir dir;
    const std::string config = dir.File("screens.json");
    std::ofstream(config) << R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1366, "height": 768,)"
                             R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    platform::test::ScopedEnv platformChoice("QT_QPA_PLATFORM", "offscreen:configfile=" + config);
    platform::test::ScopedEnv sanitizer("ASAN_OPTIONS", "detect_leaks=0:abort_on_error=1");

    // Started the way the monitor preparation starts it: by its Windows name, from the program's folder.
    platform::Process plinthor;
    ASSERT_TRUE(plinthor.Start("plinthor.exe", {}));
    int exitCode = -1;
    // Started and showing: it does not end by itself.
    ASSERT_TRUE(WaitUntilItCatchesCloseRequests(plinthor.Id()));
    EXPECT_EQ(plinthor.Wait(500, &exitCode), platform::Process::WaitResult::TimedOut);
    ASSERT_TRUE(plinthor.RequestClose());
    ASSERT_EQ(plinthor.Wait(20000, &exitCode), platform::Process::WaitResult::Exited);
    EXPECT_EQ(exitCode, 0);
}

TEST(PlinthorProcess, WithoutAWindowSystemItEndsQuietlyWithExitCodeZero) {
    Child plinthor;
    ASSERT_TRUE(plinthor.Start(kPlinthor, {}, ChildEnvironment({})));
    EXPECT_EQ(plinthor.WaitExit(20s), std::optional<int>(0));
    EXPECT_EQ(plinthor.ErrorOutput(), "");
}

TEST(PlinthorProcess, IgnoresItsCommandLine) {
    Child plinthor;
    ASSERT_TRUE(
        plinthor.Start(kPlinthor, {"-platform", "no-such-platform"}, ChildEnvironment({"QT_QPA_PLATFORM=offscreen"})));
    ASSERT_TRUE(WaitUntilItCatchesCloseRequests(plinthor.Id())) << plinthor.ErrorOutput();
    EXPECT_EQ(plinthor.WaitExit(500ms), std::nullopt);
    plinthor.Signal(SIGTERM);
    EXPECT_EQ(plinthor.WaitExit(20s), std::optional<int>(0)) << plinthor.ErrorOutput();
}

#ifdef PLINTHOR_HAVE_XCB

// A virtual X screen of its own, on a display number the server picks.
class VirtualScreen {
public:
    bool Start(int width, int height) {
        if (::access(XVFB_PROGRAM, X_OK) != 0)
            return false;
        int ready[2];
        if (::pipe2(ready, O_CLOEXEC) != 0)
            return false;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        const bool started =
            server_.Start(XVFB_PROGRAM, {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
                          ChildEnvironment({}), ready[1]);
        ::close(ready[1]);
        std::string number;
        pollfd wait{ready[0], POLLIN, 0};
        char c;
        while (started && ::poll(&wait, 1, 10000) > 0 && ::read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(ready[0]);
        if (number.empty())
            return false;
        display_ = ":" + number;
        return true;
    }
    ~VirtualScreen() { server_.Signal(SIGTERM); }
    const std::string& Display() const { return display_; }

private:
    Child server_;
    std::string display_;
};

struct WindowBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const WindowBox&) const = default;
};

// A connection to the virtual screen that finds Plinthor's window by its class and types on it.
class XClient {
public:
    explicit XClient(const std::string& display) { connection_ = xcb_connect(display.c_str(), nullptr); }
    ~XClient() { xcb_disconnect(connection_); }
    bool Ok() const { return xcb_connection_has_error(connection_) == 0; }

    xcb_window_t Root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

    // A mapped top-level window whose class is className, or 0.
    xcb_window_t FindViewableWindow(const std::string& className) {
        xcb_window_t found = 0;
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection_, xcb_query_tree(connection_, Root()), nullptr);
        if (tree == nullptr)
            return 0;
        xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && found == 0; ++i) {
            if (ClassOf(children[i]) == className && IsViewable(children[i]))
                found = children[i];
        }
        free(tree);
        return found;
    }

    WindowBox Geometry(xcb_window_t window) {
        WindowBox box;
        if (xcb_get_geometry_reply_t* reply =
                xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr)) {
            box = {reply->x, reply->y, reply->width, reply->height};
            free(reply);
        }
        return box;
    }

    void PressKey(xcb_window_t window, unsigned keysym) {
        xcb_keycode_t code = KeycodeOf(keysym);
        for (std::uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t event{};
            event.response_type = type;
            event.detail = code;
            event.root = Root();
            event.event = window;
            event.same_screen = 1;
            xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
        }
        xcb_flush(connection_);
    }

private:
    std::string ClassOf(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256), nullptr);
        if (reply == nullptr)
            return {};
        // Instance name, NUL, class name, NUL.
        const std::string value(static_cast<const char*>(xcb_get_property_value(reply)),
                                static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        free(reply);
        const std::size_t split = value.find('\0');
        if (split == std::string::npos)
            return {};
        return std::string(value.c_str() + split + 1);
    }

    bool IsViewable(xcb_window_t window) {
        xcb_get_window_attributes_reply_t* reply =
            xcb_get_window_attributes_reply(connection_, xcb_get_window_attributes(connection_, window), nullptr);
        const bool viewable = reply != nullptr && reply->map_state == XCB_MAP_STATE_VIEWABLE;
        free(reply);
        return viewable;
    }

    xcb_keycode_t KeycodeOf(unsigned keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        xcb_keycode_t code = 0;
        if (reply != nullptr) {
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
            for (int i = 0; i < count * reply->keysyms_per_keycode && code == 0; ++i) {
                if (syms[i] == keysym)
                    code = static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
            }
            free(reply);
        }
        return code;
    }

    xcb_connection_t* connection_;
};

TEST(PlinthorProcess, OnAnXScreenItCoversTheScreenAndEscEndsItWithExitCodeZero) {
    VirtualScreen screen;
    if (!screen.Start(1280, 720))
        GTEST_SKIP() << "no virtual X screen could be started";
    Child plinthor;
    ASSERT_TRUE(plinthor.Start(kPlinthor, {}, ChildEnvironment({"DISPLAY=" + screen.Display()})));

    XClient client(screen.Display());
    ASSERT_TRUE(client.Ok());
    xcb_window_t window = 0;
    for (auto deadline = Clock::now() + 20s; window == 0 && Clock::now() < deadline;) {
        window = client.FindViewableWindow("TEST2");
        if (window == 0)
            std::this_thread::sleep_for(20ms);
    }
    ASSERT_NE(window, 0u) << "no window of class TEST2 appeared\n" << plinthor.ErrorOutput();

    // Without a window manager the full-screen window is placed over the whole screen by the program itself.
    for (auto deadline = Clock::now() + 5s;
         !(client.Geometry(window) == WindowBox{0, 0, 1280, 720}) && Clock::now() < deadline;)
        std::this_thread::sleep_for(20ms);
    const WindowBox box = client.Geometry(window);
    EXPECT_EQ(box, (WindowBox{0, 0, 1280, 720})) << box.x << "," << box.y << " " << box.width << "x" << box.height;

    // Tab and Pause leave it running; Esc ends it.
    constexpr unsigned kTab = 0xff09, kPause = 0xff13, kEscape = 0xff1b;
    client.PressKey(window, kTab);
    client.PressKey(window, kPause);
    EXPECT_EQ(plinthor.WaitExit(300ms), std::nullopt);
    client.PressKey(window, kEscape);
    EXPECT_EQ(plinthor.WaitExit(20s), std::optional<int>(0)) << plinthor.ErrorOutput();
}

#endif

} // namespace
