/*
 * Sends each request for the time, the tick count or a sleep to one process-wide Clock pointer,
 * where null stands for the built-in system clock. The system clock takes dates from real time but
 * ticks from the monotonic clock, so setting the date does not disturb measured intervals. The
 * fake clock derives both from a single counter that moves only through Sleep and Advance.
 */
#include "platform/clock.h"

#include <ctime>
#include <time.h>

namespace platform {
namespace {

// std::tm counts years from 1900 and months from 0: 109 and 4 become 2009 and 5.
LocalTime FromTm(const std::tm& tm, int millisecond) {
    return LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,  tm.tm_hour,
                     tm.tm_min,         tm.tm_sec,     millisecond, tm.tm_wday};
}

class SystemClock : public Clock {
public:
    LocalTime Now() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        // The broken-down time of the last second asked for, per thread: callers that log ask many times a
        // second, and localtime_r takes the time zone lock and converts each time.
        thread_local time_t cachedSecond = -1;
        thread_local std::tm cached{};
        if (now.tv_sec != cachedSecond) {
            std::tm tm{};
            localtime_r(&now.tv_sec, &tm);
            cached = tm;
            cachedSecond = now.tv_sec;
        }
        return FromTm(cached, static_cast<int>(now.tv_nsec / 1000000));
    }
    std::uint64_t TickCount() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // 12 s and 345678901 ns give 12345.
        return static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec / 1000000);
    }
    void Sleep(std::uint32_t milliseconds) override {
        timespec rest{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
        // When a signal interrupts it, nanosleep stores the time left in rest, so the loop sleeps
        // only the remainder.
        while (nanosleep(&rest, &rest) != 0) {
        }
    }
};

// Built at first use, so it is ready even for a call made while other static objects are being
// constructed.
SystemClock& TheSystemClock() {
    static SystemClock clock;
    return clock;
}

std::atomic<Clock*> g_clock{nullptr};

} // namespace

Clock& GetClock() {
    Clock* clock = g_clock.load(std::memory_order_acquire);
    return clock != nullptr ? *clock : TheSystemClock();
}

// The clock is not owned and must stay alive while it is installed. A null result can be passed
// back here to restore the system clock.
Clock* SetClock(Clock* clock) {
    return g_clock.exchange(clock, std::memory_order_acq_rel);
}

LocalTime GetLocalTime() {
    return GetClock().Now();
}
std::uint64_t GetTickCount() {
    return GetClock().TickCount();
}
void Sleep(std::uint32_t milliseconds) {
    GetClock().Sleep(milliseconds);
}

FakeClock::FakeClock(const LocalTime& start) {
    // The fake's local time is kept as UTC arithmetic, so the time zone of the test machine never matters.
    std::tm tm{};
    tm.tm_year = start.year - 1900;
    tm.tm_mon = start.month - 1;
    tm.tm_mday = start.day;
    tm.tm_hour = start.hour;
    tm.tm_min = start.minute;
    tm.tm_sec = start.second;
    // The start's dayOfWeek is not used; Now works the weekday out from the date.
    startSeconds_ = static_cast<std::int64_t>(timegm(&tm));
    // startSeconds_ holds whole seconds, so the milliseconds go into the counter: a start at .250
    // makes TickCount begin at 250.
    elapsed_ = static_cast<std::uint64_t>(start.millisecond);
}

LocalTime FakeClock::Now() {
    const std::uint64_t elapsed = elapsed_.load();
    const time_t seconds = static_cast<time_t>(startSeconds_ + static_cast<std::int64_t>(elapsed / 1000));
    std::tm tm{};
    gmtime_r(&seconds, &tm);
    return FromTm(tm, static_cast<int>(elapsed % 1000));
}

std::uint64_t FakeClock::TickCount() {
    return elapsed_.load();
}

void FakeClock::Sleep(std::uint32_t milliseconds) {
    slept_ += milliseconds;
    ++sleepCount_;
    elapsed_ += milliseconds;
}

// Unlike Sleep, this leaves the sleep totals alone.
void FakeClock::Advance(std::uint64_t milliseconds) {
    elapsed_ += milliseconds;
}
std::uint64_t FakeClock::SleptMilliseconds() const {
    return slept_.load();
}
int FakeClock::SleepCount() const {
    return sleepCount_.load();
}

} // namespace platform
