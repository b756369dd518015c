// The NP set and query exchanges over an in-memory transport: statuses, WAIT with the WAIT time alone,
// NEXT lines, remote-control keys without a reply, and requests refused before anything is sent.

#include <gtest/gtest.h>

#include "ScriptedTransport.h"
#include "link/common/CNewProtocolTransport.h"
#include "tests/link/LinkTestSupport.h"

namespace {

using linktest::Lines;
using linktest::Reply;

// np works on link, so link has to stay declared before it. ID 3 is what puts "+3" at the start of
// the requests sent through np.
class NpExchange : public ::testing::Test {
protected:
    linktest::LinkTestEnvironment env{LinkKind::Com};
    linktest::ScriptedTransport link;
    CNewProtocolTransport np{link, 3};
    bool hard = false;
};

// Separates success, an ordinary failure and a hard failure. LOCKED (2) and UNSELECTED (3) are
// hard; ERR (1) and NEXT (-3) are not. A reply for another name, without a value or outside the NP
// form fails with status 0, so status 0 alone does not mean success.
TEST_F(NpExchange, SetReplies) {
    struct Case {
        Reply reply;
        bool ok, hard;
        int status;
    };
    const Case cases[] = {
        {Lines({"+3,OK,VOLM,20"}), true, false, 0},
        {Lines({"+3,OK,volm,20"}), true, false, 0},
        {Lines({"+3,WAIT", "+3,OK,VOLM,20"}), true, false, 0},
        {Lines({"+3,ERR,VOLM,20"}), false, false, 1},
        {Lines({"+3,LOCKED,VOLM,20"}), false, true, 2},
        {Lines({"+3,UNSELECTED,VOLM,20"}), false, true, 3},
        {Lines({"+3,NEXT,VOLM,20"}), false, false, -3},
        {Lines({"+3,OK,VLMP,20"}), false, false, 0},
        {Lines({"+3,OK,VOLM"}), false, false, 0},
        {Lines({"OK"}), false, false, 0},
    };
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        // 7 is no row's expected status, so a match, even with 0, shows that the exchange wrote
        // the field itself.
        fresh.replyStatus = 7;
        fresh.Answer(c.reply);
        CNewProtocolTransport p(fresh, 3);
        bool hardFailure = false;
        EXPECT_EQ(p.ExchangeSet("VOLM", "20", false, false, hardFailure, false), c.ok) << c.status;
        EXPECT_EQ(hardFailure, c.hard) << c.status;
        EXPECT_EQ(fresh.replyStatus, c.status);
        EXPECT_EQ(fresh.sent, std::vector<std::string>{"+3,1,0,VOLM,20,XX\r\n"});
        EXPECT_EQ(fresh.Unread(), 0u);
    }
    EXPECT_TRUE(env.LogHas("ERROR: Received error message - +3,LOCKED,VOLM,20"));
    EXPECT_TRUE(env.LogHas("ERROR: Received error message - +3,OK,VLMP,20"));
    EXPECT_TRUE(env.LogHas("Trace: [Send] +3,1,0,VOLM,20,XX"));
}

// After a WAIT the next line is awaited for 2 x the WAIT time, even when the time-out is longer.
TEST_F(NpExchange, WaitTime) {
    struct Case {
        int timeout, waitTimeout, silence;
        bool ok;
    };
    // A byte wait lasts 500 ms, so a WAIT time of 3 s gives six attempts: after five silent ones
    // the sixth reads the line, after six none is left. With a WAIT time of 1 s two silent
    // attempts end it, although the 5 s time-out would allow ten.
    const Case cases[] = {{1, 3, 5, true}, {1, 3, 6, false}, {5, 1, 1, true}, {5, 1, 2, false}};
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        fresh.timeoutSeconds = c.timeout;
        fresh.waitTimeout = c.waitTimeout;
        fresh.Answer(Reply().Line("+3,WAIT").Silence(c.silence).Line("+3,OK,POWR,1"));
        CNewProtocolTransport p(fresh, 3);
        bool hardFailure = false;
        EXPECT_EQ(p.ExchangeSet("POWR", "1", false, false, hardFailure, false), c.ok) << c.silence;
        EXPECT_EQ(fresh.replyReceived, c.ok);
    }
    EXPECT_TRUE(env.LogHas("ERROR: Timeout..."));
}

TEST_F(NpExchange, TimeoutAndCancel) {
    EXPECT_FALSE(np.ExchangeSet("VOLM", "20", false, false, hard, false));
    EXPECT_FALSE(link.replyReceived);
    EXPECT_EQ(link.SilentWaits(CLinkTransport::kByteWaitMs), 2);
    EXPECT_TRUE(env.LogHas("ERROR: Timeout..."));

    // The count covers the transport's whole life, and the set above, which had no script, has
    // already used two waits. The first silent wait of this query therefore raises the flag.
    link.CancelAfterSilentWaits(3);
    std::string value;
    EXPECT_FALSE(np.ExchangeQuery("VOLM", "?", value, hard, false));
    EXPECT_TRUE(link.cancelled);
    EXPECT_TRUE(env.LogHas("Trace: User's cancel."));
}

// A remote-control key awaits no reply: it succeeds once sent, and nothing is read.
TEST_F(NpExchange, RemoteKey) {
    EXPECT_TRUE(np.ExchangeSet("", "7", false, true, hard, true));
    EXPECT_EQ(link.sent, std::vector<std::string>{"+3,0,R,,7,XX\r\n"});
    EXPECT_TRUE(link.silentWaits.empty());
}

TEST_F(NpExchange, RefusedRequestSendsNothing) {
    EXPECT_FALSE(np.ExchangeSet("TXDP", std::string(300, 'a'), false, false, hard, false));
    EXPECT_TRUE(np.requestRefused);
    std::string value = "x";
    // A CR in the name is refused like the overlong value above. exchanges stays 0, so both stop
    // before BeginExchange.
    EXPECT_FALSE(np.ExchangeQuery("TX\rDP", "?", value, hard, false));
    EXPECT_TRUE(np.requestRefused);
    EXPECT_TRUE(link.sent.empty());
    EXPECT_EQ(link.exchanges, 0);

    link.Answer(Lines({"+3,OK,TXDP,1"}));
    EXPECT_TRUE(np.ExchangeSet("TXDP", "1", false, false, hard, false));
    EXPECT_FALSE(np.requestRefused);
}

TEST_F(NpExchange, Queries) {
    struct Case {
        Reply reply;
        bool multiLine, ok;
        std::string output;
        int status;
    };
    // In a multi-line query the values of the NEXT lines are joined with tabs and the closing OK
    // line's value is dropped: a, b and c give a, tab, b. Values gathered before an ERR stay in
    // the output. The row with Silence(1) loses one of two attempts before each later line and
    // passes because the attempts are counted anew per line.
    const Case cases[] = {
        {Lines({"+3,OK,INF1,A\\,B"}), false, true, "A,B", 0},
        {Lines({"+3,WAIT", "+3,OK,INF1,QVR"}), false, true, "QVR", 0},
        {Lines({"+3,NEXT,INF1,a", "+3,OK,INF1,c"}), false, false, "", -3},
        {Lines({"+3,NEXT,INF1,a", "+3,NEXT,INF1,b", "+3,OK,INF1,c"}), true, true, "a\tb", 0},
        {Lines({"+3,NEXT,INF1,a", "+3,WAIT", "+3,NEXT,INF1,b\\,c", "+3,OK,INF1,0"}), true, true, "a\tb,c", 0},
        {Reply().Line("+3,NEXT,INF1,a").Silence(1).Line("+3,NEXT,INF1,b").Silence(1).Line("+3,OK,INF1,0"), true, true,
         "a\tb", 0},
        {Lines({"+3,OK,INF1,c"}), true, true, "", 0},
        {Lines({"+3,NEXT,INF1,a", "+3,ERR,INF1,0"}), true, false, "a", 1},
        {Lines({"+3,UNSELECTED,INF1,0"}), false, false, "", 3},
        {Lines({"+3,OK,VOLM,1"}), false, false, "", 0},
    };
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        fresh.Answer(c.reply);
        // ID 0 puts X in the request, and replies from monitor 3 are accepted for it.
        CNewProtocolTransport p(fresh, 0);
        std::string output = "junk";
        bool hardFailure = false;
        EXPECT_EQ(p.ExchangeQuery("INF1", "?", output, hardFailure, c.multiLine), c.ok) << c.output;
        EXPECT_EQ(fresh.replyStatus, c.status) << c.output;
        EXPECT_EQ(hardFailure, c.status == 2 || c.status == 3);
        if (c.ok || c.multiLine) {
            EXPECT_EQ(output, c.output);
        }
        EXPECT_EQ(fresh.sent, std::vector<std::string>{"+X,1,0,INF1,?,XX\r\n"});
        EXPECT_EQ(fresh.Unread(), 0u);
    }
}

TEST_F(NpExchange, DrainAfterTheReply) {
    // Both lines arrive with one request. The first is the reply; the second is drained and logged
    // as skipped, which leaves the input empty for the next query.
    link.Answer(Lines({"+3,OK,VOLM,20", "+3,OK,VOLM,21"}));
    std::string value;
    EXPECT_TRUE(np.ExchangeQuery("VOLM", "?", value, hard, false));
    EXPECT_EQ(value, "20");
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] +3,OK,VOLM,21"));

    link.noDrain = true;
    link.Answer(Lines({"+3,OK,VOLM,20", "+3,OK,VOLM,21"}));
    EXPECT_TRUE(np.ExchangeQuery("VOLM", "?", value, hard, false));
    EXPECT_GT(link.Unread(), 0u);
}

} // namespace
