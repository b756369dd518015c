/*
 * Runs one program at a time as a child process and exchanges text with it through a socket pair
 * (its input) and a pipe (its output and errors). Start forks on a helper thread that then waits
 * until the child has been reaped, since the child is killed when that thread ends. Write and
 * ReadUntil use this side's descriptors; Running and Stop reap the child, close them and let the
 * helper go. A value of -1 in pid_, input_ or output_ means there is none. The mutex guards only
 * the handshake with the helper thread.
 */
#include "platform/child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

constexpr int kCancelCheckMs = 50;

// Setting fd to -1 makes a second call harmless; the old number may by then belong to another open
// file.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// In the new process, before exec: only calls that are safe after fork in a threaded program.
[[noreturn]] void ExecChild(const char* path, char* const* argv, int inputFd, int outputFd, pid_t parent) {
    // Killed when the starting thread ends; a parent that is gone already leaves nobody to ask.
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(127);
    // A copy made by dup2 does not carry the close-on-exec flag, so the three standard streams
    // outlive the exec while everything from 3 up is closed.
    if (::dup2(inputFd, 0) < 0 || ::dup2(outputFd, 1) < 0 || ::dup2(outputFd, 2) < 0)
        ::_exit(127);
    ::syscall(SYS_close_range, 3u, ~0u, 0u);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    // An ignored signal stays ignored across exec, so the program would inherit that from this
    // process. The calls for SIGKILL and SIGSTOP fail, which does not matter.
    for (int signal = 1; signal < NSIG; ++signal)
        ::sigaction(signal, &defaults, nullptr);
    // The mask of blocked signals is inherited too; emptied, it lets the program receive signals
    // that the forking thread had blocked.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(path, argv, environ);
    ::_exit(127);
}

} // namespace

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& args) {
    // This also joins an earlier helper thread: assigning a new std::thread to parent_ while it is
    // joinable would terminate the process.
    Stop();
    if (program.empty() || program.front() != '/')
        return false;
    // Built before the fork because allocating memory in the child of a threaded program can
    // deadlock. The pointers borrow the caller's strings.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    // Input through a socket pair, so that writing to a program that stopped reading fails instead of raising
    // SIGPIPE here.
    int inputPair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputPair) != 0)
        return false;
    int outputPipe[2];
    if (::pipe2(outputPipe, O_CLOEXEC) != 0) {
        ::close(inputPair[0]);
        ::close(inputPair[1]);
        return false;
    }
    // The program is started from a thread of this object's own, which stays until the program has been stopped.
    spawned_ = false;
    released_ = false;
    pid_t pid = -1;
    // The lambda borrows Start's locals by reference. That holds because Start waits for spawned_,
    // and after setting it the thread touches only members.
    parent_ = std::thread([&, this] {
        const pid_t parent = ::getpid();
        const pid_t child = ::fork();
        if (child == 0)
            ExecChild(program.c_str(), argv.data(), inputPair[1], outputPipe[1], parent);
        std::unique_lock<std::mutex> lock(mutex_);
        pid = child;
        spawned_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The child's ends may be closed only once the fork is done. Kept open here, the pipe's
        // write end would stop ReadUntil from ever seeing the end of the output.
        changed_.wait(lock, [this] { return spawned_; });
    }
    ::close(inputPair[1]);
    ::close(outputPipe[1]);
    if (pid < 0) {
        ::close(inputPair[0]);
        ::close(outputPipe[0]);
        // The helper waits for released_ even when the fork failed.
        ReleaseParent();
        return false;
    }
    ::shutdown(inputPair[0], SHUT_RD);
    pid_ = pid;
    input_ = inputPair[0];
    output_ = outputPipe[0];
    return true;
}

// Call it only after the child has been reaped, or the end of the thread kills the child. The flag
// changes under the mutex so that the helper cannot miss the wake-up.
void ChildProcess::ReleaseParent() {
    if (!parent_.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
    }
    changed_.notify_all();
    parent_.join();
}

// Asking has a side effect: once the program has exited, both descriptors are closed, and output
// not yet read is lost.
bool ChildProcess::Running() {
    if (pid_ < 0)
        return false;
    int status = 0;
    pid_t done = -1;
    do {
        done = ::waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0)
        return true;
    pid_ = -1; // reaped (or not ours any more)
    CloseFd(input_);
    CloseFd(output_);
    ReleaseParent();
    return false;
}

// send may take only part of the text, so the loop goes on with the rest. An empty text succeeds
// even without a program.
bool ChildProcess::Write(std::string_view text) {
    while (!text.empty()) {
        if (input_ < 0)
            return false;
        const ssize_t n = ::send(input_, text.data(), text.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

ChildProcess::ReadEnd ChildProcess::ReadUntil(std::string& output, const std::function<bool(std::string_view)>& done,
                                              std::uint32_t timeoutMs, const std::function<bool()>& cancelled,
                                              std::size_t maxBytes) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buffer[4096];
    for (;;) {
        // Asked before any read, so text already in output can satisfy it, and text from the last
        // read still counts when the time has just run out.
        if (done && done(output))
            return ReadEnd::Done;
        if (cancelled && cancelled())
            return ReadEnd::Cancelled;
        if (output_ < 0)
            return ReadEnd::Ended;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return ReadEnd::TimedOut;
        pollfd polled{output_, POLLIN, 0};
        // With 1200 ms left the wait is 50 ms when there is a cancel check, else the full 1200 ms.
        const int slice = cancelled ? std::min<int>(static_cast<int>(left), kCancelCheckMs) : static_cast<int>(left);
        const int ready = ::poll(&polled, 1, slice);
        if (ready <= 0)
            continue; // EINTR or the slice: the deadline and the flag are checked at the top
        const ssize_t n = ::read(output_, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0) {
            // Only the pipe is finished here; the process stays unreaped until Running or Stop.
            CloseFd(output_);
            continue;
        }
        // With maxBytes 65536 and 65000 bytes held, a read of 4096 adds 536. The inner min keeps
        // the subtraction from wrapping when output is already longer. Reading goes on past the
        // limit so that the program does not block on a full pipe.
        const std::size_t room = maxBytes - std::min(maxBytes, output.size());
        output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
    }
}

void ChildProcess::Stop() {
    CloseFd(input_);
    CloseFd(output_);
    if (pid_ >= 0) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        // SIGKILL cannot be caught, so this blocking wait ends, and it leaves no zombie behind.
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    ReleaseParent();
}

} // namespace platform
