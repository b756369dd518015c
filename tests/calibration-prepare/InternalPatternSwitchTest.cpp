// The switch to the display's own pattern on the analogue PC input, against simulated monitors: the backlight
// level carried over, the restart, the pattern only when the input carries no signal, and the way back when it
// does, when the operator cancels during the input's settle time or when a step fails.
#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"
#include "PreparationTestSupport.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "tests/support/HeldWaitClock.h"
#include "tests/support/MonitorSnapshot.h"
#include "ui/prompt_flags.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <chrono>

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

// How a switch stops once the monitor is on the analogue input.
enum class Stop { CancelDuringSettle, RestartFails, WhiteBalanceEndFails, SignalOnPatternInput };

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
    const std::pair<Stop, const char*> stops[] = {{Stop::CancelDuringSettle, "CancelDuringSettle"},
                                                  {Stop::RestartFails, "RestartFails"},
                                                  {Stop::WhiteBalanceEndFails, "WhiteBalanceEndFails"},
                                                  {Stop::SignalOnPatternInput, "SignalOnPatternInput"}};
    std::vector<StopCase> cases;
    for (const std::string& model : InternalPatternModels()) {
        for (const Transport transport : {Transport::Lan, Transport::Serial}) {
            for (const auto& [stop, name] : stops) {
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

class SwitchStopTest : public PreparationTest, public ::testing::WithParamInterface<StopCase> {};

// A switch that stops once the monitor is on the analogue input (the operator's Cancel during the input's settle
// time, a failed step, a signal on that input) gives the monitor back as it found it: every setting of every input
// as before, the analogue input's own backlight level included.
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
    switch (c.stop) {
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
    stelltest::HeldWaitClock held(5000);
    platform::ScopedClock useHeld(held);
    bool cancelled = false;
    stelltest::WhenWaitHeld duringSettle(held, [&](std::chrono::milliseconds) {
        if (c.stop == Stop::CancelDuringSettle)
            cancelled = ClickCancelOfProgressWindow();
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
    if (c.stop == Stop::CancelDuringSettle) {
        EXPECT_TRUE(cancelled);
        EXPECT_THAT(sent, Not(Contains("WBED0000"))) << "the Cancel came before the white-balance end";
        EXPECT_THAT(boxes.Seen(), IsEmpty());
        EXPECT_THAT(prompts.Calls(), IsEmpty());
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
