// The line exchanges over an in-memory transport: what each reply line does to the result and the
// exchange state, WAIT and the attempt budget, time-out, cancel, draining, and lines over 255 bytes.

#include <gtest/gtest.h>

#include "ScriptedTransport.h"
#include "link/common/CExchangeFrame.h"
#include "link/common/CLineProtocol.h"
#include "link/common/CNewProtocolTransport.h"
#include "link/common/LineProtocolText.h"

#include <limits>
#include "tests/link/LinkTestSupport.h"

namespace {

using linktest::Lines;
using linktest::Reply;

// A fresh fixture is built for each test. The order of the members matters: protocol is
// constructed from link, so link must be declared before it. Tests that run a table use only env
// from here and build their own transport per row, because reply status, owed replies and wait
// counts live in the transport and would carry over from row to row.
class LineExchange : public ::testing::Test {
protected:
    linktest::LinkTestEnvironment env{LinkKind::Lan};
    linktest::ScriptedTransport link;
    CLineProtocol protocol{link};
    bool hard = false;

    // Scripts the reply before the exchange starts, since the exchange reads it before returning.
    // Repeated calls go over the same link and the same hard flag, which FailedSend uses to check
    // that results of one exchange do not show in the next.
    bool Set(const Reply& reply, int linesExpected = 1) {
        link.Answer(reply);
        return protocol.ExchangeSet("VOLM   5\r\n", hard, linesExpected);
    }
};

// The status is 1 for ERR, 2 for LOCKED, 3 for UNSELECTED and 0 for the other replies; of these
// only 2 and 3 come with a hard failure. An unknown or empty line fails without being hard.
TEST_F(LineExchange, SetReplies) {
    struct Case {
        Reply reply;
        int linesExpected;
        bool ok, hard;
        int status;
        std::string logLine; // expected in the log when not empty
    };
    // In the rows of two expected lines the hard flag sticks while the status follows the last
    // failure: LOCKED then ERR ends with hard set and status 1, and ERR then TIMEOUT ends with 0.
    // A later OK changes neither, so ERR then OK keeps status 1. WAIT does not count as an
    // expected line: with one line expected, the OK after it is still read.
    const Case cases[] = {
        {Lines({"OK"}), 1, true, false, 0, "Trace: [Recv] OK"},
        {Lines({"OK 001"}), 1, true, false, 0, ""},
        {Lines({"OKAY"}), 1, true, false, 0, ""},
        {Lines({"ERR"}), 1, false, false, 1, "ERROR: Received ERROR reply(ERR)."},
        {Lines({"LOCKED"}), 1, false, true, 2, "ERROR: Received LOCKED reply(LOCKED)."},
        {Lines({"UNSELECTED"}), 1, false, true, 3, "ERROR: Received UNSELECTED reply(UNSELECTED)."},
        {Lines({"TIMEOUT"}), 1, false, false, 0, "ERROR: Received TIMEOUT reply(TIMEOUT)."},
        {Lines({"LOW"}), 1, false, true, 2, "ERROR: Received LOCKED reply(LOW)."},
        {Lines({"UNIT"}), 1, false, true, 3, ""},
        {Lines({"ok"}), 1, false, false, 0, "ERROR: Received unknown reply(ok)."},
        {Lines({"20"}), 1, false, false, 0, "ERROR: Received unknown reply(20)."},
        {Lines({""}), 1, false, false, 0, "ERROR: Received unknown reply()."},
        {Lines({"WAIT", "OK"}), 1, true, false, 0, "Trace: [Recv] WAIT"},
        {Lines({"WARM", "OK"}), 1, true, false, 0, ""},
        {Lines({"OK", "OK"}), 2, true, false, 0, ""},
        // A failure does not stop the reading of the lines still expected.
        {Lines({"ERR", "OK"}), 2, false, false, 1, ""},
        {Lines({"LOCKED", "ERR"}), 2, false, true, 1, ""},
        {Lines({"ERR", "TIMEOUT"}), 2, false, false, 0, ""},
    };
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        CLineProtocol p(fresh);
        fresh.Answer(c.reply);
        bool hardFailure = false;
        EXPECT_EQ(p.ExchangeSet("VOLM   5\r\n", hardFailure, c.linesExpected), c.ok) << c.logLine;
        EXPECT_EQ(hardFailure, c.hard) << c.logLine;
        EXPECT_EQ(fresh.replyStatus, c.status) << c.logLine;
        // This holds for the empty line too: an empty reply is a reply, unlike silence.
        EXPECT_TRUE(fresh.replyReceived);
        EXPECT_EQ(fresh.Unread(), 0u) << "every expected line is read";
        // An empty logLine means that the row makes no claim about the log.
        if (!c.logLine.empty()) {
            EXPECT_TRUE(env.LogHas(c.logLine)) << c.logLine;
        }
    }
}

TEST_F(LineExchange, SendsTheLineOnce) {
    ASSERT_TRUE(Set(Lines({"OK"})));
    // Comparing with a one-element vector checks the text, its CR LF and the number of sends at
    // once.
    EXPECT_EQ(link.sent, std::vector<std::string>{"VOLM   5\r\n"});
    EXPECT_EQ(link.exchanges, 1);
    EXPECT_TRUE(env.LogHas("Trace: [Send] VOLM   5"));
}

// A time-out of T seconds gives each expected line 2 x T attempts; after a WAIT the next line gets
// 2 x the larger of T and the WAIT time.
// Time-outs from the settings file near the largest integer hold the budget at its largest count instead of
// overflowing it; negative ones give no attempt.
TEST(ExchangeBudget, HugeAndNegativeSettingsStayInRange) {
    // Doubling the largest int would overflow. The limit is 2 x 1073741823 = 2147483646, the
    // largest even int, hence the minus one.
    EXPECT_EQ(CExchangeFrame::AttemptsFor(std::numeric_limits<int>::max()), std::numeric_limits<int>::max() - 1);
    EXPECT_EQ(CExchangeFrame::AttemptsFor(10), 20);
    EXPECT_EQ(CExchangeFrame::AttemptsFor(-5), 0);
    linktest::ScriptedTransport link;
    link.timeoutSeconds = std::numeric_limits<int>::max();
    CExchangeFrame frame(link);
    // This budget comes from the transport's timeoutSeconds, the one below from SetBudgetSeconds;
    // both ways in must be held to the same limit.
    EXPECT_EQ(frame.Budget(), std::numeric_limits<int>::max() - 1);
    frame.SetBudgetSeconds(std::numeric_limits<int>::max());
    EXPECT_EQ(frame.Budget(), std::numeric_limits<int>::max() - 1);
}

// Each row puts the expected line just inside or just outside the budget. With T = 1 there are 2
// attempts, so one silent wait leaves an attempt for OK and two leave none. After a WAIT with T =
// 1 and a WAIT time of 3 there are 2 x 3 = 6, so five silent waits pass and six fail; with 2 and 1
// the larger is T and the count is 4.
TEST_F(LineExchange, AttemptBudget) {
    struct Case {
        int timeout, waitTimeout;
        Reply reply;
        bool ok;
        int attempts; // byte waits of 500 ms that brought nothing
    };
    // In the last row a time-out of 0 gives no attempt, so even an OK that is already there is not
    // read and no silent wait is counted.
    const Case cases[] = {
        {1, 3, Reply().Silence(1).Line("OK"), true, 1},
        {1, 3, Reply().Silence(2).Line("OK"), false, 2},
        {3, 3, Reply().Silence(5).Line("OK"), true, 5},
        {1, 3, Reply().Line("WAIT").Silence(5).Line("OK"), true, 5},
        {1, 3, Reply().Line("WAIT").Silence(6).Line("OK"), false, 6},
        {2, 1, Reply().Line("WAIT").Silence(3).Line("OK"), true, 3},
        {2, 1, Reply().Line("WAIT").Silence(4).Line("OK"), false, 4},
        {0, 3, Lines({"OK"}), false, 0},
    };
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        fresh.timeoutSeconds = c.timeout;
        fresh.waitTimeout = c.waitTimeout;
        // With draining off, nothing is read after the expected line, and the row measures the
        // exchange's own waits.
        fresh.noDrain = true;
        fresh.Answer(c.reply);
        CLineProtocol p(fresh);
        // Starts as true so that the check below proves that the exchange clears it on a time-out.
        bool hardFailure = true;
        EXPECT_EQ(p.ExchangeSet("VOLM   5\r\n", hardFailure, 1), c.ok) << c.attempts;
        EXPECT_EQ(fresh.SilentWaits(CLinkTransport::kByteWaitMs), c.attempts);
        if (!c.ok) {
            EXPECT_FALSE(hardFailure);
            // Some of these rows did receive a WAIT; it must not leave the flag set when the line
            // after it fails to come.
            EXPECT_FALSE(fresh.replyReceived) << "no line while waiting for the expected one";
        }
    }
    EXPECT_TRUE(env.LogHas("ERROR: Timeout..."));
}

// An empty Reply is pure silence. The two waits are the 2 x 1 attempts of a one-second time-out. A
// time-out differs from a cancel in that cancelled stays false, and from LOCKED or UNSELECTED in
// that the failure is not hard.
TEST_F(LineExchange, SilenceTimesOut) {
    EXPECT_FALSE(Set(Reply()));
    EXPECT_FALSE(link.replyReceived);
    EXPECT_FALSE(link.cancelled);
    EXPECT_FALSE(hard);
    EXPECT_EQ(link.SilentWaits(CLinkTransport::kByteWaitMs), 2);
    EXPECT_TRUE(env.LogHas("ERROR: Timeout..."));
    EXPECT_TRUE(link.SilentWaits(CLinkTransport::kDrainWaitMs) == 0) << "nothing to drain after a time-out";
}

// The cancel flag is tested after every attempt that brought no line.
TEST_F(LineExchange, Cancel) {
    // Ten seconds give 20 attempts, so the exchange that stops after three silent waits was
    // stopped by the cancel and not by the budget.
    link.timeoutSeconds = 10;
    // The count runs on across the WAIT: one silent wait before it and two after it make the
    // three.
    link.CancelAfterSilentWaits(3);
    // The monitor's ERR comes after the cancel: the link owes it.
    link.Answer(Reply().Silence(1).Line("WAIT").Silence(2).Line("ERR"));
    EXPECT_FALSE(protocol.ExchangeSet("VOLM   5\r\n", hard, 1));
    EXPECT_TRUE(link.cancelled);
    EXPECT_EQ(link.SilentWaits(CLinkTransport::kByteWaitMs), 3);
    EXPECT_TRUE(env.LogHas("Trace: User's cancel."));
    // A cancel and a time-out both return false; the log and the cancelled flag tell them apart.
    EXPECT_FALSE(env.LogHas("ERROR: Timeout..."));
    EXPECT_TRUE(link.owedReply.owed);

    // A line that is there is read whatever the flag says: the owed ERR, then the next request's own OK.
    link.Answer(Lines({"OK"}));
    EXPECT_TRUE(protocol.ExchangeSet("MUTE   1\r\n", hard, 1));
    EXPECT_FALSE(link.cancelled) << "cleared at the start of the exchange";
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] ERR"));
}

// The reply a cancel cut short comes after the caller has gone on: the next exchange on the link first reads it
// away, waiting for its lines as long as the cancelled exchange would have, so that it reads its own reply.
TEST_F(LineExchange, AReplyACancelLeftIsReadAwayBeforeTheNextRequest) {
    // Selects which kind of exchange the cancel cuts short, since each has its own rule for where
    // its reply ends: a value, the OK after a list, silence after the IDs, or the final NP line
    // after NEXT.
    enum class Cancelled { Value, List, Ids, NpQuery };
    struct Case {
        const char* name;
        Cancelled exchange;
        Reply reply;         // the cancelled exchange's reply, with what comes after the cancel
        int cancelAfter;     // silent waits
        int owedWaits;       // 500 ms waits spent on the owed reply
        std::string skipped; // a line read away
    };
    // owedWaits is the silence left after the cancel. In the first row 5 silent waits are scripted
    // and 2 are used before the cancel, which leaves 3. Where the value never comes, 2 waits
    // before and 4 after make the 6 attempts of a 3-second WAIT time. For the IDs, ID:002 is read
    // at once and 2 silent waits then show that the chain has ended.
    const Case cases[] = {
        {"late value after WAIT", Cancelled::Value, Reply().Line("WAIT").Silence(5).Line("23"), 2, 3, "23"},
        {"WAIT and value after the cancel", Cancelled::Value, Reply().Silence(1).Line("WAIT").Silence(4).Line("23"), 1,
         4, "WAIT"},
        {"a value that never comes", Cancelled::Value, Reply().Line("WAIT"), 2, 4, ""},
        {"rest of a list", Cancelled::List, Reply().Line("a").Silence(1).Line("b").Silence(1).Line("OK"), 1, 1, "OK"},
        {"more IDs, then silence", Cancelled::Ids, Reply().Line("ID:001").Silence(1).Line("ID:002"), 1, 2, "ID:002"},
        {"NP value after WAIT", Cancelled::NpQuery,
         Reply().Line("+3,WAIT").Silence(3).Line("+3,NEXT,CPRA,a").Line("+3,OK,CPRA,0"), 2, 1, "+3,OK,CPRA,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        linktest::ScriptedTransport fresh;
        CLineProtocol line(fresh);
        // Both protocol objects work on the same transport, which is where the owed reply is
        // recorded.
        CNewProtocolTransport np(fresh, 3);
        fresh.CancelAfterSilentWaits(c.cancelAfter);
        fresh.Answer(c.reply);
        std::string text;
        bool hardFailure = false;
        bool okMark = false;
        switch (c.exchange) {
        case Cancelled::Value:
            EXPECT_FALSE(line.ExchangeValue("VOLM????\r\n", text, hardFailure, 1, true));
            break;
        case Cancelled::List:
            EXPECT_FALSE(line.ExchangeList("CPRA0001\r\n", text, hardFailure));
            break;
        case Cancelled::Ids:
            EXPECT_FALSE(line.ExchangeIds(kSetAndCollectIdsLine, text, okMark, IdRule::SetAndCollect));
            break;
        case Cancelled::NpQuery:
            EXPECT_FALSE(np.ExchangeQuery("CPRA", "0001", text, hardFailure, true));
            break;
        }
        // Without a cancel that left a reply owed, the second half of the row would prove nothing,
        // so the test stops here if either is missing.
        ASSERT_TRUE(fresh.cancelled);
        ASSERT_TRUE(fresh.owedReply.owed);
        // The transport's count runs over both exchanges; the difference taken below leaves the
        // waits of the second one.
        const int waitsBefore = fresh.SilentWaits(CLinkTransport::kByteWaitMs);
        // Disarms the cancel, both its trigger and its flag. With the flag still set, an owed
        // reply that is not there yet would stop the next request, as the test after this one
        // shows.
        fresh.CancelAfterSilentWaits(-1);
        fresh.cancelFlag = nullptr;

        std::string value;
        // The follow-up request uses the command form of the cancelled one, so its scripted answer
        // must have the matching shape: address, result, name and value for NP, the bare value for
        // the old form.
        if (c.exchange == Cancelled::NpQuery) {
            fresh.Answer(Lines({"+3,OK,CONT,41"}));
            EXPECT_TRUE(np.ExchangeQuery("CONT", "?", value, hardFailure, false));
        } else {
            fresh.Answer(Lines({"41"}));
            EXPECT_TRUE(line.ExchangeValue("CONT????\r\n", value, hardFailure, 1, true));
        }
        // 41 occurs in none of the cancelled replies, so getting it shows that the second request
        // read its own answer.
        EXPECT_EQ(value, "41");
        EXPECT_FALSE(fresh.owedReply.owed);
        // The answer 41 is scripted without silence, so every wait counted here was spent on the
        // owed reply.
        EXPECT_EQ(fresh.SilentWaits(CLinkTransport::kByteWaitMs) - waitsBefore, c.owedWaits);
        EXPECT_EQ(fresh.sent.size(), 2u) << "each request sent once";
        if (!c.skipped.empty()) {
            EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] " + c.skipped));
        }
        EXPECT_EQ(fresh.Unread(), 0u);
    }
}

// While the caller's flag stays set, an owed reply that has not come cannot be told from the next request's: that
// request is not sent, and the reply stays owed.
TEST_F(LineExchange, AnOwedReplyNotThereWhileTheFlagStaysSetStopsTheNextRequest) {
    // The WAIT is read, and the first silent wait after it sets the flag, which this test leaves
    // set for the second exchange.
    link.CancelAfterSilentWaits(1);
    link.Answer(Reply().Line("WAIT"));
    std::string value;
    EXPECT_FALSE(protocol.ExchangeValue("VOLM????\r\n", value, hard, 1, true));
    ASSERT_TRUE(link.owedReply.owed);

    // An answer is scripted, but it can be read only after its request has been sent, so it cannot
    // stand in for the owed line.
    link.Answer(Lines({"41"}));
    EXPECT_FALSE(protocol.ExchangeValue("CONT????\r\n", value, hard, 1, true));
    EXPECT_TRUE(link.cancelled);
    EXPECT_EQ(link.sent, std::vector<std::string>{"VOLM????\r\n"});
    EXPECT_TRUE(link.owedReply.owed);
}

// A send that fails reports nothing from the exchange before it.
TEST_F(LineExchange, FailedSend) {
    // The LOCKED reply leaves status 2, a received reply and a hard failure, and cancelled is set
    // by hand. Each of the four checks at the end therefore starts from a value that the failing
    // exchange has to clear.
    ASSERT_FALSE(Set(Lines({"LOCKED"})));
    link.cancelled = true;
    // A send that comes up one byte short counts as failed; the exchange does not go on to read
    // the scripted OK.
    link.sendShortBy = 1;
    EXPECT_FALSE(Set(Lines({"OK"})));
    EXPECT_TRUE(env.LogHas("ERROR: Failed to send command."));
    EXPECT_EQ(link.replyStatus, 0);
    EXPECT_FALSE(link.replyReceived);
    EXPECT_FALSE(link.cancelled);
    EXPECT_FALSE(hard);
}

TEST_F(LineExchange, DrainAndNoDrain) {
    // One line is expected, so the first OK decides the result. The other two are drained, and the
    // ERR among them does not turn success into failure.
    ASSERT_TRUE(Set(Lines({"OK", "OK 002", "ERR"})));
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] OK 002"));
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] ERR"));
    EXPECT_EQ(link.Unread(), 0u);
    EXPECT_EQ(link.SilentWaits(CLinkTransport::kDrainWaitMs), 1) << "the drain ends at the first empty wait";

    // With noDrain the surplus line stays unread in the transport and is not logged as skipped.
    link.noDrain = true;
    ASSERT_TRUE(Set(Lines({"OK", "extra"})));
    EXPECT_GT(link.Unread(), 0u);
    EXPECT_FALSE(env.LogHas("Trace: [Recv:Skip] extra"));
}

// With classify on, ERR fails the exchange and WAIT is passed over. With it off, the first line is
// the value whatever it says, so ERR, WAIT and LOCKED come back as text. OK is a value in both
// modes.
TEST_F(LineExchange, ValueReplies) {
    struct Case {
        Reply reply;
        int linesExpected;
        bool classify, ok;
        std::string value;
    };
    // With two lines expected the last good one wins: 1 then 2 gives 2, and 1 then ERR fails but
    // keeps 1. When no value was read the result is a question mark. A trailing CR is dropped,
    // while a replying-ID suffix such as 001 stays in the value.
    const Case cases[] = {
        {Lines({"20"}), 1, true, true, "20"},          {Lines({"20 001\r"}), 1, true, true, "20 001"},
        {Lines({"OK"}), 1, true, true, "OK"},          {Lines({"ERR"}), 1, true, false, "?"},
        {Lines({"WAIT", "20"}), 1, true, true, "20"},  {Lines({"1", "2"}), 2, true, true, "2"},
        {Lines({"1", "ERR"}), 2, true, false, "1"},    {Reply(), 1, true, false, "?"},
        {Lines({"ERR"}), 1, false, true, "ERR"},       {Lines({"WAIT", "20"}), 1, false, true, "WAIT"},
        {Lines({"LOCKED"}), 1, false, true, "LOCKED"},
    };
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        fresh.Answer(c.reply);
        CLineProtocol p(fresh);
        // Shows that the exchange overwrites the caller's text even when it fails.
        std::string value = "junk";
        bool hardFailure = false;
        EXPECT_EQ(p.ExchangeValue("VOLM????\r\n", value, hardFailure, c.linesExpected, c.classify), c.ok) << c.value;
        EXPECT_EQ(value, c.value);
        EXPECT_FALSE(hardFailure);
    }
}

// A line over 255 bytes is cut after 255 and its rest read as the next line: nothing is lost.
TEST_F(LineExchange, LongLines) {
    // The line has 255 + 45 = 300 characters. The first 255 become the value; the 45 that start
    // with B arrive as a second line, which the drain reads and logs.
    const std::string head(255, 'A');
    const std::string tail = "B" + std::string(44, 'C');
    link.Answer(Lines({head + tail}));
    std::string value;
    ASSERT_TRUE(protocol.ExchangeValue("INF1????\r\n", value, hard, 1, true));
    EXPECT_EQ(value, head);
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] " + tail));

    // Exactly 255 characters and an LF make one line; 255 and CR LF leave the CR for the next line.
    char line[CLinkTransport::kLineSize];
    link.Answer(Reply().Bytes(head + "\n" + head + "\r\n"));
    // The scripted bytes become readable once something has been sent, so a dummy send comes
    // before the direct reads.
    link.Send("x", 1);
    // The returned count includes the LF, though the text does not: 255 characters and LF give
    // 256. The next line is cut at 255 without having met its LF, so the remaining CR LF is read
    // as a line of its own, with count 2 and text CR. A return of 0 means that nothing came.
    EXPECT_EQ(link.ReadLine(line, sizeof line, 500), 256);
    EXPECT_EQ(std::string(line), head);
    EXPECT_EQ(link.ReadLine(line, sizeof line, 500), 255);
    EXPECT_EQ(link.ReadLine(line, sizeof line, 500), 2);
    EXPECT_STREQ(line, "\r");
    EXPECT_EQ(link.ReadLine(line, sizeof line, 500), 0);
}

// A list runs until OK and joins its lines with tabs. An empty line keeps its place, so an empty
// line and b give a tab and b. WAIT adds no item.
TEST_F(LineExchange, ListReplies) {
    struct Case {
        Reply reply;
        bool ok, hard;
        std::string text;
        int status;
    };
    // The budget starts anew for each line: two single silent waits in different gaps pass with 2
    // attempts, while two in one gap time out. A failure ends the list at once and keeps the items
    // read so far, so a, ERR, b gives just a.
    const Case cases[] = {
        {Lines({"a", "b", "OK"}), true, false, "a\tb", 0},
        {Lines({"OK"}), true, false, "", 0},
        {Lines({"", "b", "OK"}), true, false, "\tb", 0},
        {Lines({"a", "WAIT", "b", "OK 001"}), true, false, "a\tb", 0},
        {Reply().Line("a").Silence(1).Line("b").Silence(1).Line("OK"), true, false, "a\tb", 0},
        {Lines({"a", "ERR", "b"}), false, false, "a", 1},
        {Lines({"a", "LOCKED"}), false, true, "a", 2},
        {Lines({"UNSELECTED"}), false, true, "", 3},
        {Lines({"a", "TIMEOUT"}), false, false, "a", 0},
        {Reply().Line("a").Silence(2).Line("OK"), false, false, "a", 0},
    };
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        fresh.Answer(c.reply);
        CLineProtocol p(fresh);
        std::string text;
        bool hardFailure = false;
        EXPECT_EQ(p.ExchangeList("CPRA0001\r\n", text, hardFailure), c.ok) << c.text;
        EXPECT_EQ(hardFailure, c.hard) << c.text;
        EXPECT_EQ(fresh.replyStatus, c.status) << c.text;
        EXPECT_EQ(text, c.text);
    }
}

// Collecting has no closing line, so silence is its normal end. ok needs at least one collected
// entry and no ERR; okMark is false only in the ERR row and stays true even when nothing was
// collected.
TEST_F(LineExchange, IdCollection) {
    struct Case {
        IdRule rule;
        Reply reply;
        bool ok, okMark;
        std::string ids;
    };
    // SetAndCollect drops repeated IDs and Collect keeps them. A line without a recognised ID
    // counts as 0: two plain 001 lines give a single 0 under SetAndCollect, and two junk lines
    // give 0,0 under Collect. ERR ends the collection before ID:002, while LOCKED after ID:001
    // still leaves a success with 1.
    const Case cases[] = {
        {IdRule::SetAndCollect, Lines({"ID:001", "ID:002", "ID:003"}), true, true, "1,2,3"},
        {IdRule::SetAndCollect, Lines({"ID:003", "ID:003"}), true, true, "3"},
        {IdRule::Collect, Lines({"ID:003", "ID:003"}), true, true, "3,3"},
        {IdRule::SetAndCollect, Lines({"OK 001", "OK 002"}), true, true, "1,2"},
        {IdRule::Collect, Lines({"001", "002"}), true, true, "1,2"},
        {IdRule::SetAndCollect, Lines({"001", "002"}), true, true, "0"},
        {IdRule::Collect, Lines({"junk", "junk"}), true, true, "0,0"},
        {IdRule::SetAndCollect, Reply().Line("ID:001").Line("WAIT").Silence(5).Line("ID:002"), true, true, "1,2"},
        {IdRule::SetAndCollect, Reply().Line("ID:001").Silence(1).Line("ID:002"), true, true, "1,2"},
        {IdRule::SetAndCollect, Lines({"ID:001", "ERR", "ID:002"}), false, false, "1"},
        {IdRule::SetAndCollect, Lines({"ID:001", "LOCKED"}), true, true, "1"},
        {IdRule::SetAndCollect, Lines({"UNSELECTED"}), false, true, ""},
        {IdRule::SetAndCollect, Reply(), false, true, ""},
    };
    for (const Case& c : cases) {
        linktest::ScriptedTransport fresh;
        fresh.Answer(c.reply);
        CLineProtocol p(fresh);
        // The text and the flag start with values that the exchange must replace: an empty
        // collection has to clear the text and still set okMark.
        std::string ids = "junk";
        bool okMark = false;
        EXPECT_EQ(p.ExchangeIds(kSetAndCollectIdsLine, ids, okMark, c.rule), c.ok) << c.ids;
        EXPECT_EQ(okMark, c.okMark) << c.ids;
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_FALSE(env.LogHas("ERROR: Timeout...")) << "the collection ends when the chain falls silent";
}

} // namespace
