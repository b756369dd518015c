// The simulated display's physical model, read the way a colorimeter will read it.
#include "sim_client.h"
#include "tools/monitor-sim/Hub.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

class DisplayTest : public ::testing::Test {
protected:
    sim::Hub hub;
    sim::Endpoint& ep = hub.addLan("127.0.0.2");
    sim::Monitor& m = hub.addMonitor(ep);
    simtest::TcpClient client{ep.address(), ep.port()};

    sim::Reading Show(int r, int g, int b) {
        m.setPcSource(1, r, g, b);
        return m.display().reading;
    }
};

TEST_F(DisplayTest, WhiteGreyAndBlackFollowTheDefaults) {
    sim::Reading white = Show(255, 255, 255);
    EXPECT_NEAR(white.Y, 450.65, 0.05);
    EXPECT_NEAR(white.x, 0.3127, 1e-4);
    EXPECT_NEAR(white.y, 0.3290, 1e-4);
    sim::Reading grey = Show(128, 128, 128);
    double gamma = std::log(grey.Y / white.Y) / std::log(128.0 / 255.0);
    EXPECT_NEAR(gamma, 2.21, 0.01);
    sim::Reading black = Show(0, 0, 0);
    EXPECT_NEAR(black.Y, 0.65, 0.01); // leakage 450/1000 plus the 0.2 floor
    EXPECT_GT(black.y, 0.0);
}

TEST_F(DisplayTest, PrimariesAndSecondaryPatternsLieInTheClientsWindows) {
    sim::Reading red = Show(255, 0, 0);
    EXPECT_GT(red.x, 0.4);
    EXPECT_GT(red.y, 0.2);
    EXPECT_LT(red.y, 0.5);
    sim::Reading green = Show(0, 255, 0);
    EXPECT_GT(green.x, 0.1);
    EXPECT_LT(green.x, 0.4);
    EXPECT_GT(green.y, 0.5);
    sim::Reading blue = Show(0, 0, 255);
    EXPECT_LT(blue.x, 0.3);
    EXPECT_LT(blue.y, 0.15);

    struct Window {
        const char* command;
        double x0, x1, y0, y1;
    };
    const Window windows[] = {
        {"CADP0004", 0.1, 0.3, 0.21, 0.4}, {"CADP0005", 0.22, 0.4, 0.09, 0.21}, {"CADP0006", 0.36, 0.53, 0.44, 0.58}};
    for (const Window& w : windows) {
        SCOPED_TRACE(w.command);
        ASSERT_EQ(client.Ask(w.command), "OK");
        sim::DisplayState d = m.display();
        EXPECT_EQ(d.shown, sim::Shown::Cadp);
        EXPECT_GT(d.reading.x, w.x0);
        EXPECT_LT(d.reading.x, w.x1);
        EXPECT_GT(d.reading.y, w.y0);
        EXPECT_LT(d.reading.y, w.y1);
    }
    ASSERT_EQ(client.Ask("PATC150000"), "OK");
    EXPECT_NEAR(m.display().reading.x, red.x, 1e-9); // level 15 is 255
    ASSERT_EQ(client.Ask("PATW0000"), "OK");
    EXPECT_NEAR(m.display().reading.Y, 0.65, 0.01);
}

// The display's own pattern levels are the greys of the final measurement's table: black "PATC000000",
// grey 128 "PATC070707", white "PATC151515"; between them 16 apart. Each channel shows its own level.
TEST_F(DisplayTest, OwnPatternLevelsShowTheGreysOfTheMeasurementTable) {
    struct Level {
        const char* command;
        int grey;
    };
    const Level levels[] = {{"PATC000000", 0},   {"PATC010101", 32},  {"PATC020202", 48},
                            {"PATC070707", 128}, {"PATC121212", 208}, {"PATC141414", 240},
                            {"PATC151515", 255}, {"PATW0007", 128},   {"PATW0015", 255}};
    for (const Level& level : levels) {
        SCOPED_TRACE(level.command);
        ASSERT_EQ(client.Ask(level.command), "OK");
        const sim::DisplayState shown = m.display();
        EXPECT_EQ(shown.sourceRgb, (std::array<int, 3>{level.grey, level.grey, level.grey}));
        EXPECT_NEAR(shown.reading.Y, Show(level.grey, level.grey, level.grey).Y, 1e-9);
    }
    ASSERT_EQ(client.Ask("PATC070015"), "OK");
    EXPECT_EQ(m.display().sourceRgb, (std::array<int, 3>{128, 0, 255}));

    // The client judges the display's gamma from grey and white of its own patterns.
    ASSERT_EQ(client.Ask("PATC151515"), "OK");
    const double white = m.display().reading.Y;
    ASSERT_EQ(client.Ask("PATC070707"), "OK");
    const double grey = m.display().reading.Y;
    EXPECT_NEAR(std::log(grey / white) / std::log(128.0 / 255.0), 2.21, 0.01);
}

TEST_F(DisplayTest, BacklightTemperatureAndColourStages) {
    m.set("BCLM", 1);
    m.set("BCLB", 15);
    m.setPcSource(1, 255, 255, 255);
    double full = 450.0 * 15 / 31;
    EXPECT_NEAR(m.display().reading.Y, full + full / 1000 + 0.2, 0.05);
    m.setTempStatus(3);
    EXPECT_NEAR(m.display().reading.Y, 0.7 * (full + full / 1000) + 0.2, 0.05);
    m.setTempStatus(0);
    m.set("BCLM", 0);
    m.set("VLMP", 0); // the brightness drives the light when BCLM is 0, never below 1/31
    EXPECT_NEAR(m.display().reading.Y, (450.0 + 0.45) / 31 + 0.2, 0.05);
    m.set("VLMP", 31);

    m.set("CTMP", 99);
    m.set("CRTR", 128);
    EXPECT_LT(m.display().reading.x, 0.3127);
    m.set("CTMP", 13); // the gains count only under the user colour temperature
    EXPECT_NEAR(m.display().reading.x, 0.3127, 1e-4);

    sim::GammaTable table = m.userGamma();
    table[0].fill(0);
    m.setUserGamma(table);
    EXPECT_NEAR(m.display().reading.x, 0.3127, 1e-4); // not in use before GAMM 4
    m.set("GAMM", 4);
    EXPECT_LT(m.display().reading.x, 0.25);

    m.setPower(false);
    sim::DisplayState off = m.display();
    EXPECT_EQ(off.shown, sim::Shown::Ambient);
    EXPECT_NEAR(off.reading.Y, 0.2, 1e-9);
}

TEST_F(DisplayTest, WhiteBalancePointsBendTheToneCurve) {
    m.setPcSource(1, 128, 128, 128);
    double before = m.display().reading.Y;
    // Level 512 (source 128) maps through point 4 (position 512): lower its blue level.
    ASSERT_EQ(client.Ask("WBBP40256"), "OK");
    sim::Reading after = m.display().reading;
    EXPECT_LT(after.Y, before);
    EXPECT_GT(after.y, 0.3290); // less blue: y rises
}

TEST_F(DisplayTest, NoiseIsSeededAndSettlingApproachesTheNewValue) {
    m.setPcSource(1, 255, 255, 255);
    sim::DisplayParams p = m.displayParams();
    p.noiseY = 0.01;
    p.seed = 7;
    m.setDisplayParams(p);
    sim::Reading a = m.measure();
    m.setDisplayParams(p);
    sim::Reading b = m.measure();
    EXPECT_DOUBLE_EQ(a.Y, b.Y);
    EXPECT_NE(a.Y, m.display().reading.Y);

    p.noiseY = 0;
    // A time constant that a loaded machine cannot outrun between two calls, and a wait of ten of them.
    p.settleMs = 100;
    m.setDisplayParams(p);
    EXPECT_NEAR(m.measure().Y, 450.65, 0.05);
    m.setPcSource(1, 0, 0, 0);
    EXPECT_GT(m.measure().Y, 225.0); // just changed: still nearer white than black
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_NEAR(m.measure().Y, 0.65, 0.05);
}

} // namespace
