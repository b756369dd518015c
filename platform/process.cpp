/*
 * Starts other programs and follows them until they end. RunProgram splits a command line by the
 * Windows quoting rules, then Process::Start resolves the program name and spawns it with a clean
 * signal state. Wait collects the exit status once and stores it, and Terminate ends in the same
 * Wait. A Process owns its child: when it is destroyed, moved over or reset before the end was
 * seen, the child runs on and a background thread reaps it.
 */
#include "platform/process.h"

#include "platform/file_text.h"
#include "platform/paths.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <dirent.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

bool EndsWithExe(std::string_view text) {
    if (text.size() < 4) {
        return false;
    }
    const std::string_view tail = text.substr(text.size() - 4);
    // Setting bit 0x20 turns an ASCII capital into its small letter, so ".EXE" and ".Exe" match
    // too, whatever the locale.
    return tail[0] == '.' && (tail[1] | 0x20) == 'e' && (tail[2] | 0x20) == 'x' && (tail[3] | 0x20) == 'e';
}

// A signal gives 128 plus its number, as shells report it: SIGKILL, number 9, gives 137.
int DecodeStatus(int status) {
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

// Setting the system's clock does not move this one, so a timeout in Wait keeps its length.
std::uint64_t MonotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

// The descriptor becomes readable when the child ends, which lets Wait sleep in poll. With -1, on
// a kernel or build without the call, Wait looks again at short intervals instead.
int OpenPidFd(pid_t pid) {
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? static_cast<int>(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

// A child nobody waits for any more is reaped when it ends, so that it leaves no zombie behind.
void ReapInBackground(pid_t pid) {
    // The thread gets its own copy of pid, because the Process it came from may be gone before the
    // child ends. An interrupted waitpid is repeated.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

// Windows file names match in any case ("plinthor.exe" starts Plinthor): when no file has the exact
// name, the one file of the folder whose name differs only in case is taken.
std::string WithFileNameCaseOnDisk(const std::string& path) {
    if (::access(path.c_str(), F_OK) == 0) {
        return path;
    }
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    const std::string_view name = std::string_view(path).substr(slash + 1);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return path;
    }
    std::string found;
    int matches = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (EqualNoCase(entry->d_name, name)) {
            found = entry->d_name;
            ++matches;
        }
    }
    ::closedir(dir);
    // With two candidates, say "Plinthor" and "PLINTHOR" for "plinthor", none is chosen and the
    // path comes back as it was.
    return matches == 1 ? PathAppend(folder, found) : path;
}

} // namespace

// "plinthor.exe" loses its ending, goes below the program's own folder and takes the spelling on
// disk. A name without a leading slash is looked for only there, not in PATH or the current
// folder; ".exe" alone gives an empty text.
std::string ResolveProgramPath(std::string_view program) {
    std::string name(program);
    if (EndsWithExe(name)) {
        name.resize(name.size() - 4);
    }
    if (name.empty()) {
        return name;
    }
    std::string path = name.front() == '/' ? name : PathAppend(GetProgramFolder(), name);
    return WithFileNameCaseOnDisk(path);
}

std::vector<std::string> SplitCommandLine(std::string_view commandLine) {
    std::vector<std::string> result;
    std::size_t i = 0;
    const std::size_t n = commandLine.size();
    while (true) {
        while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t')) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        std::string arg;
        bool quoted = false;
        // Blanks inside quotes belong to the argument, and an unclosed quote runs to the end of
        // the line. Quotes may start in the middle: a"b c"d is the one argument ab cd.
        while (i < n && (quoted || (commandLine[i] != ' ' && commandLine[i] != '\t'))) {
            if (commandLine[i] == '\\') {
                std::size_t slashes = 0;
                while (i < n && commandLine[i] == '\\') {
                    ++slashes;
                    ++i;
                }
                if (i < n && commandLine[i] == '"') {
                    // 2n backslashes and a quote: n backslashes and a quote mark; 2n+1: n backslashes and a literal
                    // quote.
                    arg.append(slashes / 2, '\\');
                    // After an even number the quote is left in place, and the next round takes it
                    // as a quote mark. After an odd number it is text and is skipped here.
                    if (slashes % 2 == 1) {
                        arg += '"';
                        ++i;
                    }
                } else {
                    // Backslashes not followed by a quote stand for themselves, so C:\a\b stays as
                    // written.
                    arg.append(slashes, '\\');
                }
                continue;
            }
            if (commandLine[i] == '"') {
                if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
                    arg += '"'; // "" inside quotes stands for one quote
                    i += 2;
                    continue;
                }
                quoted = !quoted;
                ++i;
                continue;
            }
            arg += commandLine[i++];
        }
        // Added even when empty, so a pair of quotes on its own passes an empty argument.
        result.push_back(std::move(arg));
    }
    return result;
}

Process::~Process() {
    if (pid_ > 0 && !exited_) {
        ReapInBackground(pid_);
    }
    if (pidFd_ >= 0) {
        ::close(pidFd_);
    }
}

Process::Process(Process&& other) noexcept
    : pid_(other.pid_), pidFd_(other.pidFd_), exited_(other.exited_), exitCode_(other.exitCode_) {
    // The source must forget the child, or its destructor would reap it and close the descriptor a
    // second time.
    other.pid_ = -1;
    other.pidFd_ = -1;
}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        // Takes over the present child, and its destructor lets go of it at the end of this block,
        // by the rules of ~Process.
        Process old(std::move(*this));
        pid_ = other.pid_;
        pidFd_ = other.pidFd_;
        exited_ = other.exited_;
        exitCode_ = other.exitCode_;
        other.pid_ = -1;
        other.pidFd_ = -1;
    }
    return *this;
}

void Process::Reset() {
    Process old(std::move(*this));
    // The move leaves these two as they were; without clearing them, Wait would report the
    // previous child's exit code for the next one.
    exited_ = false;
    exitCode_ = 0;
}

bool Process::Start(std::string_view program, const std::vector<std::string>& args) {
    Reset();
    const std::string path = ResolveProgramPath(program);
    if (path.empty()) {
        return false;
    }
    // Holds pointers into path and args, so both must stay unchanged until posix_spawn returns.
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) {
        return false;
    }
    // No handle of ours is inherited beyond the standard three.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // An ignored signal stays ignored across exec, as does a blocked one. SIGPIPE is put back to
    // its default and the mask emptied, so the new program does not inherit our settings.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags the two sets above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    // Takes path as it is, without a search in PATH.
    const int rc = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        return false;
    }
    pid_ = pid;
    pidFd_ = OpenPidFd(pid);
    return true;
}

Process::WaitResult Process::Wait(std::uint32_t timeoutMs, int* exitCode) {
    if (pid_ <= 0) {
        return WaitResult::Failed;
    }
    const std::uint64_t start = MonotonicMs();
    // Once the end was seen, the stored code is returned without another waitpid, since the number
    // may by then belong to another process. With a timeout of 0 the child is still looked at
    // once.
    while (!exited_) {
        int status = 0;
        const pid_t rc = ::waitpid(pid_, &status, WNOHANG);
        if (rc == pid_) {
            exited_ = true;
            exitCode_ = DecodeStatus(status);
            break;
        }
        if (rc < 0 && errno != EINTR) {
            return WaitResult::Failed;
        }
        const std::uint64_t elapsed = MonotonicMs() - start;
        if (timeoutMs != kInfinite && elapsed >= timeoutMs) {
            return WaitResult::TimedOut;
        }
        // Cannot wrap below zero, because elapsed is smaller than timeoutMs here. With 2500 ms
        // allowed and 1800 gone, 700 are left; longer rests are slept in pieces of at most 1000.
        const std::uint64_t left = timeoutMs == kInfinite ? 1000 : timeoutMs - elapsed;
        if (pidFd_ >= 0) {
            pollfd pfd{pidFd_, POLLIN, 0};
            ::poll(&pfd, 1, static_cast<int>(left < 1000 ? left : 1000));
        } else {
            // Without a descriptor nothing wakes us when the child ends, so the pause is at most 5
            // ms.
            timespec pause{0, static_cast<long>((left < 5 ? left : 5) * 1000000)};
            ::nanosleep(&pause, nullptr);
        }
    }
    if (exitCode != nullptr) {
        *exitCode = exitCode_;
    }
    return WaitResult::Exited;
}

bool Process::Terminate() {
    if (pid_ <= 0) {
        return false;
    }
    // Until it is reaped, a child keeps its number, so the signal cannot reach a stranger;
    // afterwards none is sent. The Wait below then reaps the child, or returns at once if that was
    // done.
    if (!exited_) {
        ::kill(pid_, SIGKILL);
    }
    return Wait(kInfinite) == WaitResult::Exited;
}

bool Process::RequestClose() {
    // SIGTERM can be handled or ignored by the program, so true means only that the request was
    // sent.
    return pid_ > 0 && !exited_ && ::kill(pid_, SIGTERM) == 0;
}

bool RunProgram(std::string_view commandLine, bool wait, bool checkExitCode, std::uint32_t timeoutMs) {
    std::vector<std::string> args = SplitCommandLine(commandLine);
    if (args.empty()) {
        return false;
    }
    const std::string program = args.front();
    args.erase(args.begin());
    Process process;
    if (!process.Start(program, args)) {
        return false;
    }
    if (!wait) {
        // Destroying process here hands the running child to the background thread.
        return true;
    }
    int exitCode = -1;
    const Process::WaitResult result = process.Wait(timeoutMs, &exitCode);
    // Without the check, true means only that the program started, even if the wait timed out. A
    // timeout does not end the child, and with the check it gives false.
    if (!checkExitCode) {
        return true;
    }
    return result == Process::WaitResult::Exited && exitCode == 0;
}

} // namespace platform
