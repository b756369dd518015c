// UDP discovery on loopback: one reply per LAN monitor, sent from that monitor's own address.
#include "sim_client.h"
#include "tools/monitor-sim/Hub.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using simtest::DiscoveryReply;

// Sends discovery requests to a hub with two LAN monitors and checks who answers and with which
// bytes. A normal reply is the TCP port of the monitor's endpoint as two bytes, high byte first,
// which PortBytes builds for comparison: port 10008 is 0x2718 and becomes 27 18. Switches on a
// monitor alter its own reply, while the hub's switches alter the replies of all monitors.
std::string PortBytes(int port) {
    return {static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
}

// Members are initialised in the order they are declared, so the hub, the endpoints and the
// monitors must stand before the call that starts discovery. That call is given port 0 and returns
// the port in use.
class DiscoveryTest : public ::testing::Test {
protected:
    sim::Hub hub;
    sim::Endpoint& a = hub.addLan("127.0.0.2");
    sim::Endpoint& b = hub.addLan("127.0.0.3");
    sim::Monitor& ma = hub.addMonitor(a);
    sim::Monitor& mb = hub.addMonitor(b);
    int port = hub.startDiscovery("127.0.0.1", 0);

    // Orders the replies by sender address, so that checks by index do not depend on which
    // datagram arrived first.
    static std::vector<DiscoveryReply> Sorted(std::vector<DiscoveryReply> r) {
        std::sort(r.begin(), r.end(), [](auto& x, auto& y) { return x.from < y.from; });
        return r;
    }
};

TEST_F(DiscoveryTest, EachMonitorAnswersFromItsAddressWithItsPort) {
    std::vector<DiscoveryReply> replies = Sorted(simtest::Discover("127.0.0.1", port));
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].from, "127.0.0.2");
    EXPECT_EQ(replies[0].payload, PortBytes(a.port()));
    EXPECT_EQ(replies[1].from, "127.0.0.3");
    EXPECT_EQ(replies[1].payload, PortBytes(b.port()));
    // The request is on the record.
    auto log = hub.log();
    // The text is compared only up to the colon, because the client's source port after it differs
    // from run to run.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const sim::LogLine& l) {
        return l.kind == sim::LineKind::Discovery && l.direction == sim::Direction::Received &&
               l.text.rfind("00 00 from 127.0.0.1:", 0) == 0;
    }));
}

TEST_F(DiscoveryTest, MonitorSwitchesShapeTheReply) {
    ASSERT_TRUE(ma.setSwitch("discoveryPort", "10008"));
    ASSERT_TRUE(ma.setSwitch("discoveryExtraBytes", "01 02"));
    ASSERT_TRUE(mb.setSwitch("discoverable", "0"));
    std::vector<DiscoveryReply> replies = simtest::Discover("127.0.0.1", port);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].from, "127.0.0.2");
    // 10008 is 0x2718, so the announced port gives 27 18 and the extra bytes 01 02 follow it.
    EXPECT_EQ(replies[0].payload, std::string("\x27\x18\x01\x02", 4));
}

struct GlobalCase {
    const char* name;
    // Filled by position: an empty datagram first, a duplicate, silence, a one-byte reply.
    sim::DiscoverySwitches switches;
    std::vector<std::string> payloadsFromA;
};

TEST_F(DiscoveryTest, HubSwitchesShapeEveryReply) {
    // The second reply of the duplicate case carries the port plus one: for port 40000 the
    // payloads are 9C 40 and then 9C 41.
    int pa = a.port();
    const GlobalCase cases[] = {
        {"silent", {false, false, true, false}, {}},
        {"empty first", {true, false, false, false}, {"", PortBytes(pa)}},
        {"duplicate", {false, true, false, false}, {PortBytes(pa), PortBytes(pa + 1)}},
        {"one byte", {false, false, false, true}, {PortBytes(pa).substr(0, 1)}},
    };
    for (const GlobalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole set of switches is replaced, so no case inherits a flag from the one before.
        hub.setDiscoverySwitches(c.switches);
        std::vector<std::string> fromA;
        // Replies are kept in order of arrival, not sorted, because the "empty first" case is
        // about that order.
        for (const DiscoveryReply& r : simtest::Discover("127.0.0.1", port))
            if (r.from == "127.0.0.2")
                fromA.push_back(r.payload);
        EXPECT_EQ(fromA, c.payloadsFromA);
    }
}

TEST_F(DiscoveryTest, OnlyTheTwoZeroBytesAreAnswered) {
    EXPECT_TRUE(simtest::Discover("127.0.0.1", port, 100, "x").empty());
    // The length is given explicitly, since a string built from the bare literal would end at the
    // first zero byte and be empty.
    EXPECT_TRUE(simtest::Discover("127.0.0.1", port, 100, std::string("\0\0\0", 3)).empty());
    // With the same 100 ms window both monitors answer the default request, so the empty results
    // above do not come from too short a wait.
    EXPECT_EQ(simtest::Discover("127.0.0.1", port, 100).size(), 2u);
    hub.stopDiscovery();
    EXPECT_TRUE(simtest::Discover("127.0.0.1", port, 100).empty());
}

TEST(DiscoveryBroadcast, LoopbackBroadcastAddressIsServed) {
    sim::Hub hub;
    sim::Endpoint& ep = hub.addLan("127.0.0.5");
    hub.addMonitor(ep);
    int port = hub.startDiscovery("127.255.255.255", 0);
    std::vector<DiscoveryReply> replies = simtest::Discover("127.255.255.255", port);
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].from, "127.0.0.5");
}

} // namespace
