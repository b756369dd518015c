// Command behaviour of one monitor: couplings, special forms, calibration sequences, resets.
#include "sim_client.h"
#include "tools/monitor-sim/Hub.h"
#include "tools/monitor-sim/user_gamma.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using Lines = std::vector<std::string>;

// Runs one simulated monitor with ID 1 behind a loopback endpoint and talks to it as a network
// client. Members are built in declaration order: the endpoint and monitor are references obtained
// from the hub, and the client connects to the endpoint, so the hub must stay above them. The
// client is also destroyed before the hub. Tests that add monitors put them on the same endpoint
// and choose between them with IDLK.
class CommandTest : public ::testing::Test {
protected:
    sim::Profile profile = [] {
        sim::Profile p;
        p.hwck = "0010";
        return p;
    }();
    sim::Hub hub;
    sim::Endpoint& ep = hub.addLan("127.0.0.2");
    sim::Monitor& monitor = hub.addMonitor(ep, profile, 1);
    simtest::TcpClient client{ep.address(), ep.port()};

    // Joins the reply lines with "|", so a slow command reads "WAIT|OK" and silence reads as an
    // empty string. Reading until the link goes quiet keeps leftover lines out of the next step's
    // answer.
    std::string Ask(const std::string& line) {
        client.SendLine(line);
        Lines lines = client.ReadReply();
        std::string joined;
        for (const std::string& l : lines)
            joined += (joined.empty() ? "" : "|") + l;
        return joined;
    }

    // Steps share the monitor's state, so their order matters. A mismatch does not stop the run,
    // and the failures after it may be only its consequences.
    void Run(const std::vector<std::pair<std::string, std::string>>& steps) {
        for (const auto& [request, reply] : steps)
            EXPECT_EQ(Ask(request), reply) << request;
    }
};

// CONT is stored per input: 50 is set on input 3, input 9 still reads the default 30, and going
// back to 3 gives 50 again. INPS 0 then steps from 3 to 4. HDSL 0 moves input 9 to 10, and DVSL 0
// moves 7 to 1.
TEST_F(CommandTest, InputsSignalsAndPower) {
    Run({
        {"INPS????", "1"},  {"PXCK????", "1920,1080"}, {"POWR????", "1"},
        {"INPS   3", "OK"}, // component input: no signal
        {"POWR????", "2"},  {"PXCK????", "ERR"},       {"CONT  50", "OK"},
        {"INPS   9", "OK"}, {"CONT????", "30"},                            // another input's block
        {"INPS   3", "OK"}, {"CONT????", "50"},        {"INPS   0", "OK"}, // next input
        {"INPS????", "4"},  {"INPS 101", "ERR"},       {"INPS   9", "OK"},
        {"HDSL   0", "OK"}, // HDMI terminal to PC moves input 9 to 10
        {"INPS????", "10"}, {"INPS   7", "OK"},        {"DVSL   0", "OK"},
        {"INPS????", "1"},
    });
    // The same input that gave power state 2 and no pixel clock above now reports both, because it
    // has a signal.
    monitor.setSignal(3, true, "1280,720");
    Run({{"INPS   3", "OK"}, {"PXCK????", "1280,720"}, {"POWR????", "1"}});
}

// The first volume step works because 15 is the default: setting it again changes nothing and the
// mute stays, while 16 clears it. Switching the power off clears the mute too. BCLR0000 takes the
// value from 3 back to 31. DATE accepts ten digits and refuses eight.
TEST_F(CommandTest, CouplingsBetweenValues) {
    Run({
        {"MUTE   1", "OK"},         {"VOLM  15", "OK"}, // unchanged volume keeps the mute
        {"MUTE????", "1"},          {"VOLM  16", "OK"},
        {"MUTE????", "0"},          {"MUTE   1", "OK"},
        {"POWR   0", "OK"},         {"MUTE????", "0"},
        {"POWR   1", "WAIT|OK"},    {"AVMD   5", "OK"},
        {"ACSU????", "2"},          {"BCLB 255", "OK"},
        {"BCLB????", "31"}, // stored clamped to the profile's maximum
        {"BCLB   3", "OK"},         {"BCLR0000", "OK"},
        {"BCLB????", "31"},         {"STCA????", "0"},
        {"CTMP  99", "OK"},         {"CTMP  19", "ERR"},
        {"HWCK0000", "0010"},       {"MACA????", "00A0B1C2D3E4"},
        {"FMVR????", "VER 1.05"},   {"IDCK0000", "OK"},
        {"DATE0903051407", "OK"},   {"DATE????", "ERR"},
        {"DATE09030514", "ERR"},    {"SC01????", "0"},
        {"SC011230;1;2", "OK"},     {"SC01????", "1230;1;2"},
        {"SC0212345678901", "ERR"}, // longer than ten characters
        {"PXSL   3", "OK"},         {"PXSL????", "ERR"},
    });
    // DATE cannot be queried over the link, so the stored text is read from the monitor object.
    EXPECT_EQ(monitor.text("DATE"), "0903051407");
    monitor.setStandbyCause(4);
    EXPECT_EQ(Ask("STCA????"), "4");
    EXPECT_EQ(Ask("STCA   1"), "OK");
    EXPECT_EQ(Ask("STCA????"), "0");
}

// A monitor answers the option-slot query whether a slot is fitted or not; an empty slot reads 0 and refuses every
// setting. A monitor that refuses the query altogether is the deny switch.
TEST_F(CommandTest, OptionSlotFittedEmptyAndRefused) {
    // Three monitors share the link: ID 1 has an empty slot, ID 2 a fitted one, and ID 3 denies
    // the command. IDLK chooses which one answers, and is still obeyed when another monitor holds
    // the lock.
    sim::Profile fitted;
    fitted.optionSlot = true;
    hub.addMonitor(ep, fitted, 2);
    sim::Profile refusing;
    refusing.deny = {"OPTS"};
    hub.addMonitor(ep, refusing, 3);
    Run({
        {"OPTS????", "0"},          {"OPTS0001", "ERR"}, {"OPTS0000", "ERR"}, {"OPTS????", "0"},
        {"+1,1,0,OPTS,????,XX", "+1,OK,OPTS,0"},         {"+1,1,0,OPTS,1,XX", "+1,ERR,OPTS,1"},
        {"IDLK   2", "OK"},         {"OPTS0002", "OK"},  {"OPTS????", "2"},    {"IDLK   3", "OK"},
        {"OPTS????", "ERR"},        {"OPTS0001", "ERR"},
    });
    // The value 2 went to the locked monitor alone; the first one kept its 0.
    EXPECT_EQ(monitor.get("OPTS"), 0);
}

// "ENLG0000" (or "EMAG0000") switches an enlargement off: EMHV reads a single screen until "ENLG0001" brings the
// block back or a new block is set; a model without ENLG is enlarged by EMHV alone.
TEST_F(CommandTest, EnlargeOffReportsASingleScreen) {
    // The block 22 survives being switched off: EMHV reads 11 meanwhile, and ENLG0001 brings 22
    // back. Setting 32 while off switches the enlargement on by itself, and RSET0000 returns to
    // 11.
    Run({
        {"EMHV????", "11"}, {"ENLG0001", "OK"}, {"EMHV0022", "OK"}, {"EMHV????", "22"}, {"ENLG0000", "OK"},
        {"EMHV????", "11"}, {"ENLG????", "0"},  {"ENLG0001", "OK"}, {"EMHV????", "22"}, {"EMAG0000", "OK"},
        {"EMHV????", "11"}, {"EMHV0032", "OK"}, {"EMHV????", "32"}, {"RSET0000", "WAIT|OK"},
        {"EMHV????", "11"},
    });
}

// The model name alone selects other defaults and ranges: volume starts at 20 instead of 15 and
// ends at 60. Without the IDLK step the first monitor would answer.
TEST_F(CommandTest, TvTypeRangesAndDefaults) {
    sim::Profile tv;
    tv.model = "PELMAR";
    sim::Monitor& set = hub.addMonitor(ep, tv, 2);
    Run({{"IDLK   2", "OK"}, {"VOLM????", "20"}, {"MUTE????", "2"}, {"VOLM  60", "OK"}, {"VOLM  61", "ERR"}});
    EXPECT_EQ(set.get("WIDE"), 4);
}

// The resets differ in reach. CRST0001 clears CMHR but leaves CMSR at 5; ARST0002 restores CONT
// but leaves AUTR at 4, which ARST0003 then clears. RSET0000 also drops the ID and the lock, so it
// comes last.
TEST_F(CommandTest, ResetsRestoreDefaults) {
    Run({
        {"CONT  50", "OK"},
        {"CMHR   5", "OK"},
        {"CMSR   5", "OK"},
        {"AUTR   4", "OK"},
        {"CRST0001", "OK"},
        {"CMHR????", "0"},
        {"CMSR????", "5"},
        {"ARST0002", "WAIT|OK"},
        {"CONT????", "30"},
        {"AUTR????", "4"},
        {"ARST0003", "WAIT|OK"},
        {"AUTR????", "0"},
        {"ARST0004", "ERR"},
        {"IDLK   1", "OK"},
        {"VOLM   3", "OK"},
        {"RSET0000", "WAIT|OK"},
    });
    EXPECT_EQ(monitor.id(), 0);
    EXPECT_FALSE(monitor.idLocked());
    EXPECT_EQ(monitor.get("VOLM"), 15);
    EXPECT_EQ(Ask("VOLM????"), "15"); // the link is unlocked again: the first monitor answers
}

// In a point command the first digit is the point and the next four its value: WBLP20100 turns the
// second entry from 128 into 100, and WBBP60999 the sixth from 1023 into 999. Refused commands
// leave the lists alone, as the final queries show. WBLE0000 answers 1 once after WBLS0000 and
// then 0.
TEST_F(CommandTest, WhiteBalancePointSequence) {
    Run({
        {"WBLP????", "64,128,256,512,768,1023"},
        {"FACT0001", "OK"},
        {"BCLB0020", "OK"},
        {"WBST0001", "OK"},
        {"WBLE????", "0"},
        {"WBLS0000", "OK"},
        {"WBLE????", "1"},
        {"WBLP20100", "OK"},
        {"WBLP70100", "ERR"}, // point 7 of six
        {"WBLE0000", "1"},
        {"WBLE0000", "0"},
        {"WBRP21000", "OK"},
        {"WBGP2X900", "ERR"},
        {"WBBP60999", "OK"},
        {"WBED0000", "OK"},
        {"FACT0104", "OK"},
        {"WBLP????", "64,100,256,512,768,1023"},
        {"WBRP????", "64,1000,256,512,768,1023"},
        {"WBBP????", "64,128,256,512,768,999"},
    });
    sim::DisplayState d = monitor.display();
    EXPECT_FALSE(d.wbMode);
    EXPECT_FALSE(d.factoryMode);
    // The array counts from 0, so index 1 is point 2 of the commands.
    EXPECT_EQ(d.wbPoints[1].position, 100);
}

TEST_F(CommandTest, UserGammaBlocksRoundTrip) {
    // Write a ramp through the 48 blocks as the calibration does, then read it back.
    sim::GammaChannel ramp{};
    // Values stay within 0 to 1023: entry 341 is 1023, and entry 342 wraps to 2.
    for (int k = 0; k < 512; ++k)
        ramp[k] = (k * 3) % 1024;
    const char* channels[] = {"R", "G", "B"};
    for (const char* c : channels)
        for (int b = 1; b <= 16; ++b) {
            char head[16], sum[8];
            std::snprintf(head, sizeof head, "UG%sW%02d", c, b);
            // Blocks count from 1 and hold 32 entries, so block 2 starts at entry 32 and block 16
            // ends at 511. The checksum takes the block number as well as the data.
            std::snprintf(sum, sizeof sum, "%02X", sim::GammaBlockChecksum(b, ramp.data() + 32 * (b - 1)));
            // One missing block would spoil the comparisons below, so a failure ends the test
            // here. Asking for a single line also avoids the quiet wait that the fixture's Ask
            // adds to every request.
            ASSERT_EQ(client.Ask(head + sim::GammaBlockText(ramp, b) + sum), "OK") << head;
        }
    Run({{"GAMM0004", "OK"}, {"UGSV0000", "OK"}});
    // Green is read back over the link; blue is compared directly in the monitor.
    for (int b = 1; b <= 16; ++b) {
        char q[16];
        std::snprintf(q, sizeof q, "UGGR%04d", b);
        EXPECT_EQ(client.Ask(q), sim::GammaBlockText(ramp, b)) << q;
    }
    EXPECT_EQ(monitor.userGamma()[2], ramp);
    Run({{"UGRR0017", "ERR"}, {"UGRR????", "ERR"}, {"UGFR1000500200", "OK"}});
    EXPECT_EQ(monitor.userGamma()[0][100], 500);
    EXPECT_EQ(Ask("UGRS0000"), "WAIT|OK");
    EXPECT_EQ(monitor.userGamma()[1], sim::IdentityGamma());
}

// Each pattern is checked in the display state after its command. PATC160000 is refused although
// 151515 is accepted, and PATC999999 brings the source picture back. A patwLevel of -1 means that
// no such level is shown.
TEST_F(CommandTest, PatternsFollowTheirEndCommands) {
    Run({{"PATC151515", "OK"}});
    EXPECT_EQ(monitor.display().shown, sim::Shown::Patc);
    Run({{"PATC160000", "ERR"}, {"PATC999999", "OK"}});
    EXPECT_EQ(monitor.display().shown, sim::Shown::Source);
    Run({{"CADP0004", "OK"}});
    EXPECT_EQ(monitor.display().cadp, 4);
    Run({{"PATW0007", "OK"}});
    EXPECT_EQ(monitor.display().patwLevel, 7);
    Run({{"WBPD0000", "OK"}, {"WBED0000", "OK"}});
    EXPECT_EQ(monitor.display().patwLevel, -1);
    EXPECT_TRUE(monitor.display().sensorMark);
    // The refused CADP0007 must leave the state of the last accepted command, 9999.
    Run({{"CADP0005", "OK"}, {"CADP9999", "OK"}, {"CADP0007", "ERR"}});
    EXPECT_EQ(monitor.display().cadp, 9999);
}

} // namespace
