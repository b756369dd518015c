// The simulated instrument chosen through the instrument setting: each kind reads the display of a simulated
// monitor through the simulator's colorimeter port on loopback.
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "outside/instruments/InstrumentBackends.h"
#include "tests/calibration-engine/AlarmScript.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "tools/monitor-sim/Hub.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

// The calibrators are created in the test bodies, once this constructor has put the port's setting
// in the environment. The monitor has power and a signal on input 1 before the port is bound to
// it, so a test needs only Show to have something to measure.
class SimulatedInstrument : public ::testing::Test {
protected:
    SimulatedInstrument() : monitor_(hub_.addMonitor(hub_.addLan("127.0.0.1"))) {
        monitor_.setPower(true);
        monitor_.setSignal(1, true);
        port_.bind(monitor_);
        ::setenv(instruments::kBackendSetting, port_.setting().c_str(), 1);
    }
    // Takes the setting away again so that later tests in the same process do not inherit it. The
    // destructor body runs before the members go, so the port still exists at this point.
    ~SimulatedInstrument() override { ::unsetenv(instruments::kBackendSetting); }

    void Show(int level) { monitor_.setPcSource(1, level, level, level); }

    // The order of these members matters: monitor_ is initialised from hub_, and port_ is
    // destroyed first, while the monitor it may be bound to still exists.
    sim::Hub hub_;
    sim::Monitor& monitor_;
    sim::ColorimeterPort port_;
};

struct Measured {
    int result;
    double x, y, Y;
};

Measured MeasureWith(CCalibrator& instrument) {
    // The -1 values lie outside what the tests expect, so an output that Measure leaves untouched
    // fails the comparisons.
    Measured m{0, -1, -1, -1};
    m.result = instrument.Measure(&m.x, &m.y, &m.Y);
    return m;
}

} // namespace

TEST_F(SimulatedInstrument, EveryKindReadsTheMonitorsWhiteAndGrey) {
    CCalibratorI1Xrite i1;
    CCalibratorSpyder3 spyder;
    CCalibratorColormunkiXrite munki;
    for (CCalibrator* instrument : std::initializer_list<CCalibrator*>{&i1, &spyder, &munki}) {
        SCOPED_TRACE(instrument->GetName());
        ASSERT_TRUE(instrument->IsAvailable());
        ASSERT_TRUE(instrument->Open());

        Show(255);
        // Taken after Show, because the reading belongs to the picture then displayed.
        const sim::Reading expectedWhite = monitor_.display().reading;
        const Measured white = MeasureWith(*instrument);
        ASSERT_EQ(white.result, 0);
        EXPECT_NEAR(white.x, 0.3127, 0.001);
        EXPECT_NEAR(white.y, 0.3290, 0.001);
        EXPECT_NEAR(white.Y, 450.0, 1.0);
        EXPECT_NEAR(white.Y, expectedWhite.Y, 0.01);

        Show(128);
        // With a tone curve of 2.21, level 128 gives (128/255)^2.21, about 0.218 of white, so a
        // white of 450 puts this grey near 98.
        const Measured grey = MeasureWith(*instrument);
        ASSERT_EQ(grey.result, 0);
        EXPECT_NEAR(grey.Y, monitor_.display().reading.Y, 0.01);
        EXPECT_NEAR(grey.x, 0.3127, 0.002);
        // The panel's tone curve as the engine judges it.
        EXPECT_NEAR(std::log(grey.Y / white.Y) / std::log(128.0 / 255.0), 2.21, 0.03);
    }
}

TEST_F(SimulatedInstrument, TheStatusLightReachesTheSimulatedSpyder3) {
    CCalibratorSpyder3 spyder;
    ASSERT_TRUE(spyder.Open());
    EXPECT_TRUE(spyder.SetLED(2, 0));
    EXPECT_TRUE(spyder.SetLED(1, 1000));
    // ElementsAre also checks the order, so the two calls must arrive as they were made.
    EXPECT_THAT(port_.leds(), ElementsAre(Pair(2, 0), Pair(1, 1000)));
}

TEST_F(SimulatedInstrument, FailuresAndTheTurnedDiskReachTheCaller) {
    CCalibratorI1Xrite i1;
    CCalibratorColormunkiXrite munki;
    ASSERT_TRUE(i1.Open());
    ASSERT_TRUE(munki.Open());
    Show(255);

    port_.setSwitch("failNext", "1");
    testing::internal::CaptureStdout();
    EXPECT_EQ(MeasureWith(i1).result, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "I1Error measurement failed\n");
    // The switch spoils one reading only; the same instrument measures again without a new Open.
    EXPECT_EQ(MeasureWith(i1).result, 0);

    port_.setSwitch("alarmNext", "1");
    Measured turned{};
    testing::internal::CaptureStdout();
    const auto alarms = calibtest::RunAnsweringAlarms([&] { turned = MeasureWith(munki); });
    // The text is dropped, but the capture has to be ended because GoogleTest allows only one
    // stdout capture at a time.
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(turned.result, -99);
    EXPECT_EQ(alarms.size(), 1u);

    port_.unbind();
    testing::internal::CaptureStdout();
    EXPECT_EQ(MeasureWith(i1).result, -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "I1Error no display in front of the instrument\n");

    port_.setSwitch("onDesk", "1");
    const Measured desk = MeasureWith(i1);
    EXPECT_EQ(desk.result, 0);
    EXPECT_NEAR(desk.x, 0.4476, 1e-4);
    EXPECT_NEAR(desk.Y, 30.0, 1e-3);
}

TEST(SimulatedInstrumentSetting, OnlyLoopbackAddressesAreReached) {
    // In turn: an address outside loopback, no port, port 0, a host name instead of a numeric
    // address, and a port above 65535.
    for (const char* setting : {"simulated:10.0.0.1:4000", "simulated:127.0.0.1", "simulated:127.0.0.1:0",
                                "simulated:localhost:4000", "simulated:127.0.0.1:99999"}) {
        SCOPED_TRACE(setting);
        EXPECT_FALSE(instruments::MakeInstrumentReader(setting)->IsUsable());
    }
    EXPECT_TRUE(instruments::MakeInstrumentReader("simulated:127.0.0.5:4000")->IsUsable());
}

TEST(SimulatedInstrumentSetting, NoSimulatorListeningMeansNoInstrument) {
    int port = 0;
    {
        sim::ColorimeterPort closed; // take a free port, then close it again
        port = closed.port();
    }
    ::setenv(instruments::kBackendSetting, ("simulated:127.0.0.1:" + std::to_string(port)).c_str(), 1);
    // Both are constructed while the setting is in place. Moved below the unsetenv, they would no
    // longer be pointed at the closed port.
    CCalibratorI1Xrite i1;
    CCalibratorSpyder3 spyder;
    ::unsetenv(instruments::kBackendSetting);
    EXPECT_FALSE(i1.IsAvailable());
    EXPECT_FALSE(spyder.IsAvailable());
}
