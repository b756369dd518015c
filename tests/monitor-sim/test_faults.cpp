// Fault rules and switches, seen through a real TCP link.
#include "sim_client.h"
#include "tools/monitor-sim/Hub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Lines = std::vector<std::string>;
using simtest::TcpClient;

class FaultTest : public ::testing::Test {
protected:
    sim::Hub hub;
    sim::Endpoint& ep = hub.addLan("127.0.0.2");
    sim::Monitor& monitor = hub.addMonitor(ep, {}, 3);
    TcpClient client{ep.address(), ep.port()};

    Lines Send(const std::string& line) {
        client.SendLine(line);
        return client.ReadReply();
    }
};

// The code "*" matches any command. Fields without a parameter here, such as dir, form, skip and
// count, keep the defaults of FaultRule and are set by the caller afterwards.
sim::FaultRule Rule(std::string fault, std::string code = "*", std::string text = {}, int delayMs = 0) {
    sim::FaultRule r;
    r.fault = std::move(fault);
    r.code = std::move(code);
    r.text = std::move(text);
    r.delayMs = delayMs;
    return r;
}

struct FaultCase {
    const char* name;
    sim::FaultRule rule;
    const char* request;
    Lines reply;
};

TEST_F(FaultTest, EachFaultShapesTheReply) {
    // Entries 1 to 31 of a gamma block, four decimal digits each, from 0002 to 0062 in steps of 2.
    // With entry 0 in front, a block is 32 entries or 128 digits. The gamma cases damage one
    // place: 0X02 in entry 1, a missing last digit, or 1024 as entry 0.
    std::string gammaTail = "0002000400060008001000120014001600180020002200240026002800300032003400360038004000420044"
                            "004600480050005200540056005800600062";
    const FaultCase cases[] = {
        {"err", Rule("err"), "VOLM????", {"ERR"}},
        {"err np", Rule("err"), "+3,1,0,VOLM,?,XX", {"+3,ERR,VOLM,0"}},
        {"locked", Rule("locked"), "VOLM   2", {"LOCKED"}},
        {"unselected np", Rule("unselected"), "+3,1,0,VOLM,2,XX", {"+3,UNSELECTED,VOLM,2"}},
        {"timeout word", Rule("timeoutWord"), "VOLM????", {"TIMEOUT"}},
        {"silence", Rule("silence"), "VOLM????", {}},
        {"wait with text", Rule("wait", "*", "7", 10), "VOLM????", {"WAIT", "7"}},
        {"wait np", Rule("wait", "*", "", 10), "+3,1,0,VOLM,?,XX", {"+3,WAIT", "+3,OK,VOLM,15"}},
        {"wait forever", Rule("waitForever"), "VOLM????", {"WAIT"}},
        {"extra line", Rule("extraLine", "*", "ERR"), "VOLM????", {"15", "ERR"}},
        {"ok to query", Rule("okToQuery"), "VOLM????", {"OK"}},
        {"value", Rule("value", "VOLM", "abc"), "VOLM????", {"abc"}},
        {"value np escaped", Rule("value", "VOLM", "a,b"), "+3,1,0,VOLM,?,XX", {"+3,OK,VOLM,a\\,b"}},
        {"np wrong name", Rule("npWrongName"), "+3,1,0,VOLM,?,XX", {"+3,OK,ZZZZ,15"}},
        {"np no value", Rule("npNoValue"), "+3,1,0,VOLM,?,XX", {"+3,OK,VOLM"}},
        {"np bad status", Rule("npBadStatus", "*", "HUH"), "+3,1,0,VOLM,?,XX", {"+3,HUH,VOLM,15"}},
        {"np next single", Rule("npNextSingle"), "+3,1,0,VOLM,?,XX", {"+3,NEXT,VOLM,15"}},
        {"gamma non-digit", Rule("gammaNonDigit"), "UGRR0001", {"00000X02" + gammaTail.substr(4)}},
        {"gamma short", Rule("gammaShort"), "UGRR0001", {"0000" + gammaTail.substr(0, gammaTail.size() - 1)}},
        {"gamma over range", Rule("gammaOverRange"), "UGRR0001", {"1024" + gammaTail}},
        {"np rule misses old form",
         [] {
             // The lambda is called on the spot, because Rule() has no parameter for this field.
             // The request is in the old form, so the rule does not match and the normal reply
             // comes back.
             auto r = Rule("err");
             r.form = "np";
             return r;
         }(),
         "VOLM????",
         {"15"}},
        {"query rule misses a set",
         [] {
             // The set writes 15, the value VOLM already has, so the later cases can still expect
             // 15.
             auto r = Rule("err");
             r.dir = "query";
             return r;
         }(),
         "VOLM  15",
         {"OK"}},
        {"set rule misses a query",
         [] {
             auto r = Rule("err");
             r.dir = "set";
             return r;
         }(),
         "VOLM????",
         {"15"}},
        {"param query counts as query",
         [] {
             // UGRR0001 contains no question mark but reads a gamma block, so it has to count as a
             // query.
             auto r = Rule("err");
             r.dir = "query";
             return r;
         }(),
         "UGRR0001",
         {"ERR"}},
        {"other monitor",
         [] {
             // The fixture's monitor has ID 3, so a rule for ID 4 must leave its replies alone.
             auto r = Rule("err");
             r.monitorId = 4;
             return r;
         }(),
         "VOLM????",
         {"15"}},
        {"other endpoint",
         [] {
             auto r = Rule("err");
             r.endpoint = "x";
             return r;
         }(),
         "VOLM????",
         {"15"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect their rule not to match, and such a rule would stay active and
        // could spoil a later case.
        hub.clearFaults();
        hub.addFault(c.rule);
        EXPECT_EQ(Send(c.request), c.reply);
    }
}

TEST_F(FaultTest, SkipAndCountPickTheMatches) {
    sim::FaultRule rule = Rule("err", "GAMM");
    rule.dir = "set";
    // The first match passes, the second is refused, and after that the rule is spent.
    rule.skip = 1;
    rule.count = 1;
    hub.addFault(rule);
    EXPECT_EQ(Send("GAMM   1"), Lines{"OK"});
    EXPECT_EQ(Send("GAMM   2"), Lines{"ERR"});
    EXPECT_EQ(monitor.get("GAMM"), 1); // a refused set changes nothing
    EXPECT_EQ(Send("GAMM   3"), Lines{"OK"});
    std::vector<sim::FaultRule> rules = hub.faults();
    ASSERT_EQ(rules.size(), 1u);
    // The third set is not counted: a spent rule stops looking at commands, so seen stays at 2,
    // one skipped and one applied.
    EXPECT_EQ(rules[0].seen, 2);
    EXPECT_EQ(rules[0].applied, 1);
}

TEST_F(FaultTest, StateChangesUnlessTheFaultRefuses) {
    hub.addFault(Rule("extraLine", "VOLM"));
    EXPECT_EQ(Send("VOLM   4"), (Lines{"OK", "OK"}));
    EXPECT_EQ(monitor.get("VOLM"), 4);
    hub.addFault(Rule("silence", "VOLM"));
    EXPECT_EQ(Send("VOLM   5"), Lines{});
    // A silent fault refuses the command as well as the reply, so the 5 is not stored.
    EXPECT_EQ(monitor.get("VOLM"), 4);
}

TEST_F(FaultTest, DelayedLinesArriveLate) {
    // The delays are lower bounds from the moment the line was sent; how soon a loaded machine delivers the lines
    // after them is bounded by the reads' time-outs only.
    using Clock = std::chrono::steady_clock;
    hub.addFault(Rule("wait", "POWR", "", 150));
    // Taken before the send, so the measured time covers the whole delay; the checks still allow
    // 10 ms less than the rule asks for.
    Clock::time_point sent = Clock::now();
    client.SendLine("POWR????");
    EXPECT_EQ(client.ReadLine(), "WAIT");
    EXPECT_EQ(client.ReadLine(), "1");
    EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(140)) << "the reply comes after the delay";

    hub.addFault(Rule("lateLine", "VOLM", "LATE", 200));
    sent = Clock::now();
    client.SendLine("VOLM????");
    EXPECT_EQ(client.ReadLine(), "15");
    EXPECT_EQ(client.ReadLine(), "LATE");
    EXPECT_GE(Clock::now() - sent, std::chrono::milliseconds(190)) << "beyond a 100 ms drain window";
}

TEST_F(FaultTest, LongAndSplitLines) {
    sim::FaultRule lng = Rule("longLine", "VOLM");
    lng.length = 300;
    hub.addFault(lng);
    Lines lines = Send("VOLM????");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 300u);
    // The normal reply "15" comes first and is padded with X until the line is 300 characters
    // long, not counting the line end.
    EXPECT_EQ(lines[0].substr(0, 3), "15X");

    sim::FaultRule split = Rule("splitLine", "INF1", "", 150);
    split.splitAt = 3;
    hub.addFault(split);
    client.SendLine("INF1????");
    EXPECT_EQ(client.ReadChunk(), "QVR");
    // The second part is held back for 150 ms, so a wait of 100 ms finds nothing and the next one,
    // of up to 500 ms, gets the rest with its line end.
    EXPECT_EQ(client.ReadChunk(100), std::nullopt);
    EXPECT_EQ(client.ReadChunk(500), "-3917\r\n");
}

TEST_F(FaultTest, DroppedLinksAndDownListener) {
    hub.addFault(Rule("dropAfter", "VOLM"));
    client.SendLine("VOLM????");
    EXPECT_EQ(client.ReadLine(), "15");
    EXPECT_TRUE(client.WaitClosed());

    TcpClient second(ep.address(), ep.port());
    hub.addFault(Rule("dropBefore", "VOLM"));
    second.SendLine("VOLM   6");
    EXPECT_EQ(second.ReadLine(200), std::nullopt);
    EXPECT_TRUE(second.WaitClosed());
    // Unlike silence, dropBefore carries out the command and loses only the reply, so a client
    // cannot tell from the closed link whether its set took effect.
    EXPECT_EQ(monitor.get("VOLM"), 6);

    TcpClient third(ep.address(), ep.port());
    hub.addFault(Rule("down", "VOLM", "", 300));
    third.SendLine("VOLM????");
    EXPECT_TRUE(third.WaitClosed());
    EXPECT_TRUE(simtest::ConnectRefused(ep.address(), ep.port()));
    // The listener is down for 300 ms; waiting 400 ms lets it come back before the fourth client
    // connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    TcpClient fourth(ep.address(), ep.port());
    // The volume set before the outage is still 6, so taking the listener down does not reset the
    // monitor.
    EXPECT_EQ(fourth.Ask("VOLM????"), "6");
}

TEST_F(FaultTest, NoIdlkReplyAndMonitorBoundRules) {
    hub.addFault(Rule("noIdlkReply", "IDLK"));
    EXPECT_EQ(Send("IDLK   3"), Lines{});
    EXPECT_EQ(Send("IDLK   3"), Lines{"OK"}); // count 1: spent
    sim::Monitor& other = hub.addMonitor(ep, {}, 4);
    sim::FaultRule rule = Rule("value", "VOLM", "44");
    // A count of -1 is not used up, which is why two queries in a row below both get 44.
    rule.count = -1;
    other.addFault(rule);
    EXPECT_EQ(Send("VOLM????"), Lines{"15"}); // locked to 3: the rule of monitor 4 does not apply
    EXPECT_EQ(Send("IDLK   4"), Lines{"OK"});
    EXPECT_EQ(Send("VOLM????"), Lines{"44"});
    EXPECT_EQ(Send("VOLM????"), Lines{"44"});
}

TEST_F(FaultTest, MonitorSwitchesGateEveryCommand) {
    ASSERT_TRUE(monitor.setSwitch("controlInterface", "serial"));
    EXPECT_EQ(Send("VOLM????"), Lines{"UNSELECTED"});
    // Even the ID lock command is refused over LAN while control belongs to the serial side. The
    // setting is therefore put back through the monitor object, not through the link.
    EXPECT_EQ(Send("IDLK   3"), Lines{"UNSELECTED"});
    ASSERT_TRUE(monitor.setSwitch("controlInterface", "lan"));
    ASSERT_TRUE(monitor.setSwitch("controlLocked", "1"));
    EXPECT_EQ(Send("+3,1,0,VOLM,?,XX"), Lines{"+3,LOCKED,VOLM,0"});
    ASSERT_TRUE(monitor.setSwitch("controlLocked", "0"));
    ASSERT_TRUE(monitor.setSwitch("unknownCommand", "ERR"));
    EXPECT_EQ(Send("TEMP????"), Lines{"ERR"});
    ASSERT_TRUE(monitor.setSwitch("standbyStrict", "yes"));
    monitor.setPower(false);
    // With standbyStrict on and the power off, VOLM is refused, while the model name and the power
    // state can still be asked.
    EXPECT_EQ(Send("VOLM????"), Lines{"ERR"});
    EXPECT_EQ(Send("INF1????"), Lines{"QVR-3917"});
    EXPECT_EQ(Send("POWR????"), Lines{"0"});
    // setSwitch returns false both for a name it does not know and for a value the switch does not
    // take.
    EXPECT_FALSE(monitor.setSwitch("noSuchSwitch", "1"));
    EXPECT_FALSE(monitor.setSwitch("controlInterface", "usb"));
}

TEST_F(FaultTest, WarmUpRefusesListedCodesAfterPowerOn) {
    ASSERT_TRUE(monitor.setSwitch("warmupMs", "200"));
    monitor.setPower(false);
    EXPECT_EQ(Send("POWR   1"), (Lines{"WAIT", "OK"}));
    // Sent within the 200 ms of warm-up that the power-on command started. IAVD is refused during
    // that time, while VOLM is answered as usual.
    EXPECT_EQ(Send("IAVD????"), Lines{"ERR"});
    EXPECT_EQ(Send("VOLM????"), Lines{"15"});
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(Send("IAVD????"), Lines{"1"});
}

TEST_F(FaultTest, ChecksumVerificationOfGammaBlocks) {
    // 128 digits are 32 entries of four digits, the size of one block.
    std::string zeros(128, '0');
    EXPECT_EQ(Send("UGRW01" + zeros + "01"), Lines{"OK"});
    // The data is the same as before and only the last two digits differ, so the refusal is due to
    // the checksum.
    EXPECT_EQ(Send("UGRW01" + zeros + "02"), Lines{"ERR"});
    ASSERT_TRUE(monitor.setSwitch("verifyChecksum", "off"));
    EXPECT_EQ(Send("UGRW02" + zeros + "77"), Lines{"OK"});
    // Block 1 holds entries 0 to 31 and block 2 holds 32 to 63, so entry 40 shows that the block
    // with the wrong checksum was stored once verification was off.
    EXPECT_EQ(monitor.userGamma()[0][40], 0);
}

} // namespace
