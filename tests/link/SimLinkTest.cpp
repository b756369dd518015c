// Serial ports and discovery against simulated monitors: a port on a pseudo-terminal held by another
// program, the port probe, command lines over the port, and finding several LAN monitors by a broadcast
// on a loopback broadcast address.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "LinkTestSupport.h"
#include "link/Brevmoor/DiscoverMonitors.h"
#include "link/Caskeline/CComTransport.h"
#include "link/Caskeline/ProbeComPorts.h"
#include "platform/process.h"
#include "platform/socket.h"
#include "tools/monitor-sim/Hub.h"

using linktest::LinkTestEnvironment;

namespace {

class SimComTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Com};
    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
    sim::Hub hub;

    LinkSettings Settings(int openTimeout) {
        LinkSettings s = env.Settings();
        s.openTimeout = openTimeout;
        return s;
    }
};

// COM3 held by another program: the open waits OpenTimeout seconds for the lock and gives up with the
// "%s Port is locked" line; once that program has ended, the port is had at once.
TEST_F(SimComTest, PortHeldByAnotherProgram) {
    sim::Endpoint& endpoint = hub.addSerial("COM3", env.ComFolder());
    hub.addMonitor(endpoint);
    linktest::HeldByAnotherProgram other("hold-com", "COM3", env.Folder() / "ready");
    CComTransport transport(Settings(2));
    std::uint64_t before = clock.TickCount();
    EXPECT_FALSE(transport.AcquirePortLock("COM3"));
    EXPECT_GE(clock.TickCount() - before, 2000u);
    EXPECT_TRUE(env.LogHas("ERROR: COM3 Port is locked"));

    // Past the lock (another handle kind), the open itself meets the port in use: tried once a second.
    CComTransport pastTheLock(Settings(2));
    std::uint64_t slept = clock.SleptMilliseconds();
    EXPECT_EQ(pastTheLock.OpenPort("COM3", false, 1, 0), -1);
    EXPECT_EQ(clock.SleptMilliseconds() - slept, 1000u);
    EXPECT_TRUE(env.LogHas("ERROR: Failed to open COM-Port(COM3)."));

    other.End();
    EXPECT_TRUE(transport.AcquirePortLock("COM3"));
    EXPECT_GE(transport.OpenPort("COM3", false, 1, 0), 0);
}

// The probe lists the simulated ports, also one in use by another program; not one that is missing.
TEST_F(SimComTest, ProbeListsPresentAndBusyPorts) {
    hub.addMonitor(hub.addSerial("COM1", env.ComFolder()));
    hub.addMonitor(hub.addSerial("COM3", env.ComFolder()));
    hub.addMonitor(hub.addSerial("COM12", env.ComFolder()));
    linktest::HeldByAnotherProgram other("hold-com", "COM3", env.Folder() / "ready");
    EXPECT_EQ(ProbeComPorts(), (std::vector<int>{1, 3, 12}));
}

TEST_F(SimComTest, MissingPortFailsAtTheFirstTry) {
    hub.addMonitor(hub.addSerial("COM3", env.ComFolder()));
    CComTransport transport(Settings(60));
    ASSERT_TRUE(transport.AcquirePortLock("COM99"));
    EXPECT_EQ(transport.OpenPort("COM99", false, 1, 0), -1);
    EXPECT_EQ(clock.SleepCount(), 0);
    EXPECT_TRUE(env.LogHas("ERROR: Failed to open COM-Port(COM99)."));
}

TEST_F(SimComTest, CommandLinesOverThePort) {
    sim::Endpoint& endpoint = hub.addSerial("COM2", env.ComFolder());
    sim::Monitor& monitor = hub.addMonitor(endpoint);
    monitor.set("VOLM", 7);
    CComTransport transport(Settings(2));
    ASSERT_TRUE(transport.AcquirePortLock("COM2"));
    ASSERT_GE(transport.OpenPort("COM2", false, 1, 115200), 0);
    char line[CLinkTransport::kLineSize];
    for (const auto& [request, reply] : {std::pair<std::string, std::string>{"VOLM????\r\n", "7"},
                                         std::pair<std::string, std::string>{"VOLM  21+\r\n", "OK"}}) {
        transport.BeginExchange();
        ASSERT_EQ(transport.Send(request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
        ASSERT_GT(transport.ReadLine(line, sizeof line), 0);
        EXPECT_EQ(std::string(line).substr(0, reply.size()), reply);
    }
    EXPECT_EQ(monitor.get("VOLM"), 21);
    transport.ClosePort();
    EXPECT_GE(transport.OpenPort("COM2", false, 1, 0), 0) << "the port opens again after a close";
}

class SimDiscoveryTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Lan};
    sim::Hub hub;
};

// Three monitors on their own loopback addresses answer a broadcast to 127.255.255.255; each is listed
// once with its TCP port, also when every broadcast is answered again.
TEST_F(SimDiscoveryTest, FindsSeveralMonitorsOnALoopbackBroadcast) {
    std::vector<sim::Endpoint*> endpoints;
    for (const char* address : {"127.0.3.2", "127.0.3.3", "127.0.3.4"}) {
        endpoints.push_back(&hub.addLan(address, 0));
        hub.addMonitor(*endpoints.back());
    }
    int port = hub.startDiscovery("127.255.255.255", 0);
    env.WriteIni("[LAN]\r\nBroadcast=127.255.255.255\r\nFindTimeout=1\r\nFindRetry=3\r\n");
    std::vector<TPX_LAN_INTERFACE> list;
    ASSERT_EQ(DiscoverMonitors(port, list, ReadDiscoverySettings(env.IniPath())), 3);
    std::sort(list.begin(), list.end(),
              [](const TPX_LAN_INTERFACE& a, const TPX_LAN_INTERFACE& b) { return a.ipAddress < b.ipAddress; });
    for (size_t i = 0; i < endpoints.size(); ++i) {
        EXPECT_EQ(platform::FormatIpv4(list[i].ipAddress), endpoints[i]->address());
        EXPECT_EQ(list[i].tcpPort, static_cast<std::uint32_t>(endpoints[i]->port()));
        EXPECT_TRUE(env.LogHas("Trace: " + endpoints[i]->address() + ":" + std::to_string(endpoints[i]->port())));
    }
    std::vector<sim::LogLine> record = hub.log();
    EXPECT_EQ(std::count_if(record.begin(), record.end(),
                            [](const sim::LogLine& l) {
                                return l.kind == sim::LineKind::Discovery && l.direction == sim::Direction::Received;
                            }),
              3)
        << "FindRetry broadcasts";
}

// Empty datagrams and a second reply with another port change nothing.
TEST_F(SimDiscoveryTest, EmptyAndDuplicateReplies) {
    sim::Endpoint& endpoint = hub.addLan("127.0.3.9", 0);
    hub.addMonitor(endpoint);
    int port = hub.startDiscovery("127.0.0.1", 0);
    sim::DiscoverySwitches switches;
    switches.empty = true;
    switches.duplicate = true;
    hub.setDiscoverySwitches(switches);
    DiscoverySettings settings;
    settings.broadcast = "127.0.0.1";
    settings.findRetry = 1;
    std::vector<TPX_LAN_INTERFACE> list;
    ASSERT_EQ(DiscoverMonitors(port, list, settings), 1);
    EXPECT_EQ(platform::FormatIpv4(list[0].ipAddress), "127.0.3.9");
    EXPECT_EQ(list[0].tcpPort, static_cast<std::uint32_t>(endpoint.port()));
}

TEST_F(SimDiscoveryTest, NothingAnswers) {
    int port = hub.startDiscovery("127.0.0.1", 0);
    sim::DiscoverySwitches switches;
    switches.silent = true;
    hub.setDiscoverySwitches(switches);
    DiscoverySettings settings;
    settings.broadcast = "127.0.0.1";
    settings.findRetry = 1;
    std::vector<TPX_LAN_INTERFACE> list{{1, 2}};
    EXPECT_EQ(DiscoverMonitors(port, list, settings), 0);
    EXPECT_TRUE(list.empty());
}

} // namespace
