#pragma once
// A second process made by fork that runs a function of the test, optionally with other environment
// variables and as another user (when the tests run as root), and talks to the test in lines over two
// pipes. Fork before this process opens the locks or files the child is to meet: the child inherits
// open descriptors, and with them their locks.

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace stelltest {

// Users and a group that exist on every machine the tests run on as root, or need not exist at all.
inline constexpr uid_t kOtherUser = 65534;      // nobody
inline constexpr uid_t kThirdUser = 65533;      // a user without a name
inline constexpr gid_t kOperatorsGroup = 64999; // a group both of them are put in
inline bool RunningAsRoot() {
    return ::geteuid() == 0;
}

struct ChildUser {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// The lines channel as the child sees it.
class ChildChannel {
public:
    ChildChannel(int in, int out) : in_(in), out_(out) {}
    void Say(const std::string& line) const {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t ignored = ::write(out_, text.data(), text.size());
    }
    // The next line from the test; empty at end of input.
    std::string Hear() const {
        std::string line;
        char c = 0;
        while (::read(in_, &c, 1) == 1 && c != '\n') {
            line += c;
        }
        return line;
    }

private:
    int in_;
    int out_;
};

class ForkedChild {
public:
    using Body = std::function<int(const ChildChannel&)>;
    // Runs body in a child process with the variables of env set (nullopt: removed) and, when user is
    // given, as that user; the child's exit code is body's result (99: the set-up failed).
    explicit ForkedChild(Body body, std::vector<std::pair<std::string, std::optional<std::string>>> env = {},
                         std::optional<ChildUser> user = std::nullopt) {
        int toChild[2];
        int fromChild[2];
        if (::pipe2(toChild, O_CLOEXEC) != 0 || ::pipe2(fromChild, O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = ::fork();
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            ::close(toChild[1]);
            ::close(fromChild[0]);
            for (const auto& [name, value] : env) {
                if (value) {
                    ::setenv(name.c_str(), value->c_str(), 1);
                } else {
                    ::unsetenv(name.c_str());
                }
            }
            if (user && (::setgroups(user->groups.size(), user->groups.data()) != 0 || ::setgid(user->gid) != 0 ||
                         ::setuid(user->uid) != 0)) {
                ::_exit(99);
            }
            const int code = body(ChildChannel(toChild[0], fromChild[1]));
            ::_exit(code);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        toChild_ = toChild[1];
        fromChild_ = fromChild[0];
    }
    ~ForkedChild() {
        if (toChild_ >= 0) {
            ::close(toChild_);
        }
        if (pid_ > 0) {
            Wait();
        }
        if (fromChild_ >= 0) {
            ::close(fromChild_);
        }
    }
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    void Send(const std::string& line) const {
        const std::string text = line + "\n";
        [[maybe_unused]] const ssize_t ignored = ::write(toChild_, text.data(), text.size());
    }
    // The next line of the child; empty after timeoutMs or at the end of its output.
    std::string ReadLine(int timeoutMs = 20000) {
        for (;;) {
            const std::size_t end = buffered_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            pollfd pfd{fromChild_, POLLIN, 0};
            if (::poll(&pfd, 1, timeoutMs) <= 0) {
                return {};
            }
            char chunk[256];
            const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
            if (got <= 0) {
                return {};
            }
            buffered_.append(chunk, static_cast<std::size_t>(got));
        }
    }
    // Waits for the child to end; its exit code, -1 when it did not exit normally.
    int Wait() {
        if (pid_ <= 0) {
            return exitCode_;
        }
        int status = 0;
        if (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
        }
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    int exitCode_ = -1;
    std::string buffered_;
};

} // namespace stelltest
