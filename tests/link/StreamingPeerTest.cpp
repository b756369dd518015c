// Peers that never stop sending: WAIT after WAIT, list lines, ID lines, NEXT lines, junk after the reply, or
// bytes that trickle without a line end. Every exchange ends by its deadline, keeps its memory and its log
// bounded, and stops soon after the cancel flag is set.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "LinkTestSupport.h"
#include "link/Brevmoor/CLanTransport.h"
#include "link/common/CExchangeFrame.h"
#include "link/common/CLineProtocol.h"
#include "link/common/CNewProtocolTransport.h"

using linktest::LinkTestEnvironment;
using SteadyClock = std::chrono::steady_clock;

namespace {

// Real time, with the tick count running ten times faster: a deadline of seconds passes in a few hundred
// milliseconds, while the sockets keep their real waits.
class FastTicks : public platform::Clock {
public:
    platform::LocalTime Now() override { return platform::LocalTime{}; }
    std::uint64_t TickCount() override {
        auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - start_).count();
        return 1000 + 10 * static_cast<std::uint64_t>(elapsed);
    }
    void Sleep(std::uint32_t milliseconds) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds / 10));
    }

private:
    SteadyClock::time_point start_ = SteadyClock::now();
};

// A peer on a loopback address: accepts one link, reads the first request line, then sends what `next`
// gives, again and again, as fast as the link takes it, until it is destroyed or the link is closed.
class StreamingPeer {
public:
    using Next = std::function<std::string(int step)>;

    explicit StreamingPeer(Next next, int pauseMs = 0) : next_(std::move(next)), pauseMs_(pauseMs) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl((127u << 24) | (0u << 16) | (31u << 8) | 7u);
        socklen_t length = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            ADD_FAILURE() << "no listener";
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~StreamingPeer() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int Port() const { return port_; }
    long long Sent() const { return sent_; }

private:
    bool WaitFor(int fd, short events) {
        pollfd p{fd, events, 0};
        while (!stop_) {
            if (::poll(&p, 1, 10) > 0)
                return true;
        }
        return false;
    }
    void Run() {
        if (!WaitFor(listener_, POLLIN))
            return;
        int link = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (link < 0)
            return;
        char byte = 0;
        while (WaitFor(link, POLLIN) && ::recv(link, &byte, 1, 0) == 1 && byte != '\n') {
        }
        for (int step = 0; !stop_; ++step) {
            std::string bytes = next_(step);
            while (!bytes.empty() && !stop_) {
                ssize_t n = ::send(link, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                if (n > 0) {
                    bytes.erase(0, static_cast<size_t>(n));
                    sent_ += n;
                } else if (errno != EAGAIN || !WaitFor(link, POLLOUT)) {
                    stop_ = true;
                }
            }
            if (pauseMs_ > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs_));
        }
        ::close(link);
    }

    Next next_;
    int pauseMs_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<long long> sent_{0};
    std::thread thread_;
};

// One exchange over the link; the text it collected (list, IDs, NEXT values), if any, goes into text.
using Exchange = std::function<bool(CLanTransport& link, std::string& text)>;

struct StreamCase {
    const char* name;
    StreamingPeer::Next stream;
    Exchange exchange;
    bool ok; // the result once the deadline ended it
    int pauseMs = 0;
};

const StreamCase kCases[] = {
    {"WAIT after WAIT", [](int) { return std::string("WAIT\r\n"); },
     [](CLanTransport& link, std::string&) {
         bool hard = false;
         return CLineProtocol(link).ExchangeSet("POWR   1\r\n", hard, 1);
     },
     false},
    {"list lines", [](int step) { return "line " + std::to_string(step) + "\r\n"; },
     [](CLanTransport& link, std::string& text) {
         bool hard = false;
         return CLineProtocol(link).ExchangeList("TXDP????\r\n", text, hard);
     },
     false},
    {"ID lines", [](int step) { return "ID:" + std::to_string(100 + step % 100) + "\r\n"; },
     [](CLanTransport& link, std::string& text) {
         bool ok = true;
         return CLineProtocol(link).ExchangeIds("IDST???+\r\n", text, ok, IdRule::Collect);
     },
     true},
    {"NP NEXT lines", [](int step) { return "+1,NEXT,TXDP,v" + std::to_string(step) + "\r\n"; },
     [](CLanTransport& link, std::string& text) {
         bool hard = false;
         return CNewProtocolTransport(link, 1).ExchangeQuery("TXDP", "?", text, hard, true);
     },
     false},
    {"NP WAIT after WAIT", [](int) { return std::string("+1,WAIT\r\n"); },
     [](CLanTransport& link, std::string&) {
         bool hard = false;
         return CNewProtocolTransport(link, 1).ExchangeSet("POWR", "1", false, false, hard, false);
     },
     false},
    {"junk after the reply",
     [](int step) { return step == 0 ? std::string("OK\r\n") : "junk " + std::to_string(step) + "\r\n"; },
     [](CLanTransport& link, std::string&) {
         bool hard = false;
         return CLineProtocol(link).ExchangeSet("POWR   1\r\n", hard, 1);
     },
     true},
    {"bytes without a line end", [](int) { return std::string("W"); },
     [](CLanTransport& link, std::string& value) {
         bool hard = false;
         return CLineProtocol(link).ExchangeValue("VOLM????\r\n", value, hard, 1, true);
     },
     false, 20},
};

class StreamingPeerTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Lan};

    // A connected link with the test's time-outs: 1 s for a reply, 1 s after a WAIT.
    std::unique_ptr<CLanTransport> Connect(const StreamingPeer& peer, int timeout, int waitTimeout) {
        auto link = std::make_unique<CLanTransport>(env.Settings());
        link->waitTimeout = waitTimeout;
        EXPECT_GE(link->Connect("127.0.31.7", peer.Port(), false, timeout), 0);
        return link;
    }
};

TEST_F(StreamingPeerTest, EveryKindOfStreamEndsByTheDeadline) {
    for (const StreamCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FastTicks ticks;
        platform::ScopedClock useTicks(ticks);
        StreamingPeer peer(c.stream, c.pauseMs);
        auto link = Connect(peer, 1, 1);
        std::string text;
        std::uint64_t startTicks = ticks.TickCount();
        auto start = SteadyClock::now();
        EXPECT_EQ(c.exchange(*link, text), c.ok);
        std::uint64_t took = ticks.TickCount() - startTicks;
        EXPECT_LT(SteadyClock::now() - start, std::chrono::seconds(5)) << "the peer held the exchange";
        // Honest peers have the whole time; no peer has more than a byte wait beyond it (the slack is for a busy
        // machine: each real millisecond of delay is ten on this clock).
        EXPECT_GE(took, CExchangeFrame::DeadlineMs(1, 1) - 600);
        EXPECT_LT(took, CExchangeFrame::DeadlineMs(1, 1) + 4000);
        EXPECT_LE(text.size(), CExchangeFrame::kMaxCollected);
        EXPECT_FALSE(link->cancelled);
        if (!c.ok) {
            EXPECT_FALSE(link->replyReceived) << "the deadline counts as no reply: time-out";
        }
        link->Disconnect();
    }
    // Thousands of lines arrived; the log keeps a bounded number per exchange and counts the rest.
    int received = 0, skipped = 0;
    for (const std::string& line : env.LogLines()) {
        received += line.rfind("Trace: [Recv] ", 0) == 0 && line.find("more lines not logged") == std::string::npos;
        skipped += line.rfind("Trace: [Recv:Skip] ", 0) == 0 && line.find("more lines") == std::string::npos;
    }
    EXPECT_LE(received, static_cast<int>(std::size(kCases)) * CExchangeFrame::kMaxLoggedLines);
    EXPECT_EQ(skipped, CExchangeFrame::kMaxLoggedSkips);
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] junk 1"));
}

// With long time-outs (a deadline of 30 s), a cancel set while the peer streams ends every exchange at once.
TEST_F(StreamingPeerTest, CancelEndsEveryKindOfStreamWithinOneWait) {
    for (const StreamCase& c : kCases) {
        SCOPED_TRACE(c.name);
        StreamingPeer peer(c.stream, c.pauseMs);
        auto link = Connect(peer, 10, 20);
        std::atomic<int> cancel{0};
        link->cancelFlag = reinterpret_cast<const int*>(&cancel);
        std::atomic<bool> done{false};
        SteadyClock::time_point cancelledAt;
        std::thread canceller([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            cancelledAt = SteadyClock::now();
            cancel = 1;
        });
        std::string text;
        bool ok = c.exchange(*link, text);
        auto ended = SteadyClock::now();
        canceller.join();
        // Within one byte wait of 500 ms, with room for a busy machine; the deadline would be 30 s.
        EXPECT_LT(ended - cancelledAt, std::chrono::milliseconds(900));
        if (std::string(c.name) == "junk after the reply") {
            // The reply was there: the cancel only ends the drain.
            EXPECT_TRUE(ok);
        } else {
            EXPECT_FALSE(ok);
            EXPECT_TRUE(link->cancelled);
        }
        link->cancelFlag = nullptr;
        link->Disconnect();
    }
}

} // namespace
