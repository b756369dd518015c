/*
 * Starts a helper program with posix_spawn and talks to it over two pipes, one into its standard
 * input and one out of its standard output. ReadLine gathers output in buffered_ and hands it out
 * line by line, so bytes read beyond one line wait for the next call. Release sends a single
 * newline and closes the input pipe. Wait releases the child first, then collects its exit status
 * and forgets the pid, so a second Wait returns -1.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/paths.h"

extern char** environ;

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args) {
    int in[2];
    int out[2];
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0 and 1 survive the exec, while the O_CLOEXEC originals close. Otherwise
    // the child would keep a write end of its own input and never see end of file there.
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const std::string path = platform::PathAppend(platform::GetProgramFolder(), program);
    std::vector<std::string> argvText{path};
    argvText.insert(argvText.end(), args.begin(), args.end());
    // These pointers refer into argvText, so that vector must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> argv;
    for (std::string& arg : argvText) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    const int result = ::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    toChild_ = in[1];
    fromChild_ = out[0];
    if (result != 0) {
        pid_ = -1;
        throw std::runtime_error("cannot start " + path);
    }
}

ChildProcess::~ChildProcess() {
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

std::string ChildProcess::ReadLine(int timeoutMs) {
    for (;;) {
        const size_t end = buffered_.find('\n');
        if (end != std::string::npos) {
            std::string line = buffered_.substr(0, end);
            buffered_.erase(0, end + 1);
            return line;
        }
        // The timeout starts afresh for each chunk, not once for the whole line.
        pollfd fd{fromChild_, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs) <= 0) {
            return {};
        }
        char chunk[256];
        const ssize_t got = ::read(fromChild_, chunk, sizeof chunk);
        if (got <= 0) {
            return {};
        }
        buffered_.append(chunk, static_cast<size_t>(got));
    }
}

void ChildProcess::Release() {
    if (toChild_ >= 0) {
        [[maybe_unused]] const ssize_t written = ::write(toChild_, "\n", 1);
        ::close(toChild_);
        toChild_ = -1;
    }
}

int ChildProcess::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    Release();
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
