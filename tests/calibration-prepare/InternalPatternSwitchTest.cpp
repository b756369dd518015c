// The switch to the display's own pattern on the analogue PC input, against simulated monitors: the backlight
// level carried over, the restart, the pattern only when the input carries no signal, and the way back when it
// does.
#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"
#include "PreparationTestSupport.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "ui/prompt_flags.h"

#include <gmock/gmock.h>

namespace preptest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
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
    EXPECT_THAT(TakeLines(monitor), ElementsAre("INPS????", "VLMP????", "INPS0002", "VLMP0012", "DB0C0001", "WBED0000",
                                                "PXCK????", "PATW0015"));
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
                         ::testing::Values(SignalCase{"FromHdmi",
                                                      10,
                                                      {"INPS????", "VLMP????", "INPS0002", "VLMP0012", "DB0C0001",
                                                       "WBED0000", "PXCK????", "INPS0010"}},
                                           // Already on the analogue input: nowhere to go back to.
                                           SignalCase{"AlreadyOnAnalogue",
                                                      2,
                                                      {"INPS????", "VLMP????", "INPS0002", "VLMP0012", "DB0C0001",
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
