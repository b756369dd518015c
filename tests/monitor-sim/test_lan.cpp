// The simulator over real TCP links on loopback: old form, NP form, both login dialogues, logout, line limits.
#include "sim_client.h"
#include "tools/monitor-sim/Hub.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using simtest::TcpClient;

// Exercises the simulator from the client side of real TCP links, comparing the replies on the
// wire with the state of the simulated monitor behind them. Each test gets a fresh hub with one
// loopback endpoint and one monitor, then opens links through the fixture and sends request lines
// one at a time. Values set by one line are read back by later ones, so the steps inside a test
// depend on their order. Endpoint options and login settings are put in place before the link that
// has to show them is opened.
class LanTest : public ::testing::Test {
protected:
    sim::Hub hub;
    // The endpoint and the monitor are references into the hub, so the hub must stay declared
    // above them: it is built first and destroyed last.
    sim::Endpoint& ep = hub.addLan("127.0.0.2");
    sim::Monitor& monitor = hub.addMonitor(ep);

    // Opens one more link on each call, which lets a test hold several at once. A failed
    // connection is recorded without stopping the test, and the client is still returned.
    std::unique_ptr<TcpClient> Connect() {
        auto c = std::make_unique<TcpClient>(ep.address(), ep.port());
        EXPECT_TRUE(c->ok());
        return c;
    }
};

struct Exchange {
    const char* request;
    const char* reply; // nullptr: no reply
};

// Works in lockstep: one request, then its reply or a 150 ms silence, before the next request goes
// out. A reply that comes where silence was expected fails at its own entry, and the trace names
// the request.
void RunExchanges(simtest::LineClient& client, const std::vector<Exchange>& exchanges) {
    for (const Exchange& e : exchanges) {
        SCOPED_TRACE(e.request);
        client.SendLine(e.request);
        if (e.reply)
            EXPECT_EQ(client.ReadLine(), std::optional<std::string>(e.reply));
        else
            EXPECT_EQ(client.ReadLine(150), std::nullopt);
    }
}

TEST_F(LanTest, OldFormQueriesSetsAndRefusals) {
    auto c = Connect();
    // The list is one conversation, not independent cases. Blank and zero padding give the same
    // kind of number: "   5" reads back as 5 and "0007" as 7. MPOS050020 carries two three-digit
    // numbers, so it reads back as "50,20", and MHPS then returns the first of them, 50.
    RunExchanges(*c, {
                         {"VOLM????", "15"},
                         {"VOLM   5", "OK"},
                         {"VOLM????", "5"},
                         {"VOLM0007", "OK"},
                         {"VOLM????", "7"},
                         {"OFSR  -5", "OK"},
                         {"OFSR????", "-5"},
                         {"OFSR-120", "OK"},
                         {"OFSR????", "-120"},
                         {"VOLM  32", "ERR"}, // out of range
                         {"VOLM  x1", "ERR"}, // malformed
                         {"VOLM????", "7"},   // refusals leave the value
                         {"", nullptr},       // empty lines get no reply
                         {"INF1????", "QVR-3917"},
                         {"INF1   1", "ERR"},   // read-only
                         {"ERRT????", "35,30"}, // two numbers
                         {"MPOS050020", "OK"},
                         {"MPOS????", "50,20"},
                         {"MHPS????", "50"},
                         {"TEMP  12", "OK"}, // an unknown code is stored
                         {"TEMP????", "12"},
                     });
    // Looks past the wire at the monitor itself: 7 is the last accepted value, after two refused
    // sets.
    EXPECT_EQ(monitor.get("VOLM"), 7);
    std::vector<std::string> wire = hub.received(ep);
    // Stops the test before the indexing below if fewer lines were recorded. The record keeps a
    // request as sent, padding blanks included.
    ASSERT_GE(wire.size(), 3u);
    EXPECT_EQ(wire[0], "VOLM????");
    EXPECT_EQ(wire[1], "VOLM   5");
}

TEST_F(LanTest, NpFormSetsQueriesAndEscapes) {
    // The ID must be set before the exchanges, since requests starting with "+3" are answered only
    // by a monitor with that ID.
    monitor.setId(3);
    auto c = Connect();
    // Backslashes are doubled for C++: the TXDP request holds a single backslash before its inner
    // comma on the wire, and the reply repeats it in the same escaped form.
    RunExchanges(*c, {
                         {"+3,1,0,VOLM,20,XX", "+3,OK,VOLM,20"},
                         {"+3,1,0,VOLM,?,XX", "+3,OK,VOLM,20"},
                         {"+X,1,0,VOLM,????,XX", "+X,OK,VOLM,20"}, // X: the first monitor
                         {"+3,1,0,VOLM,99,XX", "+3,ERR,VOLM,99"},
                         {"+9,1,0,VOLM,?,XX", nullptr}, // no monitor 9: silence
                         {"+3,1,0,TXDP,1:\"[001]\"\\,2:\"\",XX", "+3,OK,TXDP,1:\"[001]\"\\,2:\"\""},
                         {"+3,1,0,CONT*9*,40,XX", "+3,OK,CONT*9*,40"},
                         {"+3,1,0,GAMM*ALL*,4,XX", "+3,OK,GAMM*ALL*,4"},
                         {"+3,1,0,VOLM*ALL*,4,XX", "+3,ERR,VOLM*ALL*,4"}, // not a per-input code
                         {"+3,1,0,IDLK,0003,XX", "+3,OK,IDLK,0003"},
                         {"+3,0,R,,7,XX", nullptr}, // remote key: no reply
                     });
    // The stored text has a plain comma: escaping belongs to the line and is undone before the
    // value is kept.
    EXPECT_EQ(monitor.text("TXDP"), "1:\"[001]\",2:\"\"");
    // Input 9 took the 40 while input 1 still has 30, so a numbered name touches one input; the
    // *ALL* form reached input 12 as well.
    EXPECT_EQ(monitor.get("CONT", 9), 40);
    EXPECT_EQ(monitor.get("CONT", 1), 30);
    EXPECT_EQ(monitor.get("GAMM", 12), 4);
    // A remote key gets no reply but is still recorded. The size is asserted first because the
    // next line indexes the list.
    ASSERT_EQ(monitor.remoteKeys().size(), 1u);
    EXPECT_EQ(monitor.remoteKeys()[0].code, 7);
}

TEST_F(LanTest, NpWaitIsFollowedByTheFinalLine) {
    auto c = Connect();
    c->SendLine("+X,1,0,POWR,1,XX");
    // The WAIT line does not end the reply: reading goes on to the OK line, and both are returned
    // in order.
    EXPECT_EQ(c->ReadReply(), (std::vector<std::string>{"+X,WAIT", "+X,OK,POWR,1"}));
}

TEST_F(LanTest, NpMultiLineListUsesNextThenOk) {
    auto c = Connect();
    c->SendLine("+X,1,0,CPRP,0001,XX");
    std::vector<std::string> lines = c->ReadReply();
    ASSERT_EQ(lines.size(), 12u); // eleven input blocks, then OK
    // The bound i + 1 leaves out the closing OK line. Comparing rfind(prefix, 0) with 0 is a
    // "starts with" test.
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("+X,NEXT,CPRP,I", 0), 0u) << lines[i];
    EXPECT_EQ(lines.back(), "+X,OK,CPRP,0001");
}

TEST_F(LanTest, BackupLinesRestoreThroughCpwa) {
    monitor.set("CONT", 44, 9);
    monitor.set("VOLM", 9);
    auto c = Connect();
    c->SendLine("CPRA0001");
    std::vector<std::string> lines = c->ReadReply();
    ASSERT_FALSE(lines.empty());
    ASSERT_EQ(lines.back(), "OK");
    // Only the backup lines may be sent back, so the closing OK is taken off first.
    lines.pop_back();
    size_t total = 0;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 200u);
        EXPECT_EQ(l.find(','), std::string::npos);
        total += l.size();
    }
    EXPECT_LE(total, 2900u);
    // Both values are moved away from the backed-up 44 and 9. Without this the checks after the
    // loop would pass even if CPWA wrote nothing.
    monitor.set("CONT", 10, 9);
    monitor.set("VOLM", 1);
    for (const std::string& l : lines)
        EXPECT_EQ(c->Ask("CPWA" + l), "OK") << l;
    EXPECT_EQ(monitor.get("CONT", 9), 44);
    EXPECT_EQ(monitor.get("VOLM"), 9);
    // The refused 999 must leave the restored 44 in place, which the last check of the test
    // confirms.
    EXPECT_EQ(c->Ask("CPWAI9;CONT=999"), "ERR");
    EXPECT_EQ(c->Ask("CPWA"), "OK"); // empty: ignored
    EXPECT_EQ(monitor.get("CONT", 9), 44);
}

// One row of the login table. The first expected chunk answers the account line and the second
// answers the password line; the "Login:" prompt is checked separately for each row.
struct LoginCase {
    const char* name;
    sim::Login login;
    std::string account, password;
    std::vector<std::string> expectedChunks; // after the prompt, in order; "" = silence
    bool loggedIn;
};

TEST_F(LanTest, LoginDialoguesOfBothModes) {
    sim::Login mode0 = sim::Login::With(sim::Login::Mode0, "admin", "pw");
    sim::Login mode1 = sim::Login::With(sim::Login::Mode1, "admin", "pw");
    sim::Login denied = mode0;
    denied.firstChunk = "Your access is denied";
    const LoginCase cases[] = {
        {"mode0 ok", mode0, "admin", "pw", {"Password:", "OK\r\n"}, true},
        {"mode0 wrong", mode0, "admin", "nope", {"Password:", "Login incorrect\r\n"}, false},
        {"mode1 ok", mode1, "admin", "pw", {"Password:", ""}, true},
        {"mode1 wrong", mode1, "someone", "pw", {"Password:", "User unknown\r\n"}, false},
    };
    for (const LoginCase& lc : cases) {
        SCOPED_TRACE(lc.name);
        // The dialogue starts as soon as a link opens, so the login has to be set before Connect.
        // The client lives for one pass, so each row starts on a new link.
        ep.setLogin(lc.login);
        auto c = Connect();
        EXPECT_EQ(c->ReadChunk(), "Login:");
        c->SendLine(lc.account);
        EXPECT_EQ(c->ReadChunk(), lc.expectedChunks[0]);
        c->SendLine(lc.password);
        // Silence is expected when the chunk is empty, so the wait is cut to 200 ms there. A
        // timeout then becomes "" and compares equal to the expected chunk.
        std::optional<std::string> verdict = c->ReadChunk(lc.expectedChunks[1].empty() ? 200 : 1000);
        EXPECT_EQ(verdict.value_or(""), lc.expectedChunks[1]);
        // A successful mode 1 login says nothing, so only an answered query tells it from a
        // refusal.
        if (lc.loggedIn)
            EXPECT_EQ(c->Ask("VOLM????"), "15");
        else
            EXPECT_EQ(c->Ask("VOLM????", 150), std::nullopt);
    }
    // The first chunk of a variant, and nothing at all for the "none" mode.
    ep.setLogin(denied);
    EXPECT_EQ(Connect()->ReadChunk(), "Your access is denied");
    // A default login has no dialogue: nothing arrives on connecting, and the first query is
    // answered at once.
    ep.setLogin({});
    auto plain = Connect();
    EXPECT_EQ(plain->ReadChunk(150), std::nullopt);
    EXPECT_EQ(plain->Ask("VOLM????"), "15");
    // The password never reaches the record.
    for (const sim::LogLine& line : hub.log())
        EXPECT_NE(line.text, "pw");
}

TEST_F(LanTest, SilentLoginStepsSendNothing) {
    sim::Login login = sim::Login::With(sim::Login::Mode0);
    // The "Login:" prompt still arrives; what is held back is the reply to the account line.
    login.silentAtStep = 2;
    ep.setLogin(login);
    auto c = Connect();
    EXPECT_EQ(c->ReadChunk(), "Login:");
    c->SendLine("");
    EXPECT_EQ(c->ReadChunk(200), std::nullopt);
}

TEST_F(LanTest, LogoutByteClosesTheLinkAndReleasesItsLock) {
    ep.setLogin(sim::Login::With(sim::Login::Mode0));
    monitor.setId(1);
    // Reads the closing OK as part of the login. Left unread, it could be taken for the reply to
    // the IDLK request that follows, which is also "OK".
    auto login = [&](TcpClient& c) {
        EXPECT_EQ(c.ReadChunk(), "Login:");
        c.SendLine("");
        EXPECT_EQ(c.ReadChunk(), "Password:");
        c.SendLine("");
        EXPECT_EQ(c.ReadChunk(), "OK\r\n");
    };
    auto first = Connect();
    login(*first);
    EXPECT_EQ(first->Ask("IDLK   1"), "OK");
    EXPECT_TRUE(monitor.idLocked());
    // The logout is a single byte with no line ending, hence Send and not SendLine.
    first->Send("\x03");
    // The second link must not ask for the lock until the first has closed, or it could meet a
    // lock still held.
    EXPECT_TRUE(first->WaitClosed());
    auto second = Connect();
    login(*second);
    EXPECT_EQ(second->Ask("IDLK   1"), "OK");
}

TEST_F(LanTest, PartialLinesAreDroppedAndOverlongLinesRefused) {
    hub.setPartialLineMs(50);
    auto c = Connect();
    c->Send("VOLM??");
    ASSERT_TRUE(hub.waitForLine("partial line dropped: VOLM??", std::chrono::seconds(5)));
    c->Send("??\r\n"); // only "??" remains of the line: ERR
    EXPECT_EQ(c->ReadLine(), "ERR");
    // The longer limit keeps the next long line from being dropped as a partial one if it arrives
    // in pieces.
    hub.setPartialLineMs(1000);
    c->SendLine(std::string(1500, 'A'));
    EXPECT_EQ(c->ReadLine(), "ERR");
    EXPECT_EQ(c->Ask("VOLM????"), "15");
}

TEST_F(LanTest, MaxLinksClosesExtraConnections) {
    sim::EndpointOptions options = ep.options();
    options.maxLinks = 1;
    ep.setOptions(options);
    auto first = Connect();
    // A completed exchange shows that the first link is in service before the second one tries to
    // exceed the limit of one.
    EXPECT_EQ(first->Ask("VOLM????"), "15");
    auto second = Connect();
    // The extra connection is accepted by TCP and then closed, so the refusal shows as a close and
    // not as a failed connect.
    EXPECT_TRUE(second->WaitClosed());
    EXPECT_EQ(first->Ask("VOLM????"), "15");
}

TEST_F(LanTest, RestartDropsTheLinkAndRefusesForAWhile) {
    sim::EndpointOptions options = ep.options();
    options.restartDownMs = 300;
    // The short delay before closing gives the client time to read WAIT and OK before the link
    // drops.
    options.restartCloseMs = 20;
    ep.setOptions(options);
    monitor.setId(2);
    auto c = Connect();
    EXPECT_EQ(c->Ask("IDLK   2"), "OK");
    c->SendLine("DB0C0001");
    EXPECT_EQ(c->ReadReply(), (std::vector<std::string>{"WAIT", "OK"}));
    EXPECT_TRUE(c->WaitClosed());
    EXPECT_FALSE(monitor.idLocked());
    // Has to run inside the 300 ms in which connections are refused; the 400 ms sleep below then
    // outlasts that time.
    EXPECT_TRUE(simtest::ConnectRefused(ep.address(), ep.port()));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    auto again = Connect();
    EXPECT_EQ(again->Ask("IDLK   2"), "OK");
}

TEST_F(LanTest, RefusesNonLoopbackAddresses) {
    // The name "localhost" is refused too: an address has to be written as numbers.
    for (const char* bad : {"0.0.0.0", "192.168.1.5", "10.0.0.1", "255.255.255.255", "localhost"})
        EXPECT_THROW(hub.addLan(bad), std::runtime_error) << bad;
    EXPECT_THROW(hub.startDiscovery("0.0.0.0", 0), std::runtime_error);
    EXPECT_THROW(hub.startDiscovery("192.168.0.255", 0), std::runtime_error);
}

} // namespace
