#pragma once
// Process-wide source of time and waiting. Every wait in the platform layer and the libraries goes
// through it, so tests install a FakeClock and nothing really waits.

#include <atomic>
#include <cstdint>

namespace platform {

// Broken-down local time (month 1-12, dayOfWeek 0 = Sunday), the fields of a Windows SYSTEMTIME.
struct LocalTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 4;
};

// Interface of a clock: local time, a monotonic millisecond tick count and a sleep.
class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() = 0;
    virtual std::uint64_t TickCount() = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
};

// The clock in use; the system clock unless a test installed another.
Clock& GetClock();
// Installs clock for the whole process (nullptr = the system clock again); returns the previous one.
Clock* SetClock(Clock* clock);

// Shorthands for GetClock().Now(), TickCount() and Sleep().
LocalTime GetLocalTime();
std::uint64_t GetTickCount();
void Sleep(std::uint32_t milliseconds);

// Test clock: time stands still except when Sleep or Advance moves it; Sleep returns at once.
class FakeClock : public Clock {
public:
    explicit FakeClock(const LocalTime& start = LocalTime{2009, 5, 1, 13, 2, 3, 0, 5});
    LocalTime Now() override;
    std::uint64_t TickCount() override;
    void Sleep(std::uint32_t milliseconds) override;
    void Advance(std::uint64_t milliseconds);
    // Sum of all Sleep calls and the number of them, for tests that count waits.
    std::uint64_t SleptMilliseconds() const;
    int SleepCount() const;

private:
    std::int64_t startSeconds_;
    std::atomic<std::uint64_t> elapsed_{0};
    std::atomic<std::uint64_t> slept_{0};
    std::atomic<int> sleepCount_{0};
};

// Installs a clock for the lifetime of the object and puts the previous one back.
class ScopedClock {
public:
    explicit ScopedClock(Clock& clock) : previous_(SetClock(&clock)) {}
    ~ScopedClock() { SetClock(previous_); }
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    Clock* previous_;
};

} // namespace platform
