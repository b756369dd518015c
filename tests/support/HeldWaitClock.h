#pragma once
// A test clock whose first wait of a given length holds until the test lets it go, so that where the wait runs, and
// whether the windows go on meanwhile, can be seen; and a timer that acts once while the wait is held.

#include "platform/clock.h"

#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

namespace stelltest {

// The fake clock, except that the first wait of heldMs holds (at most kHoldBound) until Release.
class HeldWaitClock : public platform::FakeClock {
public:
    using SteadyClock = std::chrono::steady_clock;
    // How long a wait is held at most: a program that waits on the window's thread is told in this time.
    static constexpr auto kHoldBound = std::chrono::seconds(3);

    explicit HeldWaitClock(std::uint32_t heldMs) : heldMs_(heldMs) {}

    void Sleep(std::uint32_t milliseconds) override {
        if (milliseconds == heldMs_) {
            std::unique_lock lock(mutex_);
            if (!released_) {
                since_ = SteadyClock::now();
                letGo_.wait_for(lock, kHoldBound, [this] { return released_; });
                since_.reset();
                released_ = true; // only the first wait is held
            }
        }
        FakeClock::Sleep(milliseconds);
    }
    // When the held wait began, while it is held.
    std::optional<SteadyClock::time_point> HoldingSince() {
        const std::lock_guard lock(mutex_);
        return since_;
    }
    void Release() {
        const std::lock_guard lock(mutex_);
        released_ = true;
        letGo_.notify_all();
    }

private:
    std::uint32_t heldMs_;
    std::mutex mutex_;
    std::condition_variable letGo_;
    bool released_ = false;
    std::optional<SteadyClock::time_point> since_;
};

// A timer, started at once on the window's thread, that runs act the first time it finds the clock's wait held and
// then lets the wait go. act receives how long the wait had been held by then.
class WhenWaitHeld {
public:
    WhenWaitHeld(HeldWaitClock& clock, std::function<void(std::chrono::milliseconds)> act)
        : clock_(clock), act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start();
    }
    ~WhenWaitHeld() { clock_.Release(); }
    WhenWaitHeld(const WhenWaitHeld&) = delete;
    WhenWaitHeld& operator=(const WhenWaitHeld&) = delete;

    bool Acted() const { return acted_; }

private:
    void Check() {
        const std::optional<HeldWaitClock::SteadyClock::time_point> since = clock_.HoldingSince();
        if (!since || acted_)
            return;
        acted_ = true;
        timer_.stop();
        act_(std::chrono::duration_cast<std::chrono::milliseconds>(HeldWaitClock::SteadyClock::now() - *since));
        clock_.Release();
    }

    HeldWaitClock& clock_;
    std::function<void(std::chrono::milliseconds)> act_;
    QTimer timer_;
    bool acted_ = false;
};

} // namespace stelltest
