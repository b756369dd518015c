// A daisy chain of three monitors behind a real pseudo-terminal reached through the COM link folder.
#include "sim_client.h"
#include "temp_dir.h"
#include "tools/monitor-sim/Hub.h"

#include <gtest/gtest.h>

namespace {

using simtest::SerialClient;

// Drives three monitors that share one serial line, with IDs 1 to 3 in chain order, through a
// pseudo-terminal opened by its link in a temporary folder. A request line goes in at the port,
// the chain decides which monitors act and which answer, and the tests compare the reply lines
// with the state of each monitor. An ID lock stays in force between requests, so later steps in a
// test depend on earlier ones.
class SerialChainTest : public ::testing::Test {
protected:
    // Declaration order matters here: the folder must exist before the hub puts its link there,
    // and the link before the port opens it. Destruction runs the other way, so the folder goes
    // last.
    simtest::TempDir dir;
    sim::Hub hub;
    sim::Endpoint& com = hub.addSerial("COM3", dir.path());
    sim::Monitor& m1 = hub.addMonitor(com, {}, 1);
    sim::Monitor& m2 = hub.addMonitor(com, {}, 2);
    sim::Monitor& m3 = hub.addMonitor(com, {}, 3);
    SerialClient port{dir.path() / "COM3"};

    // Purging first keeps leftover bytes of an earlier reply out of this one. Silence comes back
    // as an empty list.
    std::vector<std::string> Send(const std::string& line) {
        port.Purge();
        port.SendLine(line);
        return port.ReadReply();
    }
};

using Lines = std::vector<std::string>;

TEST_F(SerialChainTest, ComLinkPointsAtThePseudoTerminal) {
    EXPECT_TRUE(port.ok());
    EXPECT_EQ(std::filesystem::read_symlink(dir.path() / "COM3"), com.slavePath());
    EXPECT_EQ(com.interfaceName(), "COM3");
    EXPECT_THROW(hub.addSerial("COM0", dir.path()), std::runtime_error);
    EXPECT_THROW(hub.addSerial("COM257", dir.path()), std::runtime_error);
    EXPECT_THROW(hub.addSerial("COM1/../x", dir.path()), std::runtime_error);
}

TEST_F(SerialChainTest, UnlockedRequestsReachTheFirstOrEveryMonitor) {
    EXPECT_EQ(Send("VOLM????"), Lines{"15"});
    EXPECT_EQ(Send("VOLM   4"), Lines{"OK"}); // no lock: the first monitor alone
    EXPECT_EQ(m1.get("VOLM"), 4);
    EXPECT_EQ(m2.get("VOLM"), 15);
    EXPECT_EQ(Send("VOLM  6+"), Lines{"OK"}); // "+" form: every monitor acts, the first answers
    EXPECT_EQ(m3.get("VOLM"), 6);
    sim::EndpointOptions options = com.options();
    // With this option each monitor's answer to a "+" request is passed on, so one query brings
    // three lines.
    options.chainReplies = sim::ChainReplies::All;
    com.setOptions(options);
    EXPECT_EQ(Send("POWR???+"), (Lines{"1", "1", "1"}));
}

TEST_F(SerialChainTest, IdLockAddressesOneMonitor) {
    EXPECT_EQ(Send("IDLK   2"), Lines{"OK"});
    EXPECT_TRUE(m2.idLocked());
    // While the lock is on monitor 2, a plain request goes to it alone, so monitor 1 keeps its 15.
    EXPECT_EQ(Send("VOLM   9"), Lines{"OK"});
    EXPECT_EQ(m2.get("VOLM"), 9);
    EXPECT_EQ(m1.get("VOLM"), 15);
    EXPECT_EQ(Send("VOLM????"), Lines{"9"});
    EXPECT_EQ(Send("IDLK0003"), Lines{"OK"}); // the zero-padded raw form too; the lock moves
    EXPECT_FALSE(m2.idLocked());
    EXPECT_EQ(Send("VOLM????"), Lines{"15"});
    EXPECT_EQ(Send("IDLK   7"), Lines{}); // nobody has ID 7: silence
    // ID 0 takes the lock off without choosing a monitor, and the next plain query is again
    // answered by the first in the chain.
    EXPECT_EQ(Send("IDLK   0"), Lines{"OK"});
    EXPECT_FALSE(m3.idLocked());
    EXPECT_EQ(Send("IDST????"), Lines{"1"});
}

TEST_F(SerialChainTest, LockHeldByAnotherLinkAnswersLocked) {
    sim::Endpoint& lan = hub.addLan("127.0.0.2");
    // Monitor 2 is now reachable over both links, while monitor 3 stays on the serial line only. A
    // lock taken over TCP therefore blocks the serial side for 2 but not for 3.
    hub.attach(m2, lan);
    simtest::TcpClient tcp(lan.address(), lan.port());
    EXPECT_EQ(tcp.Ask("IDLK   2"), "OK");
    EXPECT_EQ(Send("IDLK   2"), Lines{"LOCKED"});
    EXPECT_EQ(Send("IDLK   3"), Lines{"OK"});
    tcp.Send("\x03");
    ASSERT_TRUE(tcp.WaitClosed());
    EXPECT_EQ(Send("IDLK   2"), Lines{"OK"});
}

TEST_F(SerialChainTest, IdSettingAndCollection) {
    // Starts with a duplicate ID on purpose: collection still lists each monitor in chain order,
    // and the numbering that follows makes the IDs distinct.
    m1.setId(3);
    m2.setId(3);
    m3.setId(9);
    EXPECT_EQ(Send("IDST???+"), (Lines{"ID:003", "ID:003", "ID:009"}));
    EXPECT_EQ(Send("IDST001+"), (Lines{"ID:001", "ID:002", "ID:003"}));
    EXPECT_EQ(m3.id(), 3);
    // Numbers the chain upwards from the given value, 5, 6, 7, with a single OK from the first
    // monitor.
    EXPECT_EQ(Send("IDST  5+"), Lines{"OK"});
    EXPECT_EQ(m1.id(), 5);
    EXPECT_EQ(m3.id(), 7);
    EXPECT_EQ(Send("IDLK   6"), Lines{"OK"}); // the new IDs address at once
    // The lock is on ID 6, the middle monitor, so only that one becomes 12.
    EXPECT_EQ(Send("IDST  12"), Lines{"OK"});
    EXPECT_EQ(m2.id(), 12);
    // Zero is not a starting number: counting up from it would have given the middle monitor 1,
    // but it gets 0.
    EXPECT_EQ(Send("IDST  0+"), Lines{"OK"});
    EXPECT_EQ(m2.id(), 0);

    sim::MonitorSwitches variant = m1.switches();
    variant.idReplyVariant = true;
    for (sim::Monitor* m : {&m1, &m2, &m3})
        m->setSwitches(variant);
    EXPECT_EQ(Send("IDST001+"), (Lines{"OK 001", "OK 002", "OK 003"}));
    EXPECT_EQ(Send("IDST???+"), (Lines{"001", "002", "003"}));
}

TEST_F(SerialChainTest, NpAddressesById) {
    EXPECT_EQ(Send("+2,1,0,VOLM,3,XX"), Lines{"+2,OK,VOLM,3"});
    EXPECT_EQ(m2.get("VOLM"), 3);
    EXPECT_EQ(Send("+0,1,0,VOLM,4,XX"), Lines{"+0,OK,VOLM,4"}); // to all, the first answers
    EXPECT_EQ(m3.get("VOLM"), 4);
    EXPECT_EQ(Send("+5,1,0,VOLM,?,XX"), Lines{});
    EXPECT_EQ(Send("+X,0,R,,9,XX"), Lines{});
    EXPECT_EQ(m1.remoteKeys().size(), 1u);
}

TEST_F(SerialChainTest, ReplyIdSuffixOnOldFormSingleLines) {
    sim::MonitorSwitches s = m2.switches();
    s.replyIdSuffix = true;
    m2.setSwitches(s);
    EXPECT_EQ(Send("IDLK   2"), Lines{"OK 002"});
    EXPECT_EQ(Send("VOLM????"), Lines{"15 002"});
    // The refusal carries no ID suffix, unlike the OK and the value above.
    EXPECT_EQ(Send("VOLM  99"), Lines{"ERR"});
    EXPECT_EQ(Send("+2,1,0,VOLM,?,XX"), Lines{"+2,OK,VOLM,15"}); // never in NP
}

TEST_F(SerialChainTest, PortCanBeClosedAndOpenedAgain) {
    EXPECT_EQ(Send("VOLM????"), Lines{"15"});
    { SerialClient other(dir.path() / "COM3"); }
    // Opened while the fixture's own port is still open and after another client has come and
    // gone.
    SerialClient again(dir.path() / "COM3");
    ASSERT_TRUE(again.ok());
    again.Purge();
    EXPECT_EQ(again.Ask("VOLM????"), "15");
}

// Does without the fixture because the hub has to end while the folder still exists.
TEST(SerialEndpoint, HubRemovesItsComLink) {
    simtest::TempDir dir;
    {
        sim::Hub hub;
        hub.addSerial("COM12", dir.path());
        EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "COM12"));
    }
    // symlink_status looks at the link itself. Following it would report "missing" for a link left
    // behind with its terminal gone, and the test would pass wrongly.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(dir.path() / "COM12")));
}

} // namespace
