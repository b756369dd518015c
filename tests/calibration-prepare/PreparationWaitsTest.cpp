// The prescribed waits of the preparation, of the positioning pattern and of the switch to the display's own
// pattern keep their length, and the program's windows go on meanwhile: a timer that runs before a wait fires
// during it, promptly, and the wait is modal (the batch window in front), so that a click meant to start a second
// preparation reaches nothing. The same holds while the adjustment pattern program is given its time to close.
#include "PreparationTestSupport.h"
#include "Stellwarden/calibration/pages/AdjustmentPatternRun.h"
#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/PositioningPattern.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "platform/process.h"
#include "tests/support/HeldWaitClock.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowAnswerWatch.h"
#include "tests/support/WindowPointer.h"

#include <QApplication>
#include <QPushButton>

#include <gmock/gmock.h>

#include <chrono>
#include <optional>

namespace preptest {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using stelltest::HeldWaitClock;

constexpr bool kNoCancel = false;

// A page whose button would start a second preparation, shown as the operator sees it.
class PageWithRunButton {
public:
    PageWithRunButton() : runButton_("Run", &page_) {
        page_.resize(200, 100);
        QObject::connect(&runButton_, &QPushButton::clicked, [this] { ++runs_; });
        page_.show();
    }
    bool Exposed() { return QTest::qWaitForWindowExposed(&page_); }
    // What the operator sees and does while a wait runs: whether a modal window stands in front, and a click on
    // the button.
    void LookAndClick() {
        modal_ = QApplication::activeModalWidget() != nullptr;
        pointer::Click(&runButton_);
    }
    bool SawModalWindow() const { return modal_; }
    // Runs the click may have started, once the events are through.
    int Runs() {
        QApplication::processEvents();
        return runs_;
    }

private:
    QWidget page_;
    QPushButton runButton_;
    int runs_ = 0;
    bool modal_ = false;
};

enum class Step { InputSettle, PositioningPattern, AdjustmentPattern, InternalPatternSwitch };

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
            sim::Monitor& monitor = AddModel6();
            monitor.set("INPS", 2);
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
        case Step::InternalPatternSwitch: {
            // The input settles after the restart, in a batch that allows Cancel.
            AddModel6().set("INPS", 9);
            int input = 0;
            const CModelCode model("QVR-7706", 0);
            constexpr bool kCancelAllowed = true;
            return SwitchToInternalPattern(&input, Monitors(), &Panel(), &model, &kCancelAllowed);
        }
        }
        return false;
    }
    // A family-7 model-6 monitor whose analogue input carries no signal and whose restart keeps the link; the
    // restart's own wait is shorter than the one held.
    sim::Monitor& AddModel6() {
        theAppSettings.DB0CWait = 3;
        sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-7706");
        EndpointOf(Transport::Lan).setSwitch("restartDropsLink", "0");
        monitor.setSignal(2, false);
        return monitor;
    }
};

TEST_P(PreparationWaitTest, TheWindowsGoOnWhileTheWaitRuns) {
    HeldWaitClock held(GetParam().waitMs);
    platform::ScopedClock useHeld(held);
    PageWithRunButton page;
    ASSERT_TRUE(page.Exposed());
    std::optional<milliseconds> firedAfter;
    // Started before the step, so before its wait.
    stelltest::WhenWaitHeld during(held, [&](milliseconds heldFor) {
        firedAfter = heldFor;
        page.LookAndClick();
    });

    EXPECT_TRUE(RunStep(GetParam().step));
    ASSERT_TRUE(firedAfter) << "the timer did not fire while the wait ran";
    EXPECT_LT(*firedAfter, stelltest::kAnswersPromptly);
    EXPECT_TRUE(page.SawModalWindow()) << "a modal window stands in front while the wait runs";
    EXPECT_EQ(page.Runs(), 0) << "the click during the wait started nothing";
    EXPECT_GE(held.SleptMilliseconds(), GetParam().waitMs) << "the wait kept its length";
}

INSTANTIATE_TEST_SUITE_P(
    Waits, PreparationWaitTest,
    ::testing::Values(WaitCase{"TheInputSettlesBeforeTheWhiteBalanceEnd", Step::InputSettle, 5000},
                      WaitCase{"ThePositioningPatternComesAfterItsWait", Step::PositioningPattern, 1000},
                      WaitCase{"TheAdjustmentPatternIsShownBeforeItsCommand", Step::AdjustmentPattern, 1500},
                      WaitCase{"TheInputSettlesAfterTheRestartForTheInternalPattern", Step::InternalPatternSwitch,
                               5000}),
    [](const auto& info) { return std::string(info.param.name); });

// A pattern program that does not end on request is given its second to close, and then ended; the windows go on
// meanwhile.
TEST_F(PreparationTest, TheWindowsGoOnWhileThePatternProgramIsGivenItsTimeToClose) {
    stelltest::TempFolder folder("calprep");
    const std::string program = folder.File("stubborn");
    WriteProgramThatIgnoresClose(program);
    platform::Process process;
    ASSERT_TRUE(process.Start(program, {}));
    PageWithRunButton page;
    ASSERT_TRUE(page.Exposed());
    bool stillRunning = false;
    const SteadyClock::time_point closing = SteadyClock::now();
    // Started before the close, and not served before it begins.
    const stelltest::FirstFiring firing([&] {
        stillRunning = !ChildProcesses("stubborn").empty();
        page.LookAndClick();
    });

    CloseAdjustmentPattern(process);
    const auto took = std::chrono::duration_cast<milliseconds>(SteadyClock::now() - closing);
    ASSERT_TRUE(firing.After()) << "the timer did not fire while the program was given its time";
    EXPECT_LT(*firing.After(), stelltest::kAnswersPromptly);
    EXPECT_TRUE(stillRunning) << "the timer fired while the close was waited for";
    EXPECT_TRUE(page.SawModalWindow());
    EXPECT_EQ(page.Runs(), 0) << "the click during the wait started nothing";
    EXPECT_FALSE(process.IsRunning());
    EXPECT_THAT(ChildProcesses("stubborn"), ::testing::IsEmpty()) << "ended and reaped";
    // The program had its whole second, and no more than a loaded machine adds.
    EXPECT_GE(took, milliseconds(1000));
    EXPECT_LT(took, milliseconds(6000));
}

} // namespace
} // namespace preptest
