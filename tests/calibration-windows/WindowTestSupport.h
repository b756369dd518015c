// Helpers of the run-window tests: a clock that lets the test look at the window whenever the run's worker waits
// (after each patch, before each reading), and an operator who answers the cancel question.
#pragma once

#include "platform/clock.h"

#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace windowtest {

// Waits take no time; a wait of the worker thread first runs onWorkerWait on the GUI thread, which by then has
// handled every notice the worker posted before the wait.
class SamplingClock : public platform::FakeClock {
public:
    void Sleep(std::uint32_t milliseconds) override;
    std::atomic<std::thread::id> worker;
    std::function<void()> onWorkerWait;
};

// Waits take no time; a wait of any thread but the GUI's first lets the GUI thread run onWait, as the real wait
// gives the pattern window time to paint what the worker asked for. A GUI thread that is busy elsewhere (joining a
// worker) is not waited for long.
class PaintingClock : public platform::FakeClock {
public:
    void Sleep(std::uint32_t milliseconds) override;
    std::function<void()> onWait;
};

// Answers each "Are you sure to quit?" question with the next queued button (OK when none is left) while it
// lives; whileShown runs just before the answer.
class CancelAnswerer {
public:
    CancelAnswerer();
    std::deque<int> answers;
    std::function<void()> whileShown;
    int asked = 0;

private:
    void Poll();
    QTimer timer_;
};

} // namespace windowtest
