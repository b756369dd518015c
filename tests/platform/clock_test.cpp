/*
 * Checks the fake clock by itself, its installation for the whole process, and the system clock.
 * GetTickCount, Sleep and GetLocalTime follow whichever clock is installed, so a ScopedClock
 * redirects them together until it goes out of scope. The system clock tests run in real time and
 * compare against the C library.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <ctime>

namespace platform {
namespace {

TEST(ClockTest, FakeClockMovesOnlyWhenSleptOrAdvanced) {
    // The last field is the day of the week counted from Sunday as 0, so 4 is a Thursday.
    FakeClock clock(LocalTime{2009, 12, 31, 23, 59, 59, 500, 4});
    EXPECT_EQ(clock.TickCount(), 500u);
    LocalTime now = clock.Now();
    EXPECT_EQ(now.year, 2009);
    EXPECT_EQ(now.second, 59);
    EXPECT_EQ(now.millisecond, 500);

    // 59.500 s plus 600 ms is 60.100 s, which carries through every field up to the year and
    // leaves 100 ms.
    clock.Sleep(600);
    now = clock.Now();
    EXPECT_EQ(now.year, 2010);
    EXPECT_EQ(now.month, 1);
    EXPECT_EQ(now.day, 1);
    EXPECT_EQ(now.hour, 0);
    EXPECT_EQ(now.second, 0);
    EXPECT_EQ(now.millisecond, 100);
    EXPECT_EQ(now.dayOfWeek, 5) << "1 January 2010 was a Friday";

    // 86400000 ms is one day. Advance moves the time without counting as a sleep, so the count
    // stays 1 and the total 600.
    clock.Advance(86400000);
    EXPECT_EQ(clock.Now().day, 2);
    EXPECT_EQ(clock.SleepCount(), 1);
    EXPECT_EQ(clock.SleptMilliseconds(), 600u);
}

TEST(ClockTest, InstalledClockServesTheWholeProcessUntilRemoved) {
    Clock* system = &GetClock();
    FakeClock fake;
    {
        ScopedClock scoped(fake);
        EXPECT_EQ(&GetClock(), &fake);
        const std::uint64_t before = GetTickCount();
        Sleep(60000); // returns at once
        EXPECT_EQ(GetTickCount() - before, 60000u);
        // The sleep adds exactly one minute, so a FakeClock built without a start time begins at
        // minute 2.
        EXPECT_EQ(GetLocalTime().minute, 3);
    }
    EXPECT_EQ(&GetClock(), system);
}

TEST(ClockTest, SystemClockTellsLocalTimeAndWaits) {
    const std::time_t now = std::time(nullptr);
    std::tm expected{};
    localtime_r(&now, &expected);
    const LocalTime local = GetLocalTime();
    EXPECT_EQ(local.year, expected.tm_year + 1900);
    EXPECT_EQ(local.month, expected.tm_mon + 1);

    const std::uint64_t before = GetTickCount();
    Sleep(20);
    const std::uint64_t elapsed = GetTickCount() - before;
    EXPECT_GE(elapsed, 20u);
    // A loose upper bound, since a busy machine may wake the thread late; it still catches a wait
    // of 20 seconds in place of 20 ms.
    EXPECT_LT(elapsed, 2000u);
}

// Local time follows the seconds as they pass, also from one thread asking many times a second.
TEST(ClockTest, SystemClockLocalTimeFollowsTheSeconds) {
    // Folds the time into seconds since midnight, so one number is compared: 01:02:03 becomes
    // 3723.
    auto hms = [](int hour, int minute, int second) { return (hour * 60 + minute) * 60 + second; };
    auto expectedHms = [&](std::time_t at) {
        std::tm tm{};
        localtime_r(&at, &tm);
        return hms(tm.tm_hour, tm.tm_min, tm.tm_sec);
    };
    // The fine clock the system clock reads: time() may run a tick behind it.
    auto seconds = [] {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec;
    };
    const std::time_t start = seconds();
    // Until two seconds have begun: the second one is checked from its start.
    while (seconds() - start < 2) {
        // The second may turn between the calls, so the local time is read between two readings
        // and may match either one.
        const std::time_t before = seconds();
        const LocalTime local = GetLocalTime();
        const std::time_t after = seconds();
        const int got = hms(local.hour, local.minute, local.second);
        ASSERT_TRUE(got == expectedHms(before) || got == expectedHms(after)) << got;
        Sleep(10);
    }
}

} // namespace
} // namespace platform
