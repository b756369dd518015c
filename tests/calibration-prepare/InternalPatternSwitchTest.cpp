// The switch to the display's own pattern on the analogue PC input, against simulated monitors: the backlight
// level carried over, the restart, the pattern only when the input carries no signal, and the way back when it
// does, when the operator cancels during the restart or the input's settle time, or when a step fails.
#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"
#include "PreparationTestSupport.h"
#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "tests/support/HeldWaitClock.h"
#include "tests/support/MonitorSnapshot.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QPushButton>
#include <QTimer>
#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

namespace preptest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::Not;
using Lines = std::vector<std::string>;

constexpr bool kNoCancel = false;

class InternalPatternSwitchTest : public PreparationTest {
protected:
    sim::Monitor& AddModel6(int input) {
        theAppSettings.DB0CWait = 3;
        sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-7706");
        EndpointOf(Transport::Lan).setSwitch("restartDropsLink", "0");
        monitor.set("INPS", input);
        monitor.set("VLMP", 12, input);
        if (input != 2)
            monitor.set("VLMP", 25, 2);
        return monitor;
    }
    bool Switch(int* input, const char* model = "QVR-7706") {
        const CModelCode code(model, 0);
        return SwitchToInternalPattern(input, Monitors(), &Panel(), &code, nullptr);
    }
};

TEST_F(InternalPatternSwitchTest, AnEmptyAnalogueInputShowsTheInternalPatternAtThePreviousLevel) {
    sim::Monitor& monitor = AddModel6(9);
    monitor.setSignal(2, false);
    int input = -5;

    EXPECT_TRUE(Switch(&input));
    EXPECT_EQ(input, 9);
    EXPECT_THAT(TakeLines(monitor), ElementsAre("INPS????", "VLMP????", "INPS0002", "VLMP????", "VLMP0012", "DB0C0001",
                                                "WBED0000", "PXCK????", "PATW0015"));
    EXPECT_EQ(monitor.get("INPS"), 2);
    EXPECT_EQ(monitor.get("VLMP", 2), 12);
    EXPECT_EQ(monitor.get("VLMP", 9), 12);
    EXPECT_EQ(monitor.display().patwLevel, 15);
    // The settle time after the restart, after the restart's own wait.
    EXPECT_EQ(clock.SleptMilliseconds(), 3000u + 5000u);
    EXPECT_TRUE(prompts.Calls().empty());
}

struct SignalCase {
    const char* name;
    int input;
    Lines lines;
};

class SignalOnPatternInputTest : public InternalPatternSwitchTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalOnPatternInputTest, ASignalOnTheAnalogueInputIsRefusedAndTheMonitorGoesBack) {
    const SignalCase& c = GetParam();
    sim::Monitor& monitor = AddModel6(c.input);
    monitor.setSignal(2, true);
    prompts.AnswerMessage(ui::IDOK);
    int input = 0;

    EXPECT_FALSE(Switch(&input));
    EXPECT_EQ(input, c.input);
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(c.lines));
    EXPECT_EQ(monitor.get("INPS"), c.input);
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].message.text,
              "Please don't input any signal to PC D-SUB.\nYou can not display pattern.");
    EXPECT_EQ(prompts.Calls()[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_TRUE(boxes.Seen().empty()) << "the failing resolution query asks nothing";
}

INSTANTIATE_TEST_SUITE_P(Inputs, SignalOnPatternInputTest,
                         ::testing::Values(
                             // The analogue input gets its own level back before the monitor leaves it.
                             SignalCase{"FromHdmi",
                                        10,
                                        {"INPS????", "VLMP????", "INPS0002", "VLMP????", "VLMP0012", "DB0C0001",
                                         "WBED0000", "PXCK????", "VLMP0025", "INPS0010"}},
                             // Already on the analogue input: nowhere to go back to.
                             SignalCase{"AlreadyOnAnalogue",
                                        2,
                                        {"INPS????", "VLMP????", "INPS0002", "VLMP????", "VLMP0012", "DB0C0001",
                                         "WBED0000", "PXCK????"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InternalPatternSwitchTest, AFailedStepEndsTheSwitchBeforeTheRestart) {
    sim::Monitor& monitor = AddModel6(1);
    hub.addFault(Fault("INPS", "set", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);
    int input = 0;

    EXPECT_FALSE(Switch(&input));
    EXPECT_THAT(TakeLines(monitor), ElementsAre("INPS????", "VLMP????", "INPS0002"));
    EXPECT_EQ(monitor.get("INPS"), 1);
    EXPECT_EQ(clock.SleptMilliseconds(), 0u);
}

// How a switch stops once the monitor is on the analogue input. The operator's Cancel during a LAN monitor's
// restart, while its own wait runs; a serial monitor's power cycle offers no Cancel between switching off and on,
// and the operator cancels during the settle time then.
enum class Stop {
    CancelDuringRestartWait,
    CancelDuringPowerCycle,
    CancelDuringSettle,
    RestartFails,
    WhiteBalanceEndFails,
    SignalOnPatternInput
};

struct StopCase {
    std::string name;
    std::string model;
    Transport transport;
    Stop stop;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

// Every model of the installed model table that the switch serves, on either link, for each way of stopping.
std::vector<StopCase> StopCases() {
    const std::pair<Stop, const char*> stops[] = {{Stop::CancelDuringRestartWait, "CancelDuringRestartWait"},
                                                  {Stop::CancelDuringPowerCycle, "CancelDuringPowerCycle"},
                                                  {Stop::CancelDuringSettle, "CancelDuringSettle"},
                                                  {Stop::RestartFails, "RestartFails"},
                                                  {Stop::WhiteBalanceEndFails, "WhiteBalanceEndFails"},
                                                  {Stop::SignalOnPatternInput, "SignalOnPatternInput"}};
    std::vector<StopCase> cases;
    for (const std::string& model : InternalPatternModels()) {
        for (const Transport transport : {Transport::Lan, Transport::Serial}) {
            for (const auto& [stop, name] : stops) {
                if ((stop == Stop::CancelDuringRestartWait && transport != Transport::Lan) ||
                    (stop == Stop::CancelDuringPowerCycle && transport != Transport::Serial))
                    continue;
                std::string test = model + "_" + TransportName(transport) + "_" + name;
                std::replace(test.begin(), test.end(), '-', '_');
                cases.push_back({test, model, transport, stop});
            }
        }
    }
    return cases;
}

TEST(InternalPatternModelsTest, TheInstalledModelTableOffersTheDisplaysOwnPatternOnTheAnalogueInput) {
    EXPECT_THAT(InternalPatternModels(), Not(IsEmpty()));
}

// A timer, started at once on the window's thread, that runs act once, as soon as the monitor has received the
// command line (in its plain form).
class WhenReceived {
public:
    WhenReceived(const sim::Hub& hub, const sim::Monitor& monitor, std::string line, std::function<void()> act)
        : hub_(hub), monitor_(monitor), line_(std::move(line)), act_(std::move(act)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Check(); });
        timer_.start();
    }

private:
    void Check() {
        for (const std::string& received : hub_.received(monitor_)) {
            if (PlainCommand(received) == line_) {
                timer_.stop();
                act_();
                return;
            }
        }
    }

    const sim::Hub& hub_;
    const sim::Monitor& monitor_;
    std::string line_;
    std::function<void()> act_;
    QTimer timer_;
};

// The link settings with a wait budget of kSeconds for the scope (the test's own short one afterwards).
class WideWaitBudget {
public:
    static constexpr int kSeconds = 5;
    explicit WideWaitBudget(const zlvtest::Environment& env) : env_(env) {
        env_.WriteIni({{"Common.WaitTimeout", std::to_string(kSeconds)}});
    }
    ~WideWaitBudget() { env_.WriteIni(); }
    WideWaitBudget(const WideWaitBudget&) = delete;
    WideWaitBudget& operator=(const WideWaitBudget&) = delete;

private:
    const zlvtest::Environment& env_;
};

class SwitchStopTest : public PreparationTest, public ::testing::WithParamInterface<StopCase> {
protected:
    // The monitor holds its reply to the first match of the command for a while (a "WAIT" first, well within a
    // WideWaitBudget), so that the operator can act while it is under way.
    static sim::FaultRule SlowReply(const std::string& code, const std::string& dir) {
        sim::FaultRule rule = Fault(code, dir, "wait", 1);
        rule.delayMs = 2000;
        return rule;
    }
    // Whether Cancel of the progress window shown can be clicked.
    static bool CancelOffered() {
        CCommunicateDlg* window = dispatchtest::VisibleProgressWindow();
        auto* cancel = window ? ui::FindControl<QPushButton>(window, CCommunicateDlg::kCancelId) : nullptr;
        return cancel != nullptr && cancel->isVisible() && cancel->isEnabled();
    }
};

// A switch that stops once the monitor is on the analogue input (the operator's Cancel during the restart or the
// input's settle time, a failed step, a signal on that input) gives the monitor back as it found it: every setting
// of every input as before, the analogue input's own backlight level included. A Cancel never leaves the monitor
// in standby.
TEST_P(SwitchStopTest, ASwitchThatStopsOnTheAnalogueInputLeavesEverySettingAsItWas) {
    const StopCase& c = GetParam();
    theAppSettings.DB0CWait = 3;
    sim::Monitor& monitor = AddMonitor(c.transport, c.model.c_str());
    if (c.transport == Transport::Lan)
        EndpointOf(Transport::Lan).setSwitch("restartDropsLink", "0");
    monitor.set("INPS", 9);
    monitor.set("VLMP", 12, 9);
    monitor.set("VLMP", 25, 2);
    monitor.setSignal(2, c.stop == Stop::SignalOnPatternInput);
    std::optional<WideWaitBudget> wideBudget;
    switch (c.stop) {
    case Stop::CancelDuringRestartWait:
        break;
    case Stop::CancelDuringPowerCycle:
        wideBudget.emplace(env);
        hub.addFault(SlowReply("POWR", "set"));
        break;
    case Stop::CancelDuringSettle:
        break;
    case Stop::RestartFails:
        hub.addFault(c.transport == Transport::Lan ? Fault("DB0C", "set", "locked", 1)
                                                   : Fault("STBM", "query", "locked", 1));
        boxes.Answer(dispatchtest::Choice::Abort);
        break;
    case Stop::WhiteBalanceEndFails:
        hub.addFault(Fault("WBED", "set", "locked", 1));
        boxes.Answer(dispatchtest::Choice::Abort);
        break;
    case Stop::SignalOnPatternInput:
        prompts.AnswerMessage(ui::IDOK);
        break;
    }
    // The wait held: the LAN restart's own for a Cancel during it, else the settle time.
    const bool cancels = c.stop == Stop::CancelDuringRestartWait || c.stop == Stop::CancelDuringPowerCycle ||
                         c.stop == Stop::CancelDuringSettle;
    stelltest::HeldWaitClock held(c.stop == Stop::CancelDuringRestartWait ? 3000 : 5000);
    platform::ScopedClock useHeld(held);
    bool cancelled = false;
    stelltest::WhenWaitHeld duringWait(held, [&](std::chrono::milliseconds) {
        if (cancels)
            cancelled = ClickCancelOfProgressWindow();
    });
    // While the serial monitor has switched off, before it switches on again.
    bool seenInPowerCycle = false;
    bool cancelOfferedInPowerCycle = true;
    WhenReceived duringPowerCycle(hub, monitor, "POWR0000", [&] {
        const std::vector<std::string> received = hub.received(monitor);
        const bool switchedOn = std::any_of(received.begin(), received.end(),
                                            [](const std::string& line) { return PlainCommand(line) == "POWR0001"; });
        if (c.stop != Stop::CancelDuringPowerCycle || switchedOn)
            return;
        seenInPowerCycle = true;
        cancelOfferedInPowerCycle = CancelOffered();
        ClickCancelOfProgressWindow();
    });
    const stelltest::Snapshot before = stelltest::TakeSnapshot(monitor);
    const CModelCode model(c.model.c_str(), 0);
    constexpr bool kCancelAllowed = true;
    int input = 0;

    EXPECT_FALSE(SwitchToInternalPattern(&input, Monitors(), &Panel(), &model, &kCancelAllowed));
    EXPECT_EQ(input, 9);
    const Lines sent = TakeLines(monitor);
    EXPECT_THAT(sent, Contains("VLMP0012")) << "the switch went as far as the move";
    ASSERT_GE(sent.size(), 2u);
    EXPECT_THAT(Lines(sent.end() - 2, sent.end()), ElementsAre("VLMP0025", "INPS0009")) << "the way back";
    EXPECT_THAT(sent, Not(Contains("PATW0015")));
    if (cancels) {
        EXPECT_TRUE(cancelled);
        EXPECT_THAT(sent, Not(Contains("WBED0000"))) << "the Cancel came before the white-balance end";
        EXPECT_THAT(boxes.Seen(), IsEmpty());
        EXPECT_THAT(prompts.Calls(), IsEmpty());
    }
    if (c.stop == Stop::CancelDuringRestartWait) {
        EXPECT_THAT(sent, Contains("DB0C0001"));
        EXPECT_EQ(held.SleptMilliseconds(), 3000u) << "the restart's wait to its end, then no settle time";
    }
    if (c.stop == Stop::CancelDuringPowerCycle) {
        ASSERT_TRUE(seenInPowerCycle) << "the window was looked at before the monitor switched on again";
        EXPECT_FALSE(cancelOfferedInPowerCycle) << "no Cancel between switching off and on";
        const auto off = std::find(sent.begin(), sent.end(), "POWR0000");
        ASSERT_NE(off, sent.end());
        EXPECT_THAT(Lines(off + 1, sent.end()), Contains("POWR0001")) << "switched on again";
    }
    EXPECT_THAT(stelltest::Differences(before, stelltest::TakeSnapshot(monitor)), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(InstalledModels, SwitchStopTest, ::testing::ValuesIn(StopCases()),
                         [](const auto& info) { return info.param.name; });

TEST_F(InternalPatternSwitchTest, OtherModelsKeepTheirInputAndSkipTheRestart) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-3917");
    monitor.set("INPS", 9);
    int input = 0;

    EXPECT_TRUE(SelectInputForDisplayPattern(&input, Monitors(), &Panel(), nullptr, &kNoCancel));
    EXPECT_EQ(input, 99);
    EXPECT_THAT(TakeLines(monitor), IsEmpty());
    EXPECT_EQ(monitor.get("INPS"), 9);
}

} // namespace
} // namespace preptest
