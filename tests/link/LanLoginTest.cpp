// The TCP transport against simulated monitors: both login dialogues with every outcome, logout, and
// command lines over the logged-in link.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "LinkTestSupport.h"
#include "link/Brevmoor/CLanTransport.h"
#include "tools/monitor-sim/Hub.h"

using linktest::LinkTestEnvironment;

namespace {

// Runs the TCP transport against simulated monitors that a hub serves on loopback addresses. A
// table pairs each scripted behaviour of the monitor with the account and password to send, the
// expected result and the expected log lines, and one parameterised test plays each entry from
// connect to disconnect. Further tests follow a link beyond the login: logout, command lines and a
// close by the monitor. The endpoint is added before Connect, which needs its port. The monitor's
// side changes on its own time, so tests wait for its link count before they rely on it.
struct LoginCase {
    const char* title;
    int tlMode;
    sim::Login login;
    const char* account;
    const char* password;
    int result;
    std::vector<std::string> logLines; // expected among the log's lines
};

// Builds the monitor's side of a login. The account and password here are those the monitor
// accepts, while a LoginCase holds those the transport sends: "wrong" against the default "secret"
// gives the refused cases.
sim::Login Mode(sim::Login::Mode mode, std::string account = "admin", std::string password = "secret") {
    sim::Login login;
    login.mode = mode;
    login.account = std::move(account);
    login.password = std::move(password);
    return login;
}

// Works on a copy, so one table entry can change a single field of a login without touching
// another entry. A plain function pointer is enough because the lambdas capture nothing.
sim::Login With(sim::Login login, void (*change)(sim::Login&)) {
    change(login);
    return login;
}

// The list is built at the first call and then shared by the range, the test names and the test
// bodies, so an index means the same case in all of them.
const std::vector<LoginCase>& LoginCases() {
    using M = sim::Login;
    // The two dialogues judge alike events differently. An unknown greeting is kFailed with tlMode
    // 0 but kDenied otherwise. A missing prompt is kTimeout with tlMode 0, but with tlMode 1 it is
    // a login without account, or kRefused if an account is set. In the first dialogue silence
    // before the password is sent gives kTimeout, and silence after it gives kFailed, with the
    // same log line.
    constexpr int kOk = CLanTransport::kLoginOk, kFailed = CLanTransport::kLoginFailed,
                  kRefused = CLanTransport::kLoginRefused, kDenied = CLanTransport::kLoginDenied,
                  kTimeout = CLanTransport::kLoginTimeout;
    // clang-format off
    static const std::vector<LoginCase> cases = {
        // First dialogue (TLMode 0).
        {"mode0 accepted", 0, Mode(M::Mode0), "admin", "secret", kOk,
         {"Trace: [Auth-Recv] Login:", "Trace: [Auth-Send] Account", "Trace: [Auth-Recv] Password:",
          "Trace: [Auth-Send] Password", "Trace: [Auth] Logged in"}},
        {"mode0 refused", 0, Mode(M::Mode0), "admin", "wrong", kRefused, {"ERROR: [Auth] Login incorrect"}},
        {"mode0 access denied", 0, With(Mode(M::Mode0), [](M& l) { l.firstChunk = "\r\n  your access is denied"; }),
         "admin", "secret", kDenied, {"ERROR: [Auth] Access denied."}},
        {"mode0 other greeting", 0, With(Mode(M::Mode0), [](M& l) { l.firstChunk = "Hello\r\n"; }),
         "admin", "secret", kFailed, {"ERROR: [Auth] Invalid Reply - Hello"}},
        {"mode0 other password prompt", 0, With(Mode(M::Mode0), [](M& l) { l.passwordPrompt = "PIN:"; }),
         "admin", "secret", kFailed, {"ERROR: [Auth] Invalid Reply - PIN:"}},
        {"mode0 other verdict", 0, With(Mode(M::Mode0), [](M& l) { l.verdict = "Maybe\r\n"; }),
         "admin", "secret", kFailed, {"ERROR: [Auth] Invalid Reply - Maybe"}},
        {"mode0 silent at the prompt", 0, With(Mode(M::Mode0), [](M& l) { l.silentAtStep = 1; }),
         "admin", "secret", kTimeout, {"ERROR: [Auth] Timeout to login..."}},
        {"mode0 silent at the password prompt", 0, With(Mode(M::Mode0), [](M& l) { l.silentAtStep = 2; }),
         "admin", "secret", kTimeout, {"Trace: [Auth-Send] Account", "ERROR: [Auth] Timeout to login..."}},
        {"mode0 silent after the password", 0, With(Mode(M::Mode0), [](M& l) { l.silentAtStep = 3; }),
         "admin", "secret", kFailed, {"Trace: [Auth-Send] Password", "ERROR: [Auth] Timeout to login..."}},
        // Second dialogue (TLMode other than 0).
        {"mode1 no prompt, no account", 1, Mode(M::None, "", ""), "", "", kOk, {"Trace: [Auth] Logged in"}},
        {"mode1 no prompt, account set", 1, Mode(M::None, "", ""), "admin", "", kRefused,
         {"ERROR: [Auth] Account or Password is set, though Login message does not come."}},
        {"mode1 accepted", 1, Mode(M::Mode1), "admin", "secret", kOk,
         {"Trace: [Auth-Send] Account", "Trace: [Auth-Send] Password", "Trace: [Auth] Logged in"}},
        {"mode1 accepted after a bare line end", 1, With(Mode(M::Mode1), [](M& l) { l.verdict = "\r\n"; }),
         "admin", "secret", kOk, {"Trace: [Auth-Recv] ", "Trace: [Auth] Logged in"}},
        {"mode1 refused", 1, Mode(M::Mode1), "admin", "wrong", kRefused, {"ERROR: [Auth] Login incorrect"}},
        {"mode1 other greeting", 2, With(Mode(M::Mode1), [](M& l) { l.firstChunk = "Welcome"; }),
         "admin", "secret", kDenied, {"ERROR: [Auth] Access denied."}},
        {"mode1 other password prompt", 1, With(Mode(M::Mode1), [](M& l) { l.passwordPrompt = "PIN:"; }),
         "admin", "secret", kFailed, {"ERROR: [Auth] Invalid Reply - PIN:"}},
        {"mode1 other verdict", 1, With(Mode(M::Mode1), [](M& l) { l.verdict = "Denied\r\n"; }),
         "admin", "secret", kFailed, {"ERROR: [Auth] Invalid Reply - Denied"}},
        {"mode1 silent at the password prompt", 1, With(Mode(M::Mode1), [](M& l) { l.silentAtStep = 2; }),
         "admin", "secret", kTimeout, {"ERROR: [Auth] Timeout to login..."}},
    };
    // clang-format on
    return cases;
}

// The parameter is an index into LoginCases() and not the case itself, because the address and the
// test name are derived from it too.
class LanLoginTest : public ::testing::TestWithParam<size_t> {
protected:
    LinkTestEnvironment env{LinkKind::Lan};
    // Declared after env, so the hub is destroyed first, while the environment still exists.
    sim::Hub hub;
};

TEST_P(LanLoginTest, Outcome) {
    const LoginCase& c = LoginCases()[GetParam()];
    SCOPED_TRACE(c.title);
    // Each case has a monitor on an address of its own.
    std::string address = "127.0.1." + std::to_string(10 + GetParam());
    sim::Endpoint& endpoint = hub.addLan(address, 0, c.login);
    hub.addMonitor(endpoint);
    LinkSettings settings = env.Settings();
    settings.tlMode = c.tlMode;
    CLanTransport transport(settings);
    ASSERT_GE(transport.Connect(address, endpoint.port(), false, 1), 0);
    EXPECT_EQ(transport.Login(c.account, c.password), c.result);
    // The flag must agree with the result: an outcome other than kLoginOk leaves it false.
    EXPECT_EQ(transport.loggedIn, c.result == CLanTransport::kLoginOk);
    std::vector<std::string> lines = env.LogLines();
    // Each expected text has to equal a whole log line, including a blank at its end as in "Trace:
    // [Auth-Recv] ". Order and additional lines are not checked.
    for (const std::string& expected : c.logLines)
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
    // The account and password themselves never reach the log.
    std::string log = linktest::ReadFile(env.LogPath());
    // Both words are looked for in each case, whichever was sent, so no expected log line may
    // contain either of them.
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("wrong"), std::string::npos);
    transport.Disconnect();
}

// The end of the range is exclusive, so the indices run from 0 to size - 1 and a new table entry
// joins by itself.
INSTANTIATE_TEST_SUITE_P(AllOutcomes, LanLoginTest, ::testing::Range<size_t>(0, LoginCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             std::string name = LoginCases()[info.param].title;
                             // GoogleTest wants names of letters, digits and underscores that are
                             // unique in the suite. "mode0 access denied" becomes
                             // "mode0_access_denied", so two titles must not differ in punctuation
                             // alone.
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

class LanSimTest : public ::testing::Test {
protected:
    LinkTestEnvironment env{LinkKind::Lan};
    sim::Hub hub;

    // Polls every 10 ms, up to 200 times, so it gives up after about two seconds. The condition is
    // checked once more after the last sleep, and a condition that holds early costs no further
    // wait.
    static bool WaitFor(const std::function<bool()>& condition) {
        for (int i = 0; i < 200; ++i) {
            if (condition())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return condition();
    }
};

// Logged in with the first dialogue: the logout byte 0x03 ends the link; the second dialogue just closes.
TEST_F(LanSimTest, LogoutByDialogue) {
    sim::Login login = Mode(sim::Login::Mode0);
    // The reply that lets Disconnect finish before its logout wait is over.
    login.logoutReply = "Bye\r\n";
    sim::Endpoint& first = hub.addLan("127.0.2.1", 0, login);
    hub.addMonitor(first);
    LinkSettings settings = env.Settings();
    CLanTransport transport(settings);
    ASSERT_GE(transport.Connect("127.0.2.1", first.port(), false, 1), 0);
    ASSERT_EQ(transport.Login("admin", "secret"), CLanTransport::kLoginOk);
    // Makes sure the monitor has counted the link. Otherwise a count of 0 further down could mean
    // a link that was not yet seen instead of one that ended.
    ASSERT_TRUE(WaitFor([&] { return first.linkCount() == 1; }));
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(transport.Disconnect());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900))
        << "the logout wait ends when the reply comes";
    EXPECT_FALSE(transport.loggedIn);
    EXPECT_FALSE(transport.IsConnected());
    EXPECT_TRUE(WaitFor([&] { return first.linkCount() == 0; }));
    std::vector<sim::LogLine> record = hub.log();
    EXPECT_TRUE(std::any_of(record.begin(), record.end(), [](const sim::LogLine& l) {
        return l.kind == sim::LineKind::Logout && l.direction == sim::Direction::Received;
    }));

    sim::Endpoint& second = hub.addLan("127.0.2.2", 0, Mode(sim::Login::None, "", ""));
    hub.addMonitor(second);
    // Changed before the second transport is built from these settings; the first one is already
    // disconnected.
    settings.tlMode = 1;
    CLanTransport plain(settings);
    ASSERT_GE(plain.Connect("127.0.2.2", second.port(), false, 1), 0);
    ASSERT_EQ(plain.Login("", ""), CLanTransport::kLoginOk);
    // The first link's logout is still in the record and would make the check for no logout fail.
    hub.clearLog();
    EXPECT_TRUE(plain.Disconnect());
    // The record is read only after the monitor has dropped the link.
    EXPECT_TRUE(WaitFor([&] { return second.linkCount() == 0; }));
    record = hub.log();
    EXPECT_FALSE(std::any_of(record.begin(), record.end(), [](const sim::LogLine& l) {
        return l.kind == sim::LineKind::Logout;
    })) << "no logout byte in the second dialogue";
}

// After the login, command lines go out whole and reply lines come back a line at a time.
TEST_F(LanSimTest, CommandLinesOverTheLoggedInLink) {
    sim::Endpoint& endpoint = hub.addLan("127.0.2.3", 0, Mode(sim::Login::Mode0));
    sim::Monitor& monitor = hub.addMonitor(endpoint);
    monitor.set("VOLM", 12);
    CLanTransport transport(env.Settings());
    // The host lock is a step of its own: the other tests here connect without it.
    ASSERT_TRUE(transport.AcquireHostLock("127.0.2.3"));
    ASSERT_GE(transport.Connect("127.0.2.3", endpoint.port(), false, 1), 0);
    ASSERT_EQ(transport.Login("admin", "secret"), CLanTransport::kLoginOk);

    char line[CLinkTransport::kLineSize];
    std::string query = "VOLM????\r\n";
    transport.BeginExchange();
    ASSERT_EQ(transport.Send(query.data(), static_cast<int>(query.size())), static_cast<int>(query.size()));
    ASSERT_GT(transport.ReadLine(line, sizeof line, CLinkTransport::kByteWaitMs), 0);
    // Only the value is compared, so the reply's line end does not matter.
    EXPECT_EQ(std::string(line).substr(0, 2), "12");

    std::string set = "VOLM  20+\r\n";
    ASSERT_EQ(transport.Send(set.data(), static_cast<int>(set.size())), static_cast<int>(set.size()));
    ASSERT_GT(transport.ReadLine(line, sizeof line, CLinkTransport::kByteWaitMs), 0);
    EXPECT_EQ(std::string(line).substr(0, 2), "OK");
    // Asks the monitor itself, since an "OK" alone would not prove that the value changed.
    EXPECT_EQ(monitor.get("VOLM"), 20);
    // The record holds one entry per command line, in order and without CR LF. Comparing the full
    // list shows that neither line was split or sent twice, and that login lines are not part of
    // it.
    EXPECT_EQ(hub.received(endpoint), (std::vector<std::string>{"VOLM????", "VOLM  20+"}));

    EXPECT_EQ(transport.ReadLine(line, sizeof line, CLinkTransport::kDrainWaitMs), 0) << "nothing more came";
    transport.Disconnect();
    EXPECT_EQ(transport.ReadLine(line, sizeof line, CLinkTransport::kDrainWaitMs), 0) << "a closed link reads nothing";
    // Sending on a closed link reports 0 bytes and not a negative error.
    EXPECT_EQ(transport.Send(set.data(), static_cast<int>(set.size())), 0);
}

// A monitor that closes the link: reading stops as at a time-out, without waiting for it.
TEST_F(LanSimTest, ClosedByTheMonitor) {
    // No login follows in this test, so the monitor is one that asks for none.
    sim::Endpoint& endpoint = hub.addLan("127.0.2.4", 0, Mode(sim::Login::None, "", ""));
    hub.addMonitor(endpoint);
    LinkSettings settings = env.Settings();
    settings.tlMode = 1;
    CLanTransport transport(settings);
    ASSERT_GE(transport.Connect("127.0.2.4", endpoint.port(), false, 1), 0);
    // Closing before the monitor has the link would close nothing, and the reads below would then
    // run into their full wait.
    ASSERT_TRUE(WaitFor([&] { return endpoint.linkCount() == 1; }));
    endpoint.closeLinks();
    char line[CLinkTransport::kLineSize];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(transport.ReadLine(line, sizeof line, CLinkTransport::kByteWaitMs), 0);
    // A closed link may show as 0 or as a negative result here, while ReadLine must report exactly
    // 0.
    EXPECT_LE(transport.ReadChunk(line, sizeof line, CLinkTransport::kByteWaitMs), 0);
    // The bound covers both reads together.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

} // namespace
