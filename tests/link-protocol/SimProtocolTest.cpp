// The exchanges and procedures against simulated monitors, over TCP on a loopback address and over a
// pseudo-terminal opened as a COM port: line forms with and without the ID lock, WAIT, draining, retries,
// time-out, the ID lock outcomes and the LAN recovery, ID collection on a chain, the NP form with its NEXT
// lines, and remote-control keys.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "link/Brevmoor/CLanTransport.h"
#include "link/Brevmoor/LanIdLockRecovery.h"
#include "link/Caskeline/CComTransport.h"
#include "link/common/CDisplayConnection.h"
#include "link/common/TpxTypes.h"
#include "tests/link/LinkTestSupport.h"
#include "tools/monitor-sim/Hub.h"

namespace {

using Strings = std::vector<std::string>;

constexpr const char* kAddress = "127.0.6.1";
constexpr const char* kComName = "COM7";

// What a test can vary when it calls Open. noDrain, timeout and cancelFlag go to both the
// connection and its transport; waitTimeout reaches the transport through the LinkSettings it is
// built from.
struct Options {
    int monitorId = 0;
    bool np = false;
    bool noDrain = false;
    bool noIdLock = false;
    bool checkBeforeSet = true;
    int retry = 1;
    int timeout = 1;
    int waitTimeout = 1;
    const int* cancelFlag = nullptr;
};

// Runs each test once over LAN and once over the serial link. connection is declared last so that
// it is destroyed first, while the hub, its endpoint and the fake clock still exist. The fake
// clock supplies the date and takes up long sleeps; reply time-outs still pass in real time.
class SimProtocol : public ::testing::TestWithParam<LinkKind> {
protected:
    linktest::LinkTestEnvironment env{GetParam()};
    platform::FakeClock clock{platform::LocalTime{2009, 5, 1, 12, 0, 0, 0, 5}};
    platform::ScopedClock useClock{clock};
    sim::Hub hub;
    sim::Endpoint* endpoint = nullptr;
    std::unique_ptr<CDisplayConnection> connection;

    bool Lan() const { return GetParam() == LinkKind::Lan; }

    void SetUp() override {
        if (Lan()) {
            sim::Login login;
            login.mode = sim::Login::Mode0;
            endpoint = &hub.addLan(kAddress, 0, login);
        } else {
            endpoint = &hub.addSerial(kComName, env.ComFolder());
        }
    }

    sim::Monitor& AddMonitor(int id = 0) { return hub.addMonitor(*endpoint, {}, id); }

    // Connects a new handle (the one before is closed first: a serial port has room for one).
    CDisplayConnection& Open(const Options& o = {}) {
        connection.reset();
        connection = std::make_unique<CDisplayConnection>(GetParam());
        CDisplayConnection& c = *connection;
        c.monitorId = o.monitorId;
        c.newProtocol = o.np;
        c.noDrain = o.noDrain;
        c.noIdLock = o.noIdLock;
        c.checkBeforeSet = o.checkBeforeSet;
        c.retryCount = o.retry;
        c.timeoutSeconds = o.timeout;
        c.cancelFlag = o.cancelFlag;
        // The WAIT time has to be in the settings before the transport is constructed from them.
        LinkSettings settings = env.Settings();
        settings.waitTimeout = o.waitTimeout;
        std::unique_ptr<CLinkTransport> transport;
        if (Lan()) {
            auto lan = std::make_unique<CLanTransport>(settings);
            EXPECT_GE(lan->Connect(kAddress, endpoint->port(), o.noDrain, o.timeout), 0);
            EXPECT_EQ(lan->Login("", ""), CLanTransport::kLoginOk);
            c.linkName = kAddress;
            c.port = endpoint->port();
            transport = std::move(lan);
        } else {
            auto com = std::make_unique<CComTransport>(settings);
            EXPECT_GE(com->OpenPort(kComName, o.noDrain, o.timeout, 0), 0);
            c.linkName = kComName;
            transport = std::move(com);
        }
        transport->cancelFlag = o.cancelFlag;
        c.AttachTransport(std::move(transport));
        // The transport was opened by hand above, so the connection has to be told that it is
        // open. BeginCall then starts an empty result; until the next BeginCall, the outputs of
        // successive calls add up, separated by commas.
        c.opened = true;
        c.BeginCall();
        return c;
    }

    // Builds a rule for one command code and direction, "set" or "query". It applies to the next
    // count matching requests and is then used up; a count of -1 keeps it in force until
    // clearFaults.
    sim::FaultRule Fault(const std::string& code, const std::string& dir, const std::string& fault, int count = 1) {
        sim::FaultRule rule;
        rule.code = code;
        rule.dir = dir;
        rule.fault = fault;
        rule.count = count;
        return rule;
    }

    Strings Received() const { return hub.received(*endpoint); }
    std::string Result() const { return connection->result.Output(); }
};

TEST_P(SimProtocol, SetsAndQueriesByIdLockState) {
    sim::Monitor& monitor = AddMonitor(1);
    monitor.set("VOLM", 3);
    CDisplayConnection& c = Open({.monitorId = 1});
    ASSERT_TRUE(c.LockIdOnce());
    EXPECT_EQ(c.SetNumber(7, "VOLM", "volume"), 1);
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), 7);
    // Changes the connection's view only: nothing is sent, and the monitor stays locked until
    // UnlockId. From here the set takes the form with a trailing +, while the volume query looks
    // the same as before.
    c.idLockInForce = false;
    // The last argument, true, skips the read before the set. The next call does read first, finds
    // 9 and returns 0 without sending a set.
    EXPECT_EQ(c.SetNumber(9, "VOLM", "volume", true), 1);
    EXPECT_EQ(c.SetNumber(9, "VOLM", "volume"), 0) << "already set";
    EXPECT_TRUE(c.UnlockId());
    EXPECT_EQ(monitor.get("VOLM"), 9);
    EXPECT_EQ(Received(),
              (Strings{"IDLK   1", "VOLM????", "VOLM   7", "VOLM????", "VOLM  9+", "VOLM????", "IDLK   0"}));
    // In order: lock 1, value 3 read before the set, set 7, query 7, forced set 9, value 9 read
    // before the skipped set, unlock 0.
    EXPECT_EQ(Result(), "1,3,7,7,9,9,0");
}

TEST_P(SimProtocol, WaitStretchesTheReplyTime) {
    AddMonitor();
    sim::FaultRule wait = Fault("VOLM", "set", "wait");
    wait.delayMs = 1200; // more than the time-out of 1 s, less than the WAIT time of 2 s
    hub.addFault(wait);
    CDisplayConnection& c = Open({.checkBeforeSet = false, .waitTimeout = 2});
    EXPECT_EQ(c.SetNumber(5, "VOLM", "volume"), 1);
    EXPECT_TRUE(env.LogHas("Trace: [Recv] WAIT"));

    hub.addFault(Fault("VOLM", "set", "waitForever"));
    Open({.checkBeforeSet = false});
    // WAIT arrives but no reply follows, so the set fails as a time-out once the WAIT time of 1 s
    // has passed.
    EXPECT_EQ(connection->SetNumber(6, "VOLM", "volume"), -1);
    EXPECT_EQ(connection->FailureCode(), TPX_TIMEOUT);
}

TEST_P(SimProtocol, DrainAndNoDrain) {
    sim::Monitor& monitor = AddMonitor();
    monitor.set("VOLM", 7);
    sim::FaultRule extra = Fault("VOLM", "query", "extraLine");
    extra.text = "OK 009";
    hub.addFault(extra);
    CDisplayConnection& c = Open();
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), 7);
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] OK 009"));

    // The first rule was used up by its count of 1, so it is added again.
    hub.addFault(extra);
    Open({.noDrain = true});
    EXPECT_EQ(connection->QueryNumber("VOLM", "volume"), 7);
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the extra line has arrived
    int next = connection->QueryNumber("VOLM", "volume");
    if (Lan()) {
        EXPECT_EQ(next, -1) << "over TCP the undrained line is read as the next reply";
        EXPECT_TRUE(env.LogHas("ERROR: Received unexpected reply(OK 009)."));
    } else {
        EXPECT_EQ(next, 7) << "the serial port purges it before the next request";
    }
    Strings log = env.LogLines();
    // The one skipped line comes from the first half: with noDrain neither link logs one, and the
    // serial purge leaves no such trace.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Trace: [Recv:Skip] OK 009"), 1);
}

TEST_P(SimProtocol, RetriesAfterErr) {
    AddMonitor().set("VOLM", 12);
    hub.addFault(Fault("VOLM", "query", "err"));
    // The count includes the first try, so 2 means one repeat: the first query meets the single
    // ERR and the second reads 12.
    CDisplayConnection& c = Open({.retry = 2});
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), 12);
    EXPECT_EQ(Received(), Strings(2, "VOLM????"));

    // With -1 both tries fail, which brings the received lines from two to four. The result still
    // gets one ERR for the whole call, not one for each try.
    hub.addFault(Fault("VOLM", "query", "err", -1));
    c.BeginCall();
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), -1);
    EXPECT_EQ(c.FailureCode(), TPX_ERR_RETURNED);
    EXPECT_EQ(Result(), "ERR");
    EXPECT_EQ(Received().size(), 4u);
    EXPECT_TRUE(env.LogHas("ERROR: Get Status: Retry Over!"));

    // LOCKED is not retried.
    hub.clearFaults();
    hub.addFault(Fault("VOLM", "set", "locked", -1));
    EXPECT_EQ(c.SetNumber(3, "VOLM", "volume", true), -1);
    EXPECT_EQ(c.FailureCode(), TPX_LOCKED);
    EXPECT_EQ(Received().size(), 5u);
}

TEST_P(SimProtocol, NoReplyTimesOut) {
    AddMonitor();
    hub.addFault(Fault("POWR", "query", "silence", -1));
    CDisplayConnection& c = Open();
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(c.QueryNumber("POWR", "power"), -1);
    // The time-out is 1 s; 900 ms leaves room for timer rounding. There is no upper bound, so a
    // slow machine does not fail the test.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    EXPECT_EQ(c.FailureCode(), TPX_TIMEOUT);
    EXPECT_TRUE(env.LogHas("ERROR: Timeout..."));
    EXPECT_EQ(Result(), "ERR");
}

TEST_P(SimProtocol, IdLockOutcomes) {
    AddMonitor(1);
    struct Case {
        const char* fault;
        const char* text;
        bool cancel;
        int outcome;
    };
    // Each way the lock can fail has its own outcome code, and 1 stands for success. The row
    // without a reply also has the cancel flag set and gives -5; the same silence without a cancel
    // gives -1, as SilentIdLock shows.
    const Case cases[] = {
        {"err", "", false, -3},        {"locked", "", false, -2},     {"unselected", "", false, -6},
        {"value", "HELLO", false, -4}, {"noIdlkReply", "", true, -5}, {"", "", false, 1},
    };
    for (const Case& c : cases) {
        // The rules have a count of -1 and would otherwise still apply in the next row.
        hub.clearFaults();
        if (*c.fault != '\0') {
            sim::FaultRule rule = Fault("IDLK", "set", c.fault, -1);
            rule.text = c.text;
            hub.addFault(rule);
        }
        int cancel = c.cancel ? 1 : 0;
        CDisplayConnection& opening = Open({.monitorId = 1, .retry = 3, .cancelFlag = &cancel});
        bool locked = opening.LockIdOnce();
        EXPECT_EQ(locked ? 1 : opening.IdLockFailureOutcome(), c.outcome) << c.fault;
    }
}

// The monitor's lock held by another link: LOCKED, not retried.
TEST_P(SimProtocol, IdLockHeldByAnotherLink) {
    sim::Monitor& monitor = AddMonitor(1);
    sim::Login login;
    login.mode = sim::Login::Mode0;
    sim::Endpoint& other = hub.addLan("127.0.6.2", 0, login);
    // The monitor now answers on two endpoints but has a single lock, so a lock taken through one
    // is seen through the other.
    hub.attach(monitor, other);
    // The owner's link, by another way in, locks monitor 1 first.
    auto ownerLink = std::make_unique<CLanTransport>(env.Settings());
    ASSERT_GE(ownerLink->Connect("127.0.6.2", other.port(), false, 1), 0);
    ASSERT_EQ(ownerLink->Login("", ""), CLanTransport::kLoginOk);
    CDisplayConnection owner(LinkKind::Lan);
    owner.monitorId = 1;
    owner.AttachTransport(std::move(ownerLink));
    ASSERT_TRUE(owner.LockIdOnce());
    ASSERT_TRUE(monitor.idLocked());

    CDisplayConnection& c = Open({.monitorId = 1, .retry = 3});
    EXPECT_FALSE(c.LockIdOnce());
    EXPECT_EQ(c.IdLockFailureOutcome(), -2);
    // Received covers this test's own endpoint, so the owner's IDLK is not in the list. One line
    // despite three allowed tries shows that LOCKED ends the attempt.
    EXPECT_EQ(Received(), Strings{"IDLK   1"});
    EXPECT_EQ(c.FailureCode(), TPX_LOCKED);
}

// No reply at all to the ID lock: the serial link gives up at once; the LAN link waits 100 s, logs in
// again, reads the power state and closes.
TEST_P(SimProtocol, SilentIdLock) {
    AddMonitor(1);
    hub.addFault(Fault("IDLK", "set", "noIdlkReply", -1));
    CDisplayConnection& c = Open({.monitorId = 1, .retry = 2});
    EXPECT_FALSE(c.LockIdOnce());
    EXPECT_EQ(c.IdLockFailureOutcome(), -1);
    if (!Lan()) {
        EXPECT_EQ(Received(), Strings(2, "IDLK   1")) << "the serial library tries the configured count";
        return;
    }
    EXPECT_EQ(Received(), Strings{"IDLK   1"}) << "the LAN library tries once";
    // The cast holds because the serial case has returned above.
    auto& lan = static_cast<CLanTransport&>(*c.Transport());
    // The flag is attached but not raised, so the recovery runs to its end. It must detach the
    // flag on the way, which the null check below confirms.
    int cancel = 0;
    lan.cancelFlag = &cancel;
    EXPECT_FALSE(RecoverFromSilentIdLock(c, lan));
    // The 100 s pass on the fake clock, so the test does not really wait for them.
    EXPECT_EQ(clock.SleptMilliseconds(), 100000u);
    EXPECT_FALSE(c.opened);
    EXPECT_FALSE(lan.IsConnected());
    EXPECT_EQ(lan.cancelFlag, nullptr);
    EXPECT_EQ(Received(), (Strings{"IDLK   1", "POWR???+"}));
    EXPECT_EQ(Result(), "ERR,1") << "the lock failed; the power state was read, not cancelled";
    for (const char* line :
         {"ERROR: IDLK is timeout though the port is opened....", "Trace: [IDLK] LAN Closed",
          "Trace: [IDLK] Try to re-connect 127.0.6.1 ...", "Trace: [IDLK] Re-opened 127.0.6.1", "Trace: LAN Closed"})
        EXPECT_TRUE(env.LogHas(line)) << line;
    EXPECT_FALSE(env.LogHas("ERROR: [IDLK] Failed to re-authentificate"));

    // When the monitor cannot be reached again.
    Open({.monitorId = 1});
    EXPECT_FALSE(connection->LockIdOnce());
    // Taken down after the lock attempt, because Open needs the endpoint to connect. The IDLK rule
    // has a count of -1 and is still in force, so this lock attempt was silent too.
    endpoint->takeDown(std::chrono::seconds(5));
    EXPECT_FALSE(RecoverFromSilentIdLock(*connection, static_cast<CLanTransport&>(*connection->Transport())));
    EXPECT_TRUE(env.LogHas("ERROR: [IDLK] Failed to re-open 127.0.6.1 ..."));
    EXPECT_FALSE(connection->opened);
}

TEST_P(SimProtocol, IdCollectionOnAChainOfThree) {
    // A braced list is evaluated from left to right, so chain[0] is the first monitor added and
    // receives ID 1.
    std::vector<sim::Monitor*> chain{&AddMonitor(), &AddMonitor(), &AddMonitor()};
    CDisplayConnection& c = Open();
    EXPECT_TRUE(c.SetAndCollectIds());
    EXPECT_EQ(Result(), "1,2,3");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chain[i]->id(), i + 1);

    for (sim::Monitor* monitor : chain) {
        sim::MonitorSwitches switches = monitor->switches();
        switches.idReplyVariant = true; // "001" lines
        monitor->setSwitches(switches);
    }
    c.BeginCall();
    EXPECT_TRUE(c.CollectIds());
    EXPECT_EQ(Result(), "1,2,3");

    // Locked to the second monitor, only it answers the plain forms.
    chain[1]->set("VOLM", 22);
    c.BeginCall();
    ASSERT_TRUE(c.LockTargetId(2));
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), 22);
    EXPECT_EQ(Received(), (Strings{"IDST001+", "IDST???+", "IDLK   2", "VOLM????"}));
}

TEST_P(SimProtocol, NpSetsAndQueries) {
    std::vector<sim::Monitor*> chain{&AddMonitor(1), &AddMonitor(2), &AddMonitor(3)};
    CDisplayConnection& c = Open({.monitorId = 3, .np = true});
    ASSERT_TRUE(c.LockIdOnce()) << "nothing to send";
    EXPECT_EQ(c.SetNumber(20, "VOLM", "volume"), 1);
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), 20);
    chain[2]->set("MHPS", 25);
    chain[2]->set("MVPS", 50);
    int x = 0, y = 0;
    // One request returns both numbers, which the simulator keeps under MHPS and MVPS. The next
    // line checks them together: 25 * 1000 + 50 = 25050.
    EXPECT_TRUE(c.QueryTwoNumbers("MPOS", "pipxpos", "pipypos", &x, &y));
    EXPECT_EQ(x * 1000 + y, 25050);
    std::string model;
    EXPECT_TRUE(c.QueryText("INF1", "model", model));
    EXPECT_EQ(model, "QVR-3917");
    char out[64];
    EXPECT_TRUE(c.CommunicateNP("VOLM", "?", out, sizeof out, false));
    EXPECT_STREQ(out, "20");
    EXPECT_EQ(chain[2]->get("VOLM"), 20);
    EXPECT_NE(chain[0]->get("VOLM"), 20);
    // LockIdOnce adds no line in the NP form, where the target ID goes out with each request. The
    // first query is the read before the set.
    EXPECT_EQ(Received(), (Strings{"+3,1,0,VOLM,?,XX", "+3,1,0,VOLM,20,XX", "+3,1,0,VOLM,?,XX", "+3,1,0,MPOS,?,XX",
                                   "+3,1,0,INF1,?,XX", "+3,1,0,VOLM,?,XX"}));
    EXPECT_FALSE(c.CollectIds());
    EXPECT_EQ(c.FailureCode(), TPX_UNSUPPORTED_COMMAND);

    // With no ID lock a set goes to the whole chain.
    hub.clearLog();
    // noIdLock gives the prefix +0. ID 0 without it gives +X, as in RemoteKeys.
    Open({.np = true, .noIdLock = true, .checkBeforeSet = false});
    EXPECT_EQ(connection->SetNumber(5, "VOLM", "volume"), 1);
    EXPECT_EQ(Received(), Strings{"+0,1,0,VOLM,5,XX"});
    for (sim::Monitor* monitor : chain)
        EXPECT_EQ(monitor->get("VOLM"), 5);
}

TEST_P(SimProtocol, NpStatusesAndWait) {
    AddMonitor(1).set("VOLM", 4);
    CDisplayConnection& c = Open({.monitorId = 1, .np = true, .retry = 2, .waitTimeout = 2});
    hub.addFault(Fault("VOLM", "query", "npWrongName"));
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), 4) << "retried after a reply for another name";
    // Each rule spoils one of the two tries: a NEXT line in reply to a single-value query, then a
    // reply without a value. With no try left the query fails.
    hub.addFault(Fault("VOLM", "query", "npNextSingle"));
    hub.addFault(Fault("VOLM", "query", "npNoValue"));
    EXPECT_EQ(c.QueryNumber("VOLM", "volume"), -1);
    EXPECT_EQ(c.FailureCode(), TPX_ERROR);
    hub.addFault(Fault("VOLM", "set", "unselected"));
    EXPECT_EQ(c.SetNumber(3, "VOLM", "volume", true), -1);
    EXPECT_EQ(c.FailureCode(), TPX_UNSELECTED);
    // Two requests for the wrong name and its repeat, two for the failed query and one for the set
    // make five.
    EXPECT_EQ(Received().size(), 5u) << "UNSELECTED is not retried";
    EXPECT_TRUE(env.LogHas("ERROR: Received error message - +1,UNSELECTED,VOLM,3"));

    sim::FaultRule wait = Fault("POWR", "set", "wait");
    wait.delayMs = 1200;
    hub.addFault(wait);
    EXPECT_EQ(c.SetNumber(1, "POWR", "power", true), 1);
    EXPECT_TRUE(env.LogHas("Trace: [Recv] +1,WAIT"));
}

// A multi-line reply in NEXT lines gives the same text as the line form's list.
TEST_P(SimProtocol, NextLinesGiveTheLineFormsList) {
    AddMonitor(1);
    Open();
    ASSERT_TRUE(connection->QueryMultiLine("mlcommand:CPRA0001"));
    // Saved before the next Open, which replaces the connection that Result reads from.
    std::string lineForm = Result();
    Open({.monitorId = 1, .np = true});
    ASSERT_TRUE(connection->QueryMultiLine("mlcommand:CPRA0001"));
    EXPECT_EQ(Result(), lineForm);
    // Without a tab both forms might hold one plain value, and their equality would say nothing
    // about joining NEXT lines.
    EXPECT_NE(lineForm.find('\t'), std::string::npos) << lineForm;
    Strings received = Received();
    // Both halves use the same endpoint, so the line form's request comes earlier in the list. The
    // NP form splits CPRA0001 into the name CPRA and the value 0001.
    EXPECT_EQ(received.back(), "+1,1,0,CPRA,0001,XX");
}

TEST_P(SimProtocol, RemoteKeys) {
    sim::Monitor& monitor = AddMonitor(1);
    Open();
    // Remote keys need the NP form. In the line form the call fails without sending, as the list
    // of received lines at the end shows.
    EXPECT_FALSE(connection->SendRemoteKey("7"));
    EXPECT_EQ(Result(), "ERR");
    CDisplayConnection& c = Open({.np = true});
    EXPECT_TRUE(c.SendRemoteKey("7"));
    EXPECT_TRUE(c.SendRemoteKey("0"));
    EXPECT_EQ(Result(), "7,0");
    // A key gets no reply, so SendRemoteKey can return before the simulator has read it. Once the
    // second key has arrived, the first has too, and the list of keys is complete.
    ASSERT_TRUE(hub.waitForLine("+X,0,R,,0,XX", std::chrono::seconds(2)));
    std::vector<sim::RemoteKey> keys = monitor.remoteKeys();
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].code, 7);
    EXPECT_EQ(keys[1].code, 0);
    EXPECT_EQ(Received(), (Strings{"+X,0,R,,7,XX", "+X,0,R,,0,XX"}));
}

// A reply line of 300 characters: the first 255 are the value, the other 45 the next line (drained).
TEST_P(SimProtocol, LongReplyLineLosesNoByte) {
    AddMonitor();
    sim::FaultRule longLine = Fault("INF1", "query", "longLine");
    longLine.length = 300;
    hub.addFault(longLine);
    CDisplayConnection& c = Open();
    std::string model;
    ASSERT_TRUE(c.QueryText("INF1", "model", model));
    // The text itself has 8 characters, and 247 X bring it to 255; the remaining 45 of the 300 are
    // the skipped line.
    EXPECT_EQ(model, "QVR-3917" + std::string(247, 'X'));
    EXPECT_TRUE(env.LogHas("Trace: [Recv:Skip] " + std::string(45, 'X')));
}

TEST_P(SimProtocol, RawCommandsAndClock) {
    sim::Monitor& monitor = AddMonitor();
    CDisplayConnection& c = Open();
    // The embedded CR LF would turn one call into two commands. The text is refused as a whole:
    // not even VOLM0005 is sent by this call.
    EXPECT_FALSE(c.SendRawCommand("command:VOLM0005\r\nRSET0001"));
    EXPECT_EQ(c.FailureCode(), TPX_INVALID_DATA);
    EXPECT_TRUE(c.SendRawCommand("command:VOLM0005"));
    EXPECT_TRUE(c.QueryRawCommand("command:VOLM????"));
    EXPECT_TRUE(c.GetString("getstring:HWCK0000", true));
    // Takes the date from the fake clock: 2009-05-01 12:00 becomes 0905011200, two digits each for
    // year, month, day, hour and minute. The + belongs to the line and is not part of the stored
    // text.
    EXPECT_TRUE(c.SetTime());
    EXPECT_EQ(Result(), "ERR,VOLM0005,5,0000,DATE0905011200+");
    EXPECT_EQ(monitor.text("DATE"), "0905011200");
    EXPECT_EQ(Received(), (Strings{"VOLM0005", "VOLM????", "HWCK0000", "DATE0905011200+"}));
}

// The last argument names the two runs. GoogleTest needs these names to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Links, SimProtocol, ::testing::Values(LinkKind::Lan, LinkKind::Com),
                         [](const ::testing::TestParamInfo<LinkKind>& info) {
                             return info.param == LinkKind::Lan ? "Lan" : "Serial";
                         });

} // namespace
