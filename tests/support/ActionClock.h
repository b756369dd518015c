#pragma once
// A test clock that does something once at a moment of its fake time or at its n-th sleep, as another
// program letting go of a file or lock while the code under test waits.

#include "platform/clock.h"

#include <cstdint>
#include <functional>
#include <utility>

namespace stelltest {

class ActionClock : public platform::FakeClock {
public:
    enum class When { AtTick, AtSleepCount };
    ActionClock(When when, std::uint64_t moment, std::function<void()> action)
        : when_(when), moment_(moment), action_(std::move(action)) {}
    void Sleep(std::uint32_t milliseconds) override {
        platform::FakeClock::Sleep(milliseconds);
        const std::uint64_t now = when_ == When::AtTick ? TickCount() : static_cast<std::uint64_t>(SleepCount());
        if (!done_ && now >= moment_) {
            done_ = true;
            action_();
        }
    }

private:
    When when_;
    std::uint64_t moment_;
    std::function<void()> action_;
    bool done_ = false;
};

} // namespace stelltest
