/*
 * Runs a routine on its own thread and hands its result over through exitCode_, which stays empty
 * until the routine has returned or thrown; mutex_ guards it on both sides.
 */
#include "Stellwarden/dispatch/WorkerThread.h"

#include <chrono>
#include <system_error>

std::unique_ptr<WorkerThread> WorkerThread::Start(std::function<int()> routine) {
    std::unique_ptr<WorkerThread> worker(new WorkerThread);
    // The thread keeps this bare pointer, which stays valid because the destructor joins before
    // the members go.
    WorkerThread* self = worker.get();
    try {
        worker->thread_ = std::thread([self, routine = std::move(routine)] {
            int code = 1;
            try {
                code = routine();
            } catch (...) {
                code = 1;
            }
            std::lock_guard lock(self->mutex_);
            self->exitCode_ = code;
            self->ended_.notify_all();
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return worker;
}

WorkerThread::~WorkerThread() {
    if (thread_.joinable())
        thread_.join();
}

bool WorkerThread::WaitFor(int timeoutMs) {
    std::unique_lock lock(mutex_);
    // The predicate covers a routine that ended before the wait and spurious wake-ups; a negative
    // time only polls.
    return ended_.wait_for(lock, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
                           [this] { return exitCode_.has_value(); });
}

std::optional<int> WorkerThread::ExitCode() const {
    std::lock_guard lock(mutex_);
    return exitCode_;
}
