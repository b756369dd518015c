#pragma once
// A program that runs beside this one for a while and is talked to through its standard input and output. It never
// outlives this program: it is asked to be killed when its parent thread ends (so also when this program ends or is
// killed), and the object kills and reaps it when it goes. The parent thread is the object's own, which lives until
// the program is stopped: the thread that calls Start may end before the program.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <mutex>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace platform {

class ChildProcess {
public:
    enum class ReadEnd {
        Done,      // the caller's condition was met
        Ended,     // the program closed its output (it ended)
        TimedOut,  // the time ran out first
        Cancelled, // the cancel flag was set
    };

    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts the program at the absolute path `program` with `args` (without argv[0]), its standard output and error
    // on one pipe to this object, its standard input from this object. A relative path is refused. False when the
    // program could not be started; a running program is stopped first.
    bool Start(const std::string& program, const std::vector<std::string>& args);
    // True while the program runs.
    bool Running();
    pid_t Pid() const { return pid_; }
    // Writes text to the program's standard input; false when it takes no more.
    bool Write(std::string_view text);
    // Appends what the program prints to `output` until `done(output)` returns true, the program closes its output,
    // timeoutMs real milliseconds pass or `cancelled()` returns true (asked at least every 50 ms). `done` and
    // `cancelled` may be empty (read to the end; no cancel). Output beyond maxBytes in `output` is dropped.
    ReadEnd ReadUntil(std::string& output, const std::function<bool(std::string_view)>& done, std::uint32_t timeoutMs,
                      const std::function<bool()>& cancelled = {}, std::size_t maxBytes = 64 * 1024);
    // Kills the program (when it still runs) and reaps it.
    void Stop();

private:
    // Lets the parent thread end (the program has been reaped) and joins it.
    void ReleaseParent();

    std::thread parent_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool spawned_ = false;
    bool released_ = false;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
};

} // namespace platform
