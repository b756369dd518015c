// UDP discovery against responders of the test's own: replies that keep coming, many monitors,
// empty and short replies, and a broadcast text that is no address.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <thread>

#include "LinkTestSupport.h"
#include "link/Brevmoor/DiscoverMonitors.h"
#include "platform/socket.h"

using linktest::LinkTestEnvironment;

namespace {

constexpr std::uint32_t Loopback(int b, int c, int d) {
    return (127u << 24) | (static_cast<std::uint32_t>(b) << 16) | (static_cast<std::uint32_t>(c) << 8) |
           static_cast<std::uint32_t>(d);
}

// A socket on a loopback address that answers each discovery request with `answer`, which may send
// any number of datagrams to the requester.
class Responder {
public:
    using Answer = std::function<void(platform::UdpSocket&, std::uint32_t, std::uint16_t)>;

    Responder(std::uint32_t address, Answer answer) : answer_(std::move(answer)) {
        EXPECT_TRUE(socket_.Open() && socket_.Bind(address, 0));
        port_ = socket_.LocalPort();
        thread_ = std::thread([this] { Run(); });
    }
    ~Responder() {
        stop_ = true;
        thread_.join();
    }
    int Port() const { return port_; }
    int Requests() const { return requests_; }
    bool Stopping() const { return stop_; }
    // For an answer that goes on: counts a request that arrived meanwhile, without waiting.
    void CountWaitingRequest() {
        unsigned char buffer[16];
        std::uint32_t from = 0;
        std::uint16_t fromPort = 0;
        if (socket_.ReceiveFrom(buffer, sizeof buffer, 0, &from, &fromPort) == 2)
            ++requests_;
    }

private:
    void Run() {
        unsigned char buffer[16];
        while (!stop_) {
            std::uint32_t from = 0;
            std::uint16_t fromPort = 0;
            int n = socket_.ReceiveFrom(buffer, sizeof buffer, 20, &from, &fromPort);
            if (n == 2 && buffer[0] == 0 && buffer[1] == 0) {
                ++requests_;
                answer_(socket_, from, fromPort);
            }
        }
    }

    Answer answer_;
    platform::UdpSocket socket_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

void Reply(std::uint32_t fromAddress, std::uint32_t to, std::uint16_t toPort, const std::string& bytes) {
    platform::UdpSocket s;
    ASSERT_TRUE(s.Open() && s.Bind(fromAddress, 0));
    s.SendTo(to, toPort, bytes.data(), static_cast<int>(bytes.size()));
}

DiscoverySettings Broadcast(std::uint32_t address, int findRetry = 1) {
    DiscoverySettings s;
    s.broadcast = platform::FormatIpv4(address);
    s.findTimeout = 1;
    s.findRetry = findRetry;
    return s;
}

class DiscoveryTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Lan};
};

// Empty and one-byte replies name no monitor; a later reply from a known address keeps the first port.
TEST_F(DiscoveryTest, KeepsTheFirstUsableReplyPerAddress) {
    Responder responder(Loopback(0, 0, 40), [](platform::UdpSocket&, std::uint32_t to, std::uint16_t port) {
        Reply(Loopback(0, 0, 41), to, port, "");
        Reply(Loopback(0, 0, 42), to, port, "\x01");
        Reply(Loopback(0, 0, 43), to, port, std::string("\x27\x18", 2) + "extra bytes");
        Reply(Loopback(0, 0, 41), to, port, std::string("\x00\x50", 2));
        Reply(Loopback(0, 0, 43), to, port, std::string("\x00\x51", 2));
    });
    std::vector<TPX_LAN_INTERFACE> list;
    ASSERT_EQ(DiscoverMonitors(responder.Port(), list, Broadcast(Loopback(0, 0, 40), 2)), 2);
    EXPECT_EQ(responder.Requests(), 2);
    EXPECT_EQ(list[0].ipAddress, Loopback(0, 0, 43));
    EXPECT_EQ(list[0].tcpPort, 10008u);
    EXPECT_EQ(list[1].ipAddress, Loopback(0, 0, 41));
    EXPECT_EQ(list[1].tcpPort, 80u);
    EXPECT_TRUE(env.LogHas("Trace: 127.0.0.43:10008"));
    EXPECT_TRUE(env.LogHas("Trace: 127.0.0.41:80"));
}

// Replies that never stop still end the discovery: each broadcast's collection is bounded.
TEST_F(DiscoveryTest, EndsWhileRepliesKeepComing) {
    Responder* self = nullptr;
    Responder responder(Loopback(0, 0, 50), [&self](platform::UdpSocket& s, std::uint32_t to, std::uint16_t port) {
        const unsigned char reply[2] = {0x27, 0x18};
        while (!self->Stopping()) {
            s.SendTo(to, port, reply, 2);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    self = &responder;
    std::vector<TPX_LAN_INTERFACE> list;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DiscoverMonitors(responder.Port(), list, Broadcast(Loopback(0, 0, 50))), 1);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(3000));
}

// At most kMaxDiscoveredMonitors are kept; the discovery ends once it has them. UDP may drop replies when the
// machine is busy, so far more monitors answer than are kept, again and again until the discovery is over: a
// dropped reply comes again, and the test does not rely on which ones arrive first.
TEST_F(DiscoveryTest, KeepsABoundedNumberOfMonitors) {
    constexpr int kSenders = static_cast<int>(kMaxDiscoveredMonitors) + 600;
    Responder* self = nullptr;
    Responder responder(Loopback(0, 0, 60), [&self](platform::UdpSocket&, std::uint32_t to, std::uint16_t port) {
        while (!self->Stopping()) {
            for (int i = 0; i < kSenders && !self->Stopping(); ++i) {
                Reply(Loopback(2, i / 250, 1 + i % 250), to, port, std::string("\x27\x18", 2));
                if (i % 32 == 31) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    self->CountWaitingRequest();
                }
            }
        }
    });
    self = &responder;
    std::vector<TPX_LAN_INTERFACE> list;
    // A long find time-out, so that a slow machine still fits every reply into the first round; the discovery
    // ends as soon as the list is full, not when the round's time is up.
    DiscoverySettings settings = Broadcast(Loopback(0, 0, 60), 3);
    settings.findTimeout = 10;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(DiscoverMonitors(responder.Port(), list, settings), static_cast<int>(kMaxDiscoveredMonitors));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "ends once the list is full";
    EXPECT_EQ(responder.Requests(), 1) << "no further broadcast once the list is full";
    std::set<std::uint32_t> distinct;
    for (const TPX_LAN_INTERFACE& entry : list)
        distinct.insert(entry.ipAddress);
    EXPECT_EQ(distinct.size(), list.size()) << "each monitor is kept once";
}

TEST_F(DiscoveryTest, BroadcastTextThatIsNoAddress) {
    std::vector<TPX_LAN_INTERFACE> list;
    DiscoverySettings settings = Broadcast(Loopback(0, 0, 1));
    settings.broadcast = "not an address";
    EXPECT_EQ(DiscoverMonitors(5006, list, settings), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(env.LogHas("ERROR: Failed to send a packet. - 0x16"));
}

TEST_F(DiscoveryTest, NoRetryNoBroadcast) {
    Responder responder(Loopback(0, 0, 70), [](platform::UdpSocket&, std::uint32_t, std::uint16_t) {});
    std::vector<TPX_LAN_INTERFACE> list;
    EXPECT_EQ(DiscoverMonitors(responder.Port(), list, Broadcast(Loopback(0, 0, 70), 0)), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(responder.Requests(), 0);
}

} // namespace
