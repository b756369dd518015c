// The prescribed waits of the preparation and of the positioning pattern keep their length, and the program's
// windows go on meanwhile: a timer that runs before a wait fires during it, promptly, and the wait is modal (the
// batch window in front), so that a click meant to start a second preparation reaches nothing.
#include "PreparationTestSupport.h"
#include "Stellwarden/calibration/pages/AdjustmentPatternRun.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/PositioningPattern.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowPointer.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace preptest {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr bool kNoCancel = false;
// How long the test holds a wait at most: a program that waits on the window's thread is told in this time.
constexpr auto kHoldBound = std::chrono::seconds(3);
constexpr auto kPromptly = milliseconds(200);

// The fake clock, except that the first wait of the given length holds until the test lets it go: where the wait
// runs, and whether the windows go on meanwhile, can then be seen.
class HeldWaitClock : public platform::FakeClock {
public:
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

enum class Step { InputSettle, PositioningPattern, AdjustmentPattern };

struct WaitCase {
    const char* name;
    Step step;
    std::uint32_t waitMs;
    friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
};

class PreparationWaitTest : public PreparationTest, public ::testing::WithParamInterface<WaitCase> {
protected:
    // Sets the monitor up and runs the step that waits; true when the step succeeded.
    bool RunStep(Step step) {
        switch (step) {
        case Step::InputSettle: {
            // A family-7 model-6 monitor shows its own pattern on its analogue input, which settles first.
            sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-7706");
            EndpointOf(Transport::Lan).setSwitch("restartDropsLink", "0");
            monitor.set("INPS", 2);
            monitor.setSignal(2, false);
            ST_PREPARE_STATE state;
            state.patternSource = 1;
            return PrepareInput(false, Monitors(), &state, &kNoCancel);
        }
        case Step::PositioningPattern:
            AddMonitor(Transport::Lan, "QVR-5501");
            return StartPositioningPattern(Monitors(), &kNoCancel);
        case Step::AdjustmentPattern: {
            AddMonitor(Transport::Lan, "QVR-3917");
            stelltest::TempFolder folder("calprep");
            return RunUnderAdjustmentPattern("ASNC0001", Monitors(), &kNoCancel, folder.File("missing"));
        }
        }
        return false;
    }
};

TEST_P(PreparationWaitTest, TheWindowsGoOnWhileTheWaitRuns) {
    HeldWaitClock held(GetParam().waitMs);
    platform::ScopedClock useHeld(held);
    // A window whose button would start a second preparation.
    QWidget page;
    page.resize(200, 100);
    QPushButton runButton("Run", &page);
    int secondRuns = 0;
    QObject::connect(&runButton, &QPushButton::clicked, [&] { ++secondRuns; });
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));

    std::optional<milliseconds> firedAfter;
    bool modal = false;
    QTimer timer; // started before the step, so before its wait
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const std::optional<SteadyClock::time_point> since = held.HoldingSince();
        if (!since || firedAfter)
            return;
        firedAfter = std::chrono::duration_cast<milliseconds>(SteadyClock::now() - *since);
        modal = QApplication::activeModalWidget() != nullptr;
        pointer::Click(&runButton);
        held.Release();
    });
    timer.start();

    EXPECT_TRUE(RunStep(GetParam().step));
    timer.stop();
    ASSERT_TRUE(firedAfter) << "the timer did not fire while the wait ran";
    EXPECT_LT(*firedAfter, kPromptly);
    EXPECT_TRUE(modal) << "a modal window stands in front while the wait runs";
    QApplication::processEvents();
    EXPECT_EQ(secondRuns, 0) << "the click during the wait started nothing";
    EXPECT_GE(held.SleptMilliseconds(), GetParam().waitMs) << "the wait kept its length";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, PreparationWaitTest,
    ::testing::Values(WaitCase{"TheInputSettlesBeforeTheWhiteBalanceEnd", Step::InputSettle, 5000},
                      WaitCase{"ThePositioningPatternComesAfterItsWait", Step::PositioningPattern, 1000},
                      WaitCase{"TheAdjustmentPatternIsShownBeforeItsCommand", Step::AdjustmentPattern, 1500}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace preptest
