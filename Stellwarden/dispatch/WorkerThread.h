// The thread of a progress window's worker: started with its routine, asked whether it has ended within a
// time, and its exit code read once it has. The object outlives the thread; destroying it waits for the thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class WorkerThread {
public:
    // Starts routine on a new thread; nullptr when no thread can be started. An exception leaving the routine
    // ends the thread with exit code 1.
    static std::unique_ptr<WorkerThread> Start(std::function<int()> routine);

    // Waits for the thread without a time limit.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // True once the thread has ended, waiting at most timeoutMs for it.
    bool WaitFor(int timeoutMs);
    // The routine's result; nothing while the thread runs.
    std::optional<int> ExitCode() const;

private:
    WorkerThread() = default;

    mutable std::mutex mutex_;
    std::condition_variable ended_;
    std::optional<int> exitCode_;
    std::thread thread_;
};
