/*
 * Starts a program with posix_spawn, feeds its standard input from memory when asked, and gathers
 * its output until it ends or a deadline passes. Both public functions go through Run, which
 * creates the channels, has Spawn start the child, moves bytes in one poll loop and then reaps the
 * child. A single deadline, taken just after the start, covers writing, reading and waiting for
 * the end.
 */
#include "platform/process_output.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

// Signal 9 gives 128 + 9 = 137, the same number as a program that itself exits with 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Spawns program with stdout and stderr on writeEnd, stdin on inputFd or, for -1, on /dev/null; -1 on failure.
pid_t Spawn(const std::string& program, const std::vector<std::string>& args, int inputFd, int writeEnd) {
    // The pointers borrow the text of program and args, so both must stay unchanged until
    // posix_spawn returns.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return -1;
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 1);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 2);
    // File actions run in the order added, so this must come last: earlier, it would close
    // writeEnd and inputFd before they are duplicated onto 0, 1 and 2.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigfillset(&defaults);
    // Ignored signals and the signal mask survive an exec; without this reset the child would
    // start with whatever this process ignores or blocks.
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The -1 left behind makes a second call harmless and tells Run's loop that this direction is
// finished.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

int WaitForChild(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return DecodeStatus(status);
}

// The program's standard input is one end of a socket pair rather than a pipe, so that writing to a program that
// stopped reading fails with EPIPE (MSG_NOSIGNAL) instead of raising SIGPIPE in this process.
ProgramOutput Run(const std::string& program, const std::vector<std::string>& args, const std::string_view* input,
                  std::uint32_t timeoutMs, std::size_t maxBytes) {
    ProgramOutput result;
    if (program.empty() || program.front() != '/')
        return result;
    int fds[2];
    // Close-on-exec keeps programs started elsewhere in this process from inheriting the write
    // end, which would delay the end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return result;
    int inputFds[2] = {-1, -1};
    if (input != nullptr && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, inputFds) != 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return result;
    }
    const pid_t pid = Spawn(program, args, inputFds[1], fds[1]);
    ::close(fds[1]);
    // The child's ends must be closed here too: a write end left open would keep read from ever
    // reporting the end of the output.
    CloseFd(inputFds[1]);
    int outputFd = fds[0];
    int inputFd = inputFds[0];
    if (pid < 0) {
        CloseFd(outputFd);
        CloseFd(inputFd);
        return result;
    }
    std::size_t written = 0;
    if (inputFd >= 0) {
        ::shutdown(inputFd, SHUT_RD);
        // Empty input becomes an immediate end of file. Otherwise the socket is made non-blocking,
        // so that a large send cannot stall the loop past the deadline.
        if (input->empty())
            CloseFd(inputFd);
        else
            ::fcntl(inputFd, F_SETFL, ::fcntl(inputFd, F_GETFL) | O_NONBLOCK);
    }

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    bool timedOut = false;
    char buffer[4096];
    // Reading and writing share one loop because a program may fill the output pipe before it has
    // read all its input; writing everything first could then block both sides.
    while (outputFd >= 0 || inputFd >= 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd polled[2];
        nfds_t count = 0;
        // Closed descriptors are left out, so slots shift: input is slot 1 while output is open
        // and slot 0 afterwards.
        const int outputSlot = outputFd >= 0 ? static_cast<int>(count) : -1;
        if (outputFd >= 0)
            polled[count++] = {outputFd, POLLIN, 0};
        const int inputSlot = inputFd >= 0 ? static_cast<int>(count) : -1;
        if (inputFd >= 0)
            polled[count++] = {inputFd, POLLOUT, 0};
        const int ready = ::poll(polled, count, static_cast<int>(left));
        if (ready <= 0)
            continue; // EINTR or the deadline, which is checked at the top
        if (inputSlot >= 0 && polled[inputSlot].revents != 0) {
            const ssize_t n = ::send(inputFd, input->data() + written, input->size() - written, MSG_NOSIGNAL);
            if (n > 0)
                written += static_cast<std::size_t>(n);
            if (written == input->size() || (n < 0 && errno != EAGAIN && errno != EINTR))
                CloseFd(inputFd); // all written, or the program reads no more
        }
        if (outputSlot >= 0 && polled[outputSlot].revents != 0) {
            const ssize_t n = ::read(outputFd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                CloseFd(outputFd); // every writer closed: the program ended (or closed its output)
                continue;
            }
            // With maxBytes 65536 and 65000 bytes held, a read of 4096 adds only 536. Reading goes
            // on past the limit so that the program never blocks on a full pipe.
            const std::size_t room = maxBytes - std::min(maxBytes, result.output.size());
            result.output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
        }
    }
    CloseFd(outputFd);
    CloseFd(inputFd);
    // A program that closed its output may still run: it gets the rest of the time to end.
    int status = 0;
    // waitpid has no time-out of its own, so the child is polled every 2 ms or so.
    while (!timedOut) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            result.exitCode = DecodeStatus(status);
            result.status = ProgramOutput::Status::Exited;
            return result;
        }
        if (done < 0 && errno != EINTR)
            break;
        if (Clock::now() >= deadline)
            timedOut = true;
        else
            ::usleep(2000);
    }
    // The child has not been reaped yet, so its pid cannot belong to another process. Output
    // gathered so far stays in the result, and exitCode stays -1.
    if (timedOut) {
        ::kill(pid, SIGKILL);
        WaitForChild(pid);
        result.status = ProgramOutput::Status::TimedOut;
        return result;
    }
    result.exitCode = WaitForChild(pid);
    result.status = ProgramOutput::Status::Exited;
    return result;
}

} // namespace

ProgramOutput RunForOutput(const std::string& program, const std::vector<std::string>& args, std::uint32_t timeoutMs,
                           std::size_t maxBytes) {
    return Run(program, args, nullptr, timeoutMs, maxBytes);
}

ProgramOutput RunWithInput(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                           std::uint32_t timeoutMs, std::size_t maxBytes) {
    // Even an empty input is passed as a non-null pointer, so the program gets a socket at end of
    // file rather than /dev/null.
    return Run(program, args, &input, timeoutMs, maxBytes);
}

} // namespace platform
