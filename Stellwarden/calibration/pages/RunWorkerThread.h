// RunWorkerThread: the worker thread of a calibration window or page (the pattern windows, the window of a run over
// several monitors, the instrument calls of the positioning window and of the sensor tab). A routine that throws
// still ends the window's work: the thread then runs the window's fallback, which posts the notice that ends it.
#pragma once

#include <atomic>
#include <functional>
#include <thread>

class RunWorkerThread {
public:
    RunWorkerThread() = default;
    ~RunWorkerThread() { Join(false); }
    RunWorkerThread(const RunWorkerThread&) = delete;
    RunWorkerThread& operator=(const RunWorkerThread&) = delete;

    // Runs routine on a thread of its own, and onThrow there when routine throws; false when no thread could be
    // started.
    bool Start(std::function<void()> routine, std::function<void()> onThrow);
    // Waits for the thread to end. answerCalls: meanwhile the calls the worker makes to this thread and waits for
    // (a box it asks for) are answered, or each thread would wait for the other.
    void Join(bool answerCalls);

private:
    std::thread thread_;
    std::atomic<bool> done_{false};
};
