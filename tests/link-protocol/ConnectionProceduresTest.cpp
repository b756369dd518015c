// The procedures of the connection object over an in-memory transport: tries and what each records in
// the result buffer and the status cache, the failure codes (also of operations that send nothing), raw
// commands, the ID lock, ID setting and collection, the clock, the NP exchange and remote-control keys.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "ScriptedTransport.h"
#include "link/common/CDisplayConnection.h"
#include "link/common/TpxTypes.h"
#include "platform/profile.h"
#include "tests/link/LinkTestSupport.h"

namespace {

using linktest::Lines;
using linktest::Reply;
using Strings = std::vector<std::string>;

// Each test gets a new connection, but within a test Attach swaps only the transport and sets two
// fields. Settings such as retryCount, idLockInForce, checkBeforeSet and noIdLock carry over from
// one case to the next, and recorded results pile up until BeginCall. A new case must therefore
// set what it depends on.
class Procedures : public ::testing::Test {
protected:
    // Declared before the connection, so the folder with the log and the cache is made first and
    // outlives it.
    linktest::LinkTestEnvironment env{LinkKind::Lan};
    CDisplayConnection connection{LinkKind::Lan};
    // Borrowed from the connection, which owns the transport. Attach points it at the new one, so
    // a copy taken earlier must not be used afterwards.
    linktest::ScriptedTransport* link = nullptr;

    void SetUp() override { Attach(false, 0); }

    void Attach(bool np, int monitorId) {
        connection.newProtocol = np;
        connection.monitorId = monitorId;
        auto transport = std::make_unique<linktest::ScriptedTransport>();
        // The pointer is taken before the move, which leaves the unique_ptr null.
        link = transport.get();
        connection.AttachTransport(std::move(transport));
    }
    // A fresh link that answers each of three tries alike, or cancels at the first empty wait.
    void Script(const Reply& reply, bool cancel) {
        // BeginCall starts an empty result text, so Result() afterwards shows what this case alone
        // recorded. An empty Reply stands for silence.
        Attach(false, 0);
        connection.BeginCall();
        // Three answers match the default retry count. With fewer, a procedure that retries would
        // run into silence and report a time-out instead of the scripted failure.
        Answer(reply, 3);
        if (cancel)
            link->CancelAfterSilentWaits(1);
    }
    void Answer(const Reply& reply, int times = 1) {
        for (int i = 0; i < times; ++i)
            link->Answer(reply);
    }
    std::string Result() const { return connection.result.Output(); }
    std::string Cached(const std::string& key) const {
        return platform::ReadProfileString("Brevmoor", key, "<none>", env.Folder() / "tmp/Caskeline.ini");
    }
};

// The return value and the output differ for negative numbers: -1 is kept for failure, so a reply
// of "-5" returns 0 while the output holds -5.
TEST_F(Procedures, NumberQuery) {
    struct Case {
        Reply reply;
        int result, output;
        std::string recorded;
        int requests;
    };
    // A trailing three-digit ID is dropped from the value, so "20 003" is recorded as "20".
    // Parsing stops at the first non-digit but the text is recorded whole: "0012abc" gives 12. ERR
    // and TIMEOUT replies use up all three tries; the other failing replies end the query after
    // one.
    const Case cases[] = {
        {Lines({"20"}), 20, 20, "20", 1},      {Lines({"20 003"}), 20, 20, "20", 1},
        {Lines({"-5"}), 0, -5, "-5", 1},       {Lines({"0012abc"}), 12, 12, "0012abc", 1},
        {Lines({"OK"}), -1, 99, "ERR", 1},  // unexpected, not retried
        {Lines({"QVR"}), -1, 99, "ERR", 1}, // unexpected
        {Lines({"LOCKED"}), -1, 99, "ERR", 1}, {Lines({"UNSELECTED"}), -1, 99, "ERR", 1},
        {Lines({"ERR"}), -1, 99, "ERR", 3},    {Lines({"TIMEOUT"}), -1, 99, "ERR", 3},
    };
    for (const Case& c : cases) {
        Attach(false, 0);
        connection.BeginCall();
        // More answers than some cases need, so a retry that should not happen shows up in the
        // number of requests.
        Answer(c.reply, 3);
        // 99 is a marker: a failed query must leave the caller's variable as it was.
        int output = 99;
        EXPECT_EQ(connection.QueryNumber("VOLM", "volume", &output), c.result) << c.recorded;
        EXPECT_EQ(output, c.output) << c.recorded;
        EXPECT_EQ(Result(), c.recorded);
        EXPECT_EQ(Cached("volume"), c.recorded);
        EXPECT_EQ(link->sent, Strings(c.requests, "VOLM????\r\n"));
    }
    EXPECT_TRUE(env.LogHas("ERROR: Received unexpected reply(OK)."));
    EXPECT_TRUE(env.LogHas("ERROR: Get Status: Retry Over!"));
}

// Just the final outcome is recorded: the result is "21", not "ERR,21", although the first try
// failed.
TEST_F(Procedures, RetryFollowsAFailedTry) {
    link->Answer(Lines({"ERR"}));
    link->Answer(Lines({"21"}));
    EXPECT_EQ(connection.QueryNumber("VOLM", "volume"), 21);
    EXPECT_EQ(link->sent.size(), 2u);
    EXPECT_EQ(Result(), "21");
}

// Each failure gives its code from the state of the last exchange.
TEST_F(Procedures, FailureCodes) {
    struct Case {
        Reply reply;
        bool cancel;
        int code;
    };
    // QueryNumber returns -1 for every row, so the code is the one way to tell the causes apart. A
    // line reading TIMEOUT is a reply and gives TPX_ERROR; real silence gives TPX_TIMEOUT. A
    // cancel is also recorded as "Cancel" rather than "ERR".
    const Case cases[] = {
        {Lines({"ERR"}), false, TPX_ERR_RETURNED},
        {Lines({"LOCKED"}), false, TPX_LOCKED},
        {Lines({"UNSELECTED"}), false, TPX_UNSELECTED},
        {Lines({"TIMEOUT"}), false, TPX_ERROR},
        {Lines({"OK"}), false, TPX_ERROR},
        {Reply(), false, TPX_TIMEOUT},
        {Reply(), true, TPX_USER_CANCEL},
    };
    for (const Case& c : cases) {
        Script(c.reply, c.cancel);
        EXPECT_EQ(connection.QueryNumber("VOLM", "volume"), -1);
        EXPECT_EQ(connection.FailureCode(), c.code);
        EXPECT_EQ(Result(), c.cancel ? "Cancel" : "ERR");
    }
}

// An operation that sends nothing reports its own cause, not what the exchange before it met.
TEST_F(Procedures, OperationsThatSendNothing) {
    struct Case {
        std::function<bool(CDisplayConnection&)> run;
        int code;
        const char* name;
    };
    // Five seconds into the minute is past the point where SetTime still sends, which makes it one
    // of the operations that fail without sending. The scoped clock holds for the whole test.
    platform::FakeClock late(platform::LocalTime{2009, 5, 1, 12, 0, 5, 0, 5});
    platform::ScopedClock useClock(late);
    // Control characters are refused anywhere in the text, be it a line break, a TAB or DEL, and
    // by the set, query, list and string procedures alike. The last row changes retryCount on the
    // shared connection, so the loop sets it again for each case.
    const Case cases[] = {
        {[](CDisplayConnection& c) { return c.SendRawCommand("command:PO"); }, TPX_INVALID_DATA, "short raw"},
        {[](CDisplayConnection& c) { return c.SendRawCommand("POWR0001\r\nRSET0001"); }, TPX_INVALID_DATA, "CR LF"},
        {[](CDisplayConnection& c) { return c.QueryRawCommand("command:POWR\x7F???"); }, TPX_INVALID_DATA, "DEL"},
        {[](CDisplayConnection& c) { return c.QueryMultiLine("mlcommand:CPRA\t0001"); }, TPX_INVALID_DATA, "TAB"},
        {[](CDisplayConnection& c) { return c.GetString("getstring:HWCK\n", true); }, TPX_INVALID_DATA, "LF"},
        {[](CDisplayConnection& c) { return c.SendRemoteKey("7"); }, TPX_UNSUPPORTED_COMMAND, "plain remocon"},
        {[](CDisplayConnection& c) { return c.SetTime(); }, TPX_ERROR, "too late"},
        {[](CDisplayConnection& c) { return c.CommunicateNP("VOLM", "?", nullptr, 0, false); }, TPX_ERROR, "plain NP"},
        {[](CDisplayConnection& c) {
             // With no tries the loop of the query ends before its first request, and there is no
             // reply to take a code from.
             c.retryCount = 0;
             return c.QueryNumber("VOLM", "volume") >= 0;
         },
         TPX_ERROR, "no tries"},
    };
    for (const Case& c : cases) {
        Attach(false, 0);
        connection.retryCount = 1;
        // A LOCKED exchange comes first to leave a state behind. If the operation under test did
        // not set its own cause, FailureCode would still say TPX_LOCKED and the check below would
        // fail.
        Answer(Lines({"LOCKED"}));
        ASSERT_EQ(connection.QueryNumber("VOLM", "volume"), -1);
        ASSERT_EQ(connection.FailureCode(), TPX_LOCKED);
        connection.BeginCall();
        EXPECT_FALSE(c.run(connection)) << c.name;
        EXPECT_EQ(connection.FailureCode(), c.code) << c.name;
        // The one request is the query that met LOCKED.
        EXPECT_EQ(link->sent.size(), 1u) << c.name << ": nothing more was sent";
    }
    EXPECT_TRUE(env.LogHas("ERROR: [SetTime] Too late..."));
}

// A count of 0 means no try at all, not one try, and each kind of operation must then fail by
// itself without touching the link.
TEST_F(Procedures, RetryCountZero) {
    connection.retryCount = 0;
    EXPECT_EQ(connection.QueryNumber("VOLM", "volume"), -1);
    EXPECT_TRUE(env.LogHas("ERROR: Get Status: Retry Over!"));
    // The fourth argument skips the read-back, so this call adds one ERR of its own and not a
    // second one for the check.
    EXPECT_EQ(connection.SetNumber(5, "VOLM", "volume", true), -1);
    EXPECT_FALSE(connection.SendRawCommand("POWR0001"));
    EXPECT_TRUE(env.LogHas("ERROR: Retry Over!"));
    EXPECT_FALSE(connection.SetAndCollectIds());
    EXPECT_TRUE(link->sent.empty());
    // One ERR for each of the four calls, joined by commas because no BeginCall comes between
    // them.
    EXPECT_EQ(Result(), "ERR,ERR,ERR,ERR");
}

TEST_F(Procedures, TwoNumberQuery) {
    struct Case {
        Reply reply;
        bool ok;
        int first, second;
        std::string recorded;
    };
    // A reply with one number fails, yet the first output is already written: "42" leaves 42 and
    // 0. Callers must go by the return value, not by the outputs. Whatever the cause, both keys
    // are recorded, so later fields of the result keep their position.
    const Case cases[] = {
        {Lines({"1920,1080"}), true, 1920, 1080, "1920,1080"},
        {Lines({"35,30 001"}), true, 35, 30, "35,30"},
        {Lines({"-3,-12"}), true, -3, -12, "-3,-12"},
        {Lines({"42"}), false, 42, 0, "ERR,ERR"},
        {Lines({"OK"}), false, 0, 0, "ERR,ERR"},
        {Lines({"LOCKED"}), false, 0, 0, "ERR,ERR"},
    };
    for (const Case& c : cases) {
        Attach(false, 0);
        connection.BeginCall();
        Answer(c.reply, 3);
        int first = 0, second = 0;
        EXPECT_EQ(connection.QueryTwoNumbers("PXCK", "resw", "resh", &first, &second), c.ok) << c.recorded;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
        EXPECT_EQ(Result(), c.recorded);
    }
    EXPECT_TRUE(env.LogHas("ERROR: It may be one parameter only(42)."));
    // Left by the last case, LOCKED: a failure overwrites the earlier good value in the cache
    // under the second key as well.
    EXPECT_EQ(Cached("resh"), "ERR");

    Attach(false, 0);
    connection.BeginCall();
    link->CancelAfterSilentWaits(1);
    // The output pointers may be left out when just the recorded text is wanted.
    EXPECT_FALSE(connection.QueryTwoNumbers("PXCK", "resw", "resh"));
    EXPECT_EQ(Result(), "Cancel,Cancel");
}

TEST_F(Procedures, TextQuery) {
    struct Case {
        std::string reply, text;
    };
    // Trailing spaces go, and so does a replying ID of three digits: "SX01 001" becomes "SX01".
    // "VER 1.05" keeps its last word because that does not have the form of an ID. OK is a valid
    // text here, although a number query rejects it.
    const Case cases[] = {{"QVR-3917   ", "QVR-3917"}, {"SX01 001", "SX01"}, {"OK", "OK"}, {"VER 1.05", "VER 1.05"}};
    for (const Case& c : cases) {
        Attach(false, 0);
        connection.BeginCall();
        Answer(Lines({c.reply}));
        std::string text;
        EXPECT_TRUE(connection.QueryText("INF1", "model", text));
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(Cached("model"), c.text);
    }
    connection.BeginCall();
    // The link of the last case is still attached, but its one answer is used up, so these three
    // are what the retries meet.
    Answer(Lines({"ERR"}), 3);
    std::string text;
    EXPECT_FALSE(connection.QueryText("FMVR", "", text));
    EXPECT_EQ(Result(), "ERR");
    EXPECT_TRUE(env.LogHas("ERROR: Retry Over!"));
}

TEST_F(Procedures, SetWithReadBackCheck) {
    // Already set: only the read goes out.
    Answer(Lines({"7"}));
    // The return value has three meanings: 0 for a value that was already right, 1 for a set that
    // was sent and accepted, and -1 for a failure.
    EXPECT_EQ(connection.SetNumber(7, "VOLM", "volume"), 0);
    EXPECT_EQ(link->sent, Strings{"VOLM????\r\n"});
    EXPECT_TRUE(env.LogHas("Trace: Get to check..."));

    // Another value: read, then the set in the form of the lock state.
    for (bool lock : {true, false}) {
        Attach(false, 0);
        connection.BeginCall();
        // The lock state decides the form of the parameter. With the lock, 7 is right-aligned in
        // four columns, "   7"; without it, it takes three columns followed by a plus, "  7+".
        // Both fill the same four characters.
        connection.idLockInForce = lock;
        Answer(Lines({"3"}));
        Answer(Lines({"OK"}));
        EXPECT_EQ(connection.SetNumber(7, "VOLM", "volume"), 1);
        EXPECT_EQ(link->sent, (Strings{"VOLM????\r\n", lock ? "VOLM   7\r\n" : "VOLM  7+\r\n"}));
        // The check records the value it read and the set records the new one, so one call adds
        // two fields. The cache has one entry for the key, and the later write, 7, stays.
        EXPECT_EQ(Result(), "3,7");
        EXPECT_EQ(Cached("volume"), "7");
    }

    // A failed check stops the set, unless told to go on.
    Attach(false, 0);
    // One try for each request, so a single ERR is enough to fail the check. The setting stays for
    // the rest of this test.
    connection.retryCount = 1;
    Answer(Lines({"ERR"}));
    EXPECT_EQ(connection.SetNumber(7, "VOLM", "volume"), -1);
    // The set was held back: the one line on the wire is the failed read.
    EXPECT_EQ(link->sent.size(), 1u);
    Answer(Lines({"ERR"}));
    Answer(Lines({"OK"}));
    // The last two arguments ask for the zero-padded form and for going on after a failed check.
    // The padded form has no plus, although the lock is not in force here.
    EXPECT_EQ(connection.SetNumber(4, "IAVD", "stdinput", false, true, true), 1);
    EXPECT_EQ(link->sent.back(), "IAVD0004\r\n");

    // Without the check: directly, also when checkBeforeSet is clear.
    Attach(false, 0);
    // Clearing the flag turns the check off for the whole handle, where the fourth argument of
    // SetNumber does so for one call. idLockInForce is still false from the loop above, hence the
    // plus in the expected line.
    connection.checkBeforeSet = false;
    Answer(Lines({"OK"}));
    EXPECT_EQ(connection.SetNumber(7, "VOLM", "volume"), 1);
    EXPECT_EQ(link->sent, Strings{"VOLM  7+\r\n"});
}

TEST_F(Procedures, SetFailures) {
    struct Case {
        Reply reply;
        bool cancel;
        int requests, code;
        std::string recorded;
    };
    // ERR and an unexpected reply such as "20" may pass, so they are tried three times. LOCKED and
    // UNSELECTED are final answers and end the set after one request, as does a cancel.
    const Case cases[] = {
        {Lines({"ERR"}), false, 3, TPX_ERR_RETURNED, "ERR"},
        {Lines({"LOCKED"}), false, 1, TPX_LOCKED, "ERR"},
        {Lines({"UNSELECTED"}), false, 1, TPX_UNSELECTED, "ERR"},
        {Lines({"20"}), false, 3, TPX_ERROR, "ERR"},
        {Reply(), true, 1, TPX_USER_CANCEL, "Cancel"},
    };
    for (const Case& c : cases) {
        Script(c.reply, c.cancel);
        // The read-back is skipped, so the number of requests counts sets alone.
        EXPECT_EQ(connection.SetNumber(5, "VOLM", "volume", true), -1) << c.recorded;
        EXPECT_EQ(static_cast<int>(link->sent.size()), c.requests) << c.code;
        EXPECT_EQ(connection.FailureCode(), c.code);
        EXPECT_EQ(Result(), c.recorded);
    }
}

TEST_F(Procedures, RawCommands) {
    struct Case {
        std::string text, line;
        bool query;
        Reply reply;
        bool ok;
        std::string appended;
    };
    // The leading word may be upper or lower case, may be followed by a colon or a space, and may
    // be missing altogether. A raw set succeeds on OK, while a raw query takes any line but a
    // failure as its value, OK included. The replying ID is cut off, so "1 001" is recorded as
    // "1".
    const Case cases[] = {
        {"command:POWR0001", "POWR0001\r\n", false, Lines({"OK"}), true, "POWR0001"},
        {"COMMAND POWR0001", "POWR0001\r\n", false, Lines({"OK"}), true, "POWR0001"},
        {"POWR0001", "POWR0001\r\n", false, Lines({"OK"}), true, "POWR0001"},
        {"command:POWR0001", "POWR0001\r\n", false, Lines({"LOCKED"}), false, "ERR"},
        {"command:POWR????", "POWR????\r\n", true, Lines({"1 001"}), true, "1"},
        {"command:INF1????", "INF1????\r\n", true, Lines({"OK"}), true, "OK"},
        {"command:POWR????", "POWR????\r\n", true, Lines({"ERR"}), false, "ERR"}, // one try only
    };
    for (const Case& c : cases) {
        Attach(false, 0);
        connection.BeginCall();
        // Three answers are ready even for the failing query, so a second try would find one and
        // show up in the count below.
        Answer(c.reply, 3);
        bool ok = c.query ? connection.QueryRawCommand(c.text) : connection.SendRawCommand(c.text);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(link->sent.front(), c.line);
        EXPECT_EQ(Result(), c.appended);
        EXPECT_EQ(Cached("command"), "<none>") << "raw procedures write no cache";
        if (c.query) {
            // A raw query is sent once even when it meets ERR, unlike QueryNumber, which would use
            // all its tries.
            EXPECT_EQ(link->sent.size(), 1u);
        }
    }
    EXPECT_TRUE(env.LogHas("Trace: RawCommand[Set]: POWR0001"));
    EXPECT_TRUE(env.LogHas("Trace: RawCommand[Get]: POWR????"));

    // Refused: three characters or fewer, or a control character anywhere.
    for (std::string text : {"command:POW", "POWR0001\r\nRSET0001", "POWR\x03"}) {
        Attach(false, 0);
        connection.BeginCall();
        EXPECT_FALSE(connection.SendRawCommand(text));
        EXPECT_TRUE(link->sent.empty());
        // A refused command still records its ERR, so the caller finds one field for each command
        // it gave.
        EXPECT_EQ(Result(), "ERR");
    }
    // The refused text holds a line break. Written to the log as it is, its second half would look
    // like an entry of its own.
    EXPECT_FALSE(env.LogHas("RSET0001")) << "no line of the log is made by the refused text";
}

TEST_F(Procedures, MultiLineQuery) {
    // The lines are collected up to the closing OK, which is not part of the value. They are
    // joined by TABs, and the empty line stays as an empty field, which gives the two TABs in a
    // row.
    Answer(Lines({"I1;A=1", "", "I2;B=2 001", "OK"}));
    EXPECT_TRUE(connection.QueryMultiLine("mlcommand:CPRA0001"));
    EXPECT_EQ(link->sent, Strings{"CPRA0001\r\n"});
    EXPECT_EQ(Result(), "I1;A=1\t\tI2;B=2") << "the replying ID goes, the lines stay";

    connection.BeginCall();
    // An ERR after some lines makes the whole list fail: the lines already received are dropped
    // and the result is ERR alone.
    Answer(Lines({"I1;A=1", "ERR"}));
    EXPECT_FALSE(connection.QueryMultiLine("CPRA0001"));
    EXPECT_EQ(Result(), "ERR");
    // One request from the first query and one from this one: a failed list is not asked for
    // again.
    EXPECT_EQ(link->sent.size(), 2u);
}

TEST_F(Procedures, GetString) {
    // Here ERR is not treated as a failure, so the call succeeds at the first try and the caller
    // must judge the text.
    Answer(Lines({"ERR"}));
    std::string output;
    EXPECT_TRUE(connection.GetString("getstring:HWCK0000", true, &output));
    EXPECT_EQ(output, "ERR") << "any line is the value";
    EXPECT_EQ(link->sent, Strings{"HWCK0000\r\n"});

    connection.BeginCall();
    Answer(Lines({"0010 001"}));
    // With false as the second argument the value goes to the output alone and nothing is
    // recorded, as the empty result below shows.
    EXPECT_TRUE(connection.GetString("HWCK0000", false, &output));
    EXPECT_EQ(output, "0010");
    EXPECT_EQ(Result(), "");

    connection.BeginCall();
    // No answer is left on the link, so silence is the one thing that makes this procedure try
    // again. The total of five is one request for each of the two calls before and three for this
    // one.
    EXPECT_FALSE(connection.GetString("HWCK0000", true, &output));
    EXPECT_EQ(link->sent.size(), 5u) << "three tries of silence";
    EXPECT_EQ(Result(), "ERR");
    EXPECT_TRUE(env.LogHas("Trace: GetString[Get]: HWCK0000"));

    connection.BeginCall();
    link->CancelAfterSilentWaits(0);
    EXPECT_FALSE(connection.GetString("HWCK0000", true));
    EXPECT_EQ(Result(), "Cancel");
}

TEST_F(Procedures, IdLockOutcomes) {
    struct Case {
        LinkKind kind;
        Reply reply;
        bool cancel;
        int outcome, requests;
    };
    // A LAN link gets a single try for the lock, while a serial one repeats it after ERR or
    // silence. LOCKED ends it at once on both. The outcome is a negative number of its own for
    // each cause: -1 silence, -2 LOCKED, -3 ERR, -4 any other reply, -5 cancel and -6 UNSELECTED.
    const Case cases[] = {
        {LinkKind::Lan, Lines({"ERR"}), false, -3, 1},
        {LinkKind::Com, Lines({"ERR"}), false, -3, 3},
        {LinkKind::Lan, Lines({"LOCKED"}), false, -2, 1},
        {LinkKind::Com, Lines({"LOCKED"}), false, -2, 1},
        {LinkKind::Lan, Lines({"UNSELECTED"}), false, -6, 1},
        {LinkKind::Lan, Lines({"HELLO"}), false, -4, 1},
        {LinkKind::Lan, Lines({"TIMEOUT"}), false, -4, 1},
        {LinkKind::Lan, Reply(), false, -1, 1},
        {LinkKind::Com, Reply(), false, -1, 3},
        {LinkKind::Lan, Reply(), true, -5, 1},
    };
    for (const Case& c : cases) {
        // The link kind is given at construction, so the fixture's LAN connection cannot serve the
        // serial rows.
        CDisplayConnection opening(c.kind);
        // The ID must not be 0, since without one no lock request is sent and there would be no
        // outcome to look at.
        opening.monitorId = 3;
        auto transport = std::make_unique<linktest::ScriptedTransport>();
        linktest::ScriptedTransport& scripted = *transport;
        opening.AttachTransport(std::move(transport));
        for (int i = 0; i < 3; ++i)
            scripted.Answer(c.reply);
        if (c.cancel)
            scripted.CancelAfterSilentWaits(1);
        EXPECT_FALSE(opening.LockIdOnce()) << c.outcome;
        EXPECT_EQ(opening.IdLockFailureOutcome(), c.outcome);
        EXPECT_EQ(scripted.sent, Strings(c.requests, "IDLK   3\r\n")) << c.outcome;
        // The single LAN try is made by changing retryCount for a moment. It must be put back on
        // failure too, or later commands on the handle would lose their retries.
        EXPECT_EQ(opening.retryCount, 3) << "restored";
        // The flag is set even though the lock failed, so it cannot tell whether a monitor
        // accepted the lock. The return value and the outcome do that.
        EXPECT_TRUE(opening.idLockInForce);
    }
    EXPECT_TRUE(env.LogHas("Trace: Set target ID (lock) - 3."));
}

TEST_F(Procedures, IdLockAndUnlock) {
    Attach(false, 3);
    Answer(Lines({"OK"}));
    EXPECT_TRUE(connection.LockIdOnce());
    Answer(Lines({"OK"}));
    EXPECT_TRUE(connection.UnlockId());
    // There is no separate unlock command: unlocking is a lock on ID 0, and the cache then holds 0
    // as the target.
    EXPECT_EQ(link->sent, (Strings{"IDLK   3\r\n", "IDLK   0\r\n"}));
    EXPECT_EQ(Cached("targetid"), "0");

    // No monitor ID, or the NP form: nothing is sent.
    for (bool np : {false, true}) {
        // Each NP request carries its target ID in its first field, so that form needs no lock
        // even with monitor 3. A plain handle without an ID has nothing to lock.
        Attach(np, np ? 3 : 0);
        connection.idLockInForce = false;
        EXPECT_TRUE(connection.LockIdOnce());
        // A lock that had nothing to send counts as in force, so later sets use the form without
        // the plus.
        EXPECT_TRUE(connection.idLockInForce);
        EXPECT_TRUE(connection.UnlockId());
        EXPECT_TRUE(link->sent.empty());
    }
}

TEST_F(Procedures, SetId) {
    // The automatic forms need the plus even while a lock is in force. SetId drops the flag while
    // it builds them and must restore it afterwards, or later sets would go out in the wrong form.
    connection.idLockInForce = true;
    // Two answers are enough for two calls because the automatic form reads nothing back first.
    Answer(Lines({"OK"}), 2);
    EXPECT_TRUE(connection.SetId(1, true));
    EXPECT_TRUE(connection.SetId(0, true));
    EXPECT_EQ(link->sent, (Strings{"IDST  1+\r\n", "IDST  0+\r\n"}));
    EXPECT_TRUE(connection.idLockInForce) << "restored";
    // Each automatic call records two fields, the number and the word "auto".
    EXPECT_EQ(Result(), "1,auto,0,auto");
    EXPECT_TRUE(env.LogHas("Trace: Set ID automatically."));
    EXPECT_TRUE(env.LogHas("Trace: Clear ID for all displays."));

    Attach(false, 0);
    connection.idLockInForce = true;
    // A given ID is read first, like any checked set. The reply 5 equals the wanted ID, so the
    // request ends there and the call still succeeds.
    Answer(Lines({"5"}));
    EXPECT_TRUE(connection.SetId(5, false));
    EXPECT_TRUE(env.LogHas("Trace: Already the ID is set."));
    // Now the monitor reports 4, so the set follows, in the form of the lock in force: "   5"
    // without a plus.
    Answer(Lines({"4"}));
    Answer(Lines({"OK"}));
    EXPECT_TRUE(connection.SetId(5, false));
    EXPECT_EQ(link->sent, (Strings{"IDST????\r\n", "IDST????\r\n", "IDST   5\r\n"}));
    EXPECT_EQ(Cached("setid"), "5");
}

TEST_F(Procedures, IdCollection) {
    // A try that met an ERR is repeated.
    Answer(Lines({"ID:001", "ERR"}));
    // The repeated try starts a new list. ID 1 from the failed try is not counted twice, and the
    // cache holds the numbers without leading zeros.
    Answer(Lines({"ID:001", "ID:002", "ID:003"}));
    EXPECT_TRUE(connection.SetAndCollectIds());
    EXPECT_EQ(link->sent, Strings(2, "IDST001+\r\n"));
    EXPECT_EQ(Cached("checkid"), "1,2,3");
    EXPECT_TRUE(env.LogHas("Trace: Set & Collect ID connecting"));

    // An empty list without ERR ends at once.
    Attach(false, 0);
    connection.BeginCall();
    // Silence is not retried here, unlike in a number query: no ERR means that no monitor
    // objected, and the empty list is reported as a time-out.
    EXPECT_FALSE(connection.CollectIds());
    EXPECT_EQ(link->sent, Strings{"IDST???+\r\n"});
    EXPECT_EQ(Cached("getid"), "ERR");
    EXPECT_EQ(connection.FailureCode(), TPX_TIMEOUT);

    // ERR every time.
    Attach(false, 0);
    connection.BeginCall();
    // ERR is what makes the collection repeat, up to the retry count. The failure code then names
    // ERR and not a time-out.
    Answer(Lines({"ERR"}), 3);
    EXPECT_FALSE(connection.CollectIds());
    EXPECT_EQ(link->sent.size(), 3u);
    EXPECT_TRUE(env.LogHas("ERROR: Retry Over!"));
    EXPECT_EQ(connection.FailureCode(), TPX_ERR_RETURNED);

    // Cancelled.
    Attach(false, 0);
    connection.BeginCall();
    link->CancelAfterSilentWaits(1);
    EXPECT_FALSE(connection.CollectIds());
    EXPECT_EQ(Result(), "Cancel");

    // Not on an NP handle.
    Attach(true, 3);
    // Both procedures refuse an NP handle before anything is sent, each with its own line in the
    // log.
    connection.BeginCall();
    EXPECT_FALSE(connection.SetAndCollectIds());
    EXPECT_FALSE(connection.CollectIds());
    EXPECT_TRUE(link->sent.empty());
    EXPECT_EQ(connection.FailureCode(), TPX_UNSUPPORTED_COMMAND);
    EXPECT_TRUE(env.LogHas("ERROR: New protocol is not support Collect ID."));
    EXPECT_TRUE(env.LogHas("ERROR: New protocol is not support Get ID."));
}

TEST_F(Procedures, Clock) {
    // The command carries year, month, day, hour and minute but no seconds: 1 May 2009, 12:00
    // becomes 0905011200. It is therefore sent just after a minute begins, and second 1 is still
    // early enough.
    platform::FakeClock clock(platform::LocalTime{2009, 5, 1, 12, 0, 1, 0, 5});
    platform::ScopedClock useClock(clock);
    for (bool lock : {true, false}) {
        Attach(false, 0);
        connection.idLockInForce = lock;
        Answer(Lines({"OK"}));
        EXPECT_TRUE(connection.SetTime());
        // The same rule as for other sets: the plus is added when no ID lock is in force.
        EXPECT_EQ(link->sent, Strings{lock ? "DATE0905011200\r\n" : "DATE0905011200+\r\n"});
    }
    EXPECT_TRUE(env.LogHas("Trace: Set Current Time..."));
    // One more second into the minute is already too late, and the time is refused rather than
    // sent with a growing error.
    clock.Advance(1000);
    Attach(false, 0);
    EXPECT_FALSE(connection.SetTime());
    EXPECT_TRUE(link->sent.empty());
    EXPECT_TRUE(env.LogHas("ERROR: [SetTime] Too late..."));
}

TEST_F(Procedures, NpProcedures) {
    Attach(true, 3);
    // The first reply answers the read-back and the second the set, so the checked set works in NP
    // form as it does in the plain one.
    Answer(Lines({"+3,OK,VOLM,3"}));
    Answer(Lines({"+3,OK,VOLM,7"}));
    EXPECT_EQ(connection.SetNumber(7, "VOLM", "volume"), 1);
    // A comma separates the fields of an NP line, so the value ends at 25 and the second number is
    // missing. Both keys are then recorded as ERR.
    Answer(Lines({"+3,OK,MPOS,25,50"}));
    EXPECT_FALSE(connection.QueryTwoNumbers("MPOS", "pipxpos", "pipypos")) << "the comma splits the NP value";
    // A backslash before the comma makes it part of the value, which is read as "25,50" and splits
    // into the two numbers.
    Answer(Lines({"+3,OK,MPOS,25\\,50"}));
    EXPECT_TRUE(connection.QueryTwoNumbers("MPOS", "pipxpos", "pipypos"));
    Answer(Lines({"+3,OK,POWR,1"}));
    EXPECT_TRUE(connection.QueryRawCommand("command:POWR????"));
    Answer(Lines({"+3,OK,HWCK,0010"}));
    EXPECT_TRUE(connection.GetString("getstring:HWCK0000", true));
    // Each NEXT line brings one line of the list. The OK line ends it, and its own value, 0001, is
    // not added to the result.
    Answer(Lines({"+3,NEXT,CPRA,I1;A=1", "+3,NEXT,CPRA,I2;B=2", "+3,OK,CPRA,0001"}));
    EXPECT_TRUE(connection.QueryMultiLine("mlcommand:CPRA0001"));
    // The number queries ask with a single question mark, while raw commands pass on the caller's
    // parameter as it stands, here all four.
    EXPECT_EQ(link->sent,
              (Strings{"+3,1,0,VOLM,?,XX\r\n", "+3,1,0,VOLM,7,XX\r\n", "+3,1,0,MPOS,?,XX\r\n", "+3,1,0,MPOS,?,XX\r\n",
                       "+3,1,0,POWR,????,XX\r\n", "+3,1,0,HWCK,0000,XX\r\n", "+3,1,0,CPRA,0001,XX\r\n"}));
    // No BeginCall comes between the calls, so the text holds them in order: 3 and 7 from the set,
    // two ERR, 25 and 50, the two single values, then the list joined by a TAB.
    EXPECT_EQ(Result(), "3,7,ERR,ERR,25,50,1,0010,I1;A=1\tI2;B=2");

    // With no ID lock, sets (and raw sets) go to ID 0; queries keep the monitor's ID.
    Attach(true, 0);
    // The handle has monitor ID 0, so its query goes out with X in the ID field while both sets
    // carry 0. The replies must be scripted with the same letter or digit.
    connection.noIdLock = true;
    connection.checkBeforeSet = false;
    Answer(Lines({"+0,OK,VOLM,7"}));
    Answer(Lines({"+0,OK,POWR,0001"}));
    Answer(Lines({"+X,OK,VOLM,7"}));
    EXPECT_EQ(connection.SetNumber(7, "VOLM", "volume"), 1);
    EXPECT_TRUE(connection.SendRawCommand("POWR0001"));
    EXPECT_EQ(connection.QueryNumber("VOLM", "volume"), 7);
    EXPECT_EQ(link->sent, (Strings{"+0,1,0,VOLM,7,XX\r\n", "+0,1,0,POWR,0001,XX\r\n", "+X,1,0,VOLM,?,XX\r\n"}));

    // A raw NP request that would pass 255 characters is refused.
    connection.BeginCall();
    // The parameter alone has 260 characters, so the request is over the limit whatever its other
    // fields take up. It is refused whole, not cut.
    EXPECT_FALSE(connection.SendRawCommand("TXDP" + std::string(260, 'a')));
    EXPECT_EQ(link->sent.size(), 3u);
    EXPECT_EQ(connection.FailureCode(), TPX_INVALID_DATA);
    EXPECT_EQ(Result(), "ERR");
}

TEST_F(Procedures, CommunicateNP) {
    Attach(true, 3);
    Answer(Lines({"+3,OK,TEMP,abcdef"}));
    // Four bytes hold three characters and the terminator. A longer value is cut to fit, "abcdef"
    // to "abc", and the call still reports success, so the caller cannot tell from it that text
    // was lost.
    char output[4] = "xyz";
    EXPECT_TRUE(connection.CommunicateNP("TEMP", "?", output, sizeof output, true));
    EXPECT_STREQ(output, "abc");
    EXPECT_TRUE(env.LogHas("Trace: [NewP]:(before=1) TEMP ?"));
    EXPECT_EQ(Result(), "") << "nothing recorded";

    // Three different failures, each of which leads to another try: an ERR status, a reply that
    // names another command, and an OK without a value.
    Answer(Lines({"+3,ERR,TEMP,0"}));
    Answer(Lines({"+3,OK,OTHR,1"}));
    Answer(Lines({"+3,OK,TEMP"}));
    EXPECT_FALSE(connection.CommunicateNP("TEMP", "1", output, sizeof output, false));
    EXPECT_EQ(link->sent.size(), 4u);
    EXPECT_TRUE(env.LogHas("ERROR: Retry Over!"));
    // The code describes the last try alone; the ERR met in the first one no longer counts.
    EXPECT_EQ(connection.FailureCode(), TPX_ERROR) << "the last reply had no value";

    Answer(Lines({"+3,UNSELECTED,TEMP,0"}));
    EXPECT_FALSE(connection.CommunicateNP("TEMP", "1", output, sizeof output, false));
    // Four requests came before, so this call sent one: UNSELECTED is final in the NP form too.
    EXPECT_EQ(link->sent.size(), 5u) << "not retried";
    EXPECT_EQ(connection.FailureCode(), TPX_UNSELECTED);

    // A parameter too long for an NP line is refused before the first try, and the count of
    // requests stays at five.
    EXPECT_FALSE(connection.CommunicateNP("TEMP", std::string(300, 'a'), output, sizeof output, false));
    EXPECT_EQ(connection.FailureCode(), TPX_INVALID_DATA);
    EXPECT_EQ(link->sent.size(), 5u);
}

TEST_F(Procedures, RemoteKey) {
    Attach(true, 0);
    // No reply is scripted and the call still succeeds: a key press counts as done once its line
    // is sent in full.
    EXPECT_TRUE(connection.SendRemoteKey("7"));
    EXPECT_TRUE(connection.SendRemoteKey("0"));
    EXPECT_EQ(link->sent, (Strings{"+X,0,R,,7,XX\r\n", "+X,0,R,,0,XX\r\n"}));
    EXPECT_EQ(Result(), "7,0");
    EXPECT_TRUE(env.LogHas("Trace: Remocon: 7"));

    connection.noIdLock = true;
    connection.BeginCall();
    // The link now reports one byte less than it was given. With no reply to wait for, a short
    // send is the one failure seen here, and it is repeated up to the retry count.
    link->sendShortBy = 1;
    EXPECT_FALSE(connection.SendRemoteKey("9"));
    // Two requests for the keys before and three for this one.
    EXPECT_EQ(link->sent.size(), 5u) << "three tries";
    EXPECT_EQ(link->sent.back(), "+0,0,R,,9,XX\r\n");
    EXPECT_EQ(Result(), "ERR");

    Attach(false, 0);
    connection.BeginCall();
    // Remote keys exist in the NP form alone. A plain handle refuses them without sending but
    // still records ERR.
    EXPECT_FALSE(connection.SendRemoteKey("7"));
    EXPECT_TRUE(link->sent.empty());
    EXPECT_EQ(Result(), "ERR");
}

} // namespace

namespace {

// Texts from the caller that would put a line of its own on the wire, or a bare line, are refused with the
// invalid-data result before anything is connected or sent.
TEST_F(Procedures, RefusedCallerTextsSendNothing) {
    struct Case {
        const char* name;
        bool np;
        std::function<bool(CDisplayConnection&)> call;
        std::string appended;
    };
    // The marker shows whether a refused call writes to the caller's buffer.
    char out[64] = "untouched";
    // A comma in an NP command name would shift the fields after it, so it is refused like an
    // empty text. CommunicateNP records nothing even when it refuses, hence its empty expected
    // result, while the other procedures add ERR.
    const Case cases[] = {
        {"empty raw query", false, [](CDisplayConnection& c) { return c.QueryRawCommand("command:"); }, "ERR"},
        {"empty list query", false, [](CDisplayConnection& c) { return c.QueryMultiLine("mlcommand:"); }, "ERR"},
        {"empty text query", false, [](CDisplayConnection& c) { return c.GetString("getstring", true); }, "ERR"},
        {"empty NP raw query", true, [](CDisplayConnection& c) { return c.QueryRawCommand("command:"); }, "ERR"},
        {"NP name with a comma", true,
         [&out](CDisplayConnection& c) { return c.CommunicateNP("PO,R", "1", out, sizeof out, false); }, ""},
        {"NP raw name with a comma", true, [](CDisplayConnection& c) { return c.SendRawCommand("command:PO,R0001"); },
         "ERR"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Attach(c.np, 3);
        connection.BeginCall();
        // Good replies in both forms are waiting, so a command sent by mistake would succeed and
        // the test would notice.
        Answer(Lines({"+3,OK,PO,1", "OK"}), 3);
        EXPECT_FALSE(c.call(connection));
        EXPECT_EQ(connection.FailureCode(), TPX_INVALID_DATA);
        EXPECT_TRUE(link->sent.empty());
        EXPECT_EQ(Result(), c.appended);
    }
    EXPECT_STREQ(out, "untouched");
    EXPECT_TRUE(env.LogHas("ERROR: Command refused: it is empty."));
}

// A CR or LF in the LAN account or password is refused at the first call: no connect, no login, nothing sent.
TEST_F(Procedures, LoginTextsWithLineBreaksAreRefused) {
    // Either text alone is enough for a refusal, and so is a single CR or LF at any place in it.
    const std::pair<std::string, std::string> logins[] = {
        {"admin\r\nRSET0001", ""},
        {"admin", "secret\nPOWR0000"},
        {"admin\r", "secret"},
    };
    for (const auto& [account, password] : logins) {
        Attach(false, 0);
        connection.account = account;
        connection.password = password;
        // The handle is not open yet, so this first call would connect and log in. The check has
        // to come before that, which the zero opens and the closed state below confirm.
        EXPECT_EQ(connection.SetByKeyword("power", "on"), TPX_INVALID_DATA);
        char output[CResultBuffer::kSize] = "untouched";
        EXPECT_EQ(connection.GetByKeyword("power", output), TPX_INVALID_DATA);
        // The refusal comes before the output is cleared or filled, so the buffer keeps what the
        // caller had in it.
        EXPECT_STREQ(output, "untouched");
        EXPECT_EQ(link->opens, 0);
        EXPECT_TRUE(link->sent.empty());
        EXPECT_FALSE(connection.opened);
    }
    EXPECT_TRUE(env.LogHas("ERROR: [Set] Account or password refused: it holds a control character."));
    // The serial library has no login: the texts are not used and not looked at.
    CDisplayConnection serial(LinkKind::Com);
    auto transport = std::make_unique<linktest::ScriptedTransport>();
    // Taken before the move, since the connection owns the transport from the next line on.
    linktest::ScriptedTransport* serialLink = transport.get();
    serial.AttachTransport(std::move(transport));
    serial.account = "admin\r\n";
    serial.noIdLock = true;
    // No reply is scripted, so opening must succeed without an exchange with a monitor, and with
    // the account left unread.
    EXPECT_EQ(serial.Open(), 1);
    EXPECT_EQ(serialLink->opens, 1);
}

// Time-outs and retry counts of 0 or less in the settings file give way to the value they override.
TEST(TimingSettings, NonPositiveTimeoutAndRetryFallBack) {
    struct Case {
        std::string ini;
        int timeout, retry;
        std::vector<std::string> logged;
    };
    // The values are laid over each other: built-in 10 and 3, then [Common], then [LAN]. A bad
    // value falls back to the layer below, so a [LAN] time-out of -1 gives 4 when [Common] says 4,
    // not 10. A bad [Common] value is logged even when [LAN] replaces it, as in the third row.
    const Case cases[] = {
        {"[Common]\r\nTimeout=0\r\nRetry=-2\r\n",
         10,
         3,
         {"ERROR: Zelvarin.ini [Common] Timeout=0 is not valid; 10 is used.",
          "ERROR: Zelvarin.ini [Common] Retry=-2 is not valid; 3 is used."}},
        {"[Common]\r\nTimeout=4\r\nRetry=2\r\n[LAN]\r\nTimeout=-1\r\nRetry=0\r\n",
         4,
         2,
         {"ERROR: Zelvarin.ini [LAN] Timeout=-1 is not valid; 4 is used.",
          "ERROR: Zelvarin.ini [LAN] Retry=0 is not valid; 2 is used."}},
        {"[Common]\r\nTimeout=-5\r\n[LAN]\r\nTimeout=6\r\nRetry=5\r\n",
         6,
         5,
         {"ERROR: Zelvarin.ini [Common] Timeout=-5 is not valid; 10 is used."}},
        {"[Common]\r\nTimeout=7\r\nRetry=4\r\n", 7, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // A new environment for each case starts an empty log, which lets the logged lines be
        // compared as a whole.
        linktest::LinkTestEnvironment env(LinkKind::Lan);
        env.WriteIni(c.ini);
        ::setenv("STELL_ZELVARIN_INI", env.IniPath().c_str(), 1);
        CDisplayConnection connection(LinkKind::Lan);
        CDisplayConnection::OpenParameters parameters;
        parameters.linkName = "127.0.0.1";
        connection.LoadTimingSettings(parameters);
        EXPECT_EQ(connection.timeoutSeconds, c.timeout);
        EXPECT_EQ(connection.retryCount, c.retry);
        // Compared before the settings are loaded again below, since a second load may log the
        // same lines once more.
        EXPECT_EQ(env.LogLines(), c.logged);
        // A negative count or time-out from the open is taken as "from the settings" too.
        parameters.timeoutSeconds = -3;
        parameters.retryCount = -1;
        connection.LoadTimingSettings(parameters);
        // The same values as from the first load: the negative numbers passed in neither win over
        // the settings nor reach the connection.
        EXPECT_EQ(connection.timeoutSeconds, c.timeout);
        EXPECT_EQ(connection.retryCount, c.retry);
        ::unsetenv("STELL_ZELVARIN_INI");
    }
}

} // namespace
