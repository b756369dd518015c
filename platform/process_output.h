#pragma once
// Running a program to read what it prints: by absolute path, without a shell, with a time-out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProgramOutput {
    enum class Status { Exited, TimedOut, NotStarted };
    Status status = Status::NotStarted;
    int exitCode = -1;  // when Exited: the exit status (128 + signal when killed by a signal)
    std::string output; // standard output and standard error, interleaved as the program wrote them
};

// Runs the program at the absolute path `program` with `args` (without argv[0]), standard input from /dev/null,
// and collects its output up to maxBytes (the rest is read and dropped). A relative path is refused (NotStarted).
// A program still running after timeoutMs real milliseconds is killed and reaped (TimedOut).
ProgramOutput RunForOutput(const std::string& program, const std::vector<std::string>& args, std::uint32_t timeoutMs,
                           std::size_t maxBytes = 64 * 1024);

// RunForOutput with input written to the program's standard input, which is closed after it so that the program
// reads to its end. What a program leaves unread when it closes its input or ends is dropped; the time-out covers
// the writing as well.
ProgramOutput RunWithInput(const std::string& program, const std::vector<std::string>& args, std::string_view input,
                           std::uint32_t timeoutMs, std::size_t maxBytes = 64 * 1024);

} // namespace platform
