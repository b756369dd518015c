#pragma once
// Starting other programs: by absolute path, without a shell, optionally waiting for the exit code.
// A program named "x.exe" is started as "x"; a bare program name is looked for in the program's folder.

#include <cstdint>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace platform {

// The file that starting program runs: ".exe" (any case) dropped; a relative name taken from the
// program's folder; an absolute path kept; when no file has the exact name, the only one whose name
// differs just in case ("plinthor.exe" runs Plinthor). No search of $PATH.
std::string ResolveProgramPath(std::string_view program);

// Splits a Windows command line into the program and its arguments (quotes group blanks, the
// backslash rules of the Windows C runtime).
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

// A started child process. Destroying it neither waits for the child nor ends it; a child that was
// never waited for is reaped in the background when it ends.
class Process {
public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
    enum class WaitResult { Exited, TimedOut, Failed };

    Process() = default;
    ~Process();
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts program (ResolveProgramPath) with args (without argv[0]); no descriptor beyond stdin,
    // stdout and stderr is inherited; environment and current folder are the caller's. False on failure.
    bool Start(std::string_view program, const std::vector<std::string>& args);
    bool IsRunning() const { return pid_ > 0 && !exited_; }
    pid_t Id() const { return pid_; }
    // Waits up to timeoutMs real milliseconds; exitCode receives the exit status (128 + signal when
    // killed by a signal).
    WaitResult Wait(std::uint32_t timeoutMs, int* exitCode = nullptr);
    // Ends the child at once (SIGKILL) and reaps it.
    bool Terminate();
    // Asks the child to end (SIGTERM).
    bool RequestClose();

private:
    void Reset();
    pid_t pid_ = -1;
    int pidFd_ = -1;
    bool exited_ = false;
    int exitCode_ = 0;
};

// Starts commandLine (SplitCommandLine) as a new process. Without wait: true when it started. With
// wait: waits up to timeoutMs; with checkExitCode true only when it ended with exit code 0 (still
// running counts as failure); without checkExitCode true. Never ends the process.
bool RunProgram(std::string_view commandLine, bool wait, bool checkExitCode, std::uint32_t timeoutMs = 60000);

} // namespace platform
