#pragma once
// Whether a window goes on while the program waits on a monitor or an instrument, told by a timer that the test
// starts before the action: a window whose thread waits serves the timer late and paints nothing.

#include "tests/support/PaintCount.h"

#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace stelltest {

// How soon a window that goes on serves a timer, with room for a loaded machine.
inline constexpr auto kAnswersPromptly = std::chrono::milliseconds(200);

// The firings of the test's timer while a wait is under way: when the wait was first seen, how often the timer
// fired after that, the longest gap between two firings, and whether the watched widget painted meanwhile.
class WindowAnswerWatch {
public:
    using SteadyClock = std::chrono::steady_clock;

    // The timer alone.
    WindowAnswerWatch() = default;
    // The timer and widget's paints; the wait's first firing asks widget to repaint.
    explicit WindowAnswerWatch(QWidget* widget) : widget_(widget) { paints_.emplace(widget); }

    // Notes a firing of the timer during the wait; true for the first, which marks the wait's start.
    bool Fired() {
        const SteadyClock::time_point now = SteadyClock::now();
        const bool first = !since_;
        if (first) {
            since_ = now;
            if (widget_) {
                paintsAtStart_ = paints_->Count();
                widget_->update();
            }
        } else {
            ++firings_;
            longestGap_ = std::max(longestGap_, std::chrono::duration_cast<std::chrono::milliseconds>(now - last_));
            repainted_ = repainted_ || (paints_ && paints_->Count() > paintsAtStart_);
        }
        last_ = now;
        return first;
    }

    bool WaitSeen() const { return since_.has_value(); }
    // How long since the wait was first seen.
    SteadyClock::duration Waited() const { return SteadyClock::now() - since_.value(); }
    // Firings after the one that marked the wait's start.
    int FiringsWhileWaiting() const { return firings_; }
    std::chrono::milliseconds LongestGap() const { return longestGap_; }
    // Whether the widget painted between the wait's start and the last firing noted.
    bool Repainted() const { return repainted_; }

private:
    QWidget* widget_ = nullptr;
    std::optional<PaintCount> paints_;
    std::optional<SteadyClock::time_point> since_;
    SteadyClock::time_point last_;
    int firings_ = 0;
    int paintsAtStart_ = 0;
    std::chrono::milliseconds longestGap_{0};
    bool repainted_ = false;
};

// A timer, started at once, that the first time it fires notes how long after its start that was and runs observe:
// the action the test starts next, if it keeps the window's thread, delays that firing.
class FirstFiring {
public:
    using SteadyClock = std::chrono::steady_clock;

    explicit FirstFiring(std::function<void()> observe = {})
        : start_(SteadyClock::now()), observe_(std::move(observe)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
        timer_.start();
    }
    FirstFiring(const FirstFiring&) = delete;
    FirstFiring& operator=(const FirstFiring&) = delete;

    // How long after the start the timer first fired, once it has.
    std::optional<std::chrono::milliseconds> After() const { return after_; }

private:
    void Fire() {
        timer_.stop();
        after_ = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_);
        if (observe_)
            observe_();
    }

    SteadyClock::time_point start_;
    std::function<void()> observe_;
    QTimer timer_;
    std::optional<std::chrono::milliseconds> after_;
};

} // namespace stelltest
