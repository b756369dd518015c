// Batches end to end: RunCommandBatch and RunCommandStrings under the real progress window, through the real
// dispatcher and link libraries, against simulated monitors on their own loopback addresses and a daisy chain on
// a pseudo-terminal opened as COM14. The error boxes are answered through their own buttons and keys.

#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/dispatch/WorkerNotify.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "link/common/TpxTypes.h"
#include "platform/clock.h"
#include "platform/named_lock.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tests/support/HeldLockGuard.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/control_id.h"
#include "ui/testing/ScriptedPrompts.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <optional>
#include <thread>

namespace {

using dispatchtest::Choice;
using dispatchtest::ErrorBoxScript;
using dispatchtest::Record;
using Strings = std::vector<std::string>;

// The simulated port and the serial entries of the batch are both built from this number, but the
// expected error texts spell out COM14, so a new value here has to be carried into them by hand.
constexpr int kComPort = 14;
constexpr int kTitleId = 57344;
// Nothing listens here: a command meets a refused connection.
constexpr const char* kUnreachable = "127.0.14.250";
constexpr int kUnreachablePort = 9;

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Each test gets its own hub, monitor list and scripts, while theAppSettings is a global that the
// fixture must put back. Monitors are added in batch order: the order of the Add calls gives the
// index in monitors and the [001], [002] numbers in the error boxes.
class CommandBatchSim : public ::testing::Test {
protected:
    // This writes the default settings file. A test that needs another wait time calls WriteIni
    // again in its body, which runs after this and before the batch.
    void SetUp() override {
        env.WriteIni();
        theAppSettings = ST_APP_SETTINGS{};
    }
    // Without this reset, a Debug or CommunicateNP value set by one test would still hold for
    // whatever runs next in the same process.
    void TearDown() override { theAppSettings = ST_APP_SETTINGS{}; }

    // The monitors answer the first login dialogue with an empty account, as the link settings expect.
    sim::Endpoint& Lan(const std::string& address) {
        // The port is given as 0, so the number to register in the batch has to be read from the
        // endpoint's port() once it exists.
        return hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
    }
    // The serial endpoint is made at the first call and then reused, so that all chain monitors
    // share one port and one log of received lines. A test without serial monitors opens no
    // terminal.
    sim::Endpoint& Chain() {
        if (!chain)
            chain = &hub.addSerial("COM" + std::to_string(kComPort), env.ComFolder());
        return *chain;
    }
    // A LAN monitor on an endpoint of its own at address, registered in the batch.
    sim::Monitor& AddLanMonitor(const std::string& address, const char* model = "QVR-3917",
                                const sim::Profile& profile = {}) {
        // The endpoint comes first because the batch entry needs its port. Every call makes a
        // separate endpoint, so the lines received from one monitor do not mix with those of
        // another.
        sim::Endpoint& endpoint = Lan(address);
        monitors.AddLan(address, endpoint.port(), model);
        return hub.addMonitor(endpoint, profile);
    }
    // The same ID goes to the batch entry and to the simulated monitor; with two different IDs the
    // batch would address a monitor that is not on the chain. A monitor added through the hub
    // alone is on the line but unknown to the batch.
    sim::Monitor& AddChainMonitor(int id, const char* model = "QVR-3917") {
        monitors.AddCom(kComPort, id, model);
        return hub.addMonitor(Chain(), {}, id);
    }
    // Only the batch learns of this monitor: no endpoint is made for it in the hub.
    void AddUnreachableMonitor() { monitors.AddLan(kUnreachable, kUnreachablePort); }
    // Whether the progress window is up and the endpoint got a line naming command.
    bool GotUnderProgressWindow(sim::Endpoint& endpoint, const char* command) {
        const Strings lines = hub.received(endpoint);
        return dispatchtest::VisibleProgressWindow() &&
               std::any_of(lines.begin(), lines.end(), [command](auto& line) { return Has(line, command); });
    }
    // This looks the window up anew and does not test the result, so it is to be called only once
    // GotUnderProgressWindow has been true.
    static void ClickCancel() {
        CCommunicateDlg* window = dispatchtest::VisibleProgressWindow();
        QTest::mouseClick(ui::FindControl<QPushButton>(window, CCommunicateDlg::kCancelId), Qt::LeftButton);
    }

    bool Run(std::vector<ST_MONITOR_COMMAND>& records, int timeoutByte = 0, const bool* allowCancel = nullptr,
             bool useNewProtocolOpen = false) {
        return RunCommandBatch(static_cast<int>(records.size()), records.data(), monitors.Array(), kTitleId,
                               timeoutByte, allowCancel, useNewProtocolOpen);
    }

    // With the default count of -1 a rule stays in force until clearFaults: in the test of the
    // done list one such rule refuses MUTE in three batches in a row. A count of 1 strikes once,
    // so that a retry or a later batch gets a normal answer.
    static sim::FaultRule Fault(const std::string& code, const std::string& dir, const std::string& fault,
                                int count = -1) {
        sim::FaultRule rule;
        rule.code = code;
        rule.dir = dir;
        rule.fault = fault;
        rule.count = count;
        return rule;
    }

    zlvtest::Environment& env = zlvtest::Environment::Get();
    // The clock is fixed so that the text of a clock record can be foretold: 5 March 2009, 14:07
    // becomes DATE0903051407, the seconds being dropped. It is declared before useClock, which is
    // built from it.
    platform::FakeClock clock{platform::LocalTime{2009, 3, 5, 14, 7, 30, 0, 4}};
    platform::ScopedClock useClock{clock};
    ui::ScriptedPrompts prompts; // no message box is expected: any would fail the test
    // These names end up in the error texts: VOLM gives "Fail to set Volume." and POWR gives "Fail
    // to set Power.".
    dispatchtest::CommandNameFixture commandNames{"POWR,Power\r\nVOLM,Volume\r\nMUTE\r\n"};
    sim::Hub hub;
    ErrorBoxScript boxes; // an unscripted box fails the test and is aborted
    // This is a borrowed pointer into the hub, null until Chain() is first called.
    sim::Endpoint* chain = nullptr;
    dispatchtest::MonitorList monitors;
};

// The chain's monitors have IDs: with CommunicateNP 0 their links are opened in the NP form, otherwise in the
// old form with the ID lock, released at the close.
struct ChainForm {
    int communicateNP;
    // The log belongs to the port and not to one monitor, so the expected lines cover both batch
    // monitors of the chain, one after the other.
    Strings chainLines;
};

class ChainForms : public CommandBatchSim, public ::testing::WithParamInterface<ChainForm> {};

TEST_P(ChainForms, LanMonitorsAndSerialChainGetEveryRecordInOrder) {
    // The setting has to be in place before Run, because the form of a link is chosen when the
    // batch opens it.
    theAppSettings.CommunicateNP = GetParam().communicateNP;
    sim::Monitor& lan1 = AddLanMonitor("127.0.14.1");
    sim::Monitor& lan2 = AddLanMonitor("127.0.14.2");
    sim::Monitor& id1 = AddChainMonitor(1);
    sim::Monitor& id2 = AddChainMonitor(2);
    sim::Monitor& id3 = hub.addMonitor(Chain(), {}, 3); // on the chain, not in the batch
    lan2.set("VOLM", 3);
    // All four monitors write their answer to this one variable. Each holds 10 by the time it is
    // asked, so the check does not depend on whose answer came last.
    int volume = -1;
    // Five bytes hold four characters and the terminator, so the answer QVR-3917 must arrive as
    // QVR-. The filler shows whether anything was written.
    char model[5] = "xxxx";
    std::vector<ST_MONITOR_COMMAND> records = {
        Record(CMD_SET, "VOLM0010"),
        Record(CMD_GET_NUMBER, "VOLM????", &volume),
        Record(CMD_GET_STRING, "INF1????", model, sizeof model),
    };
    EXPECT_TRUE(Run(records));
    for (sim::Monitor* m : {&lan1, &lan2, &id1, &id2})
        EXPECT_EQ(m->get("VOLM"), 10);
    // The third monitor hears the same line as the other two. Its unchanged volume shows that the
    // settings reached only the addressed IDs.
    EXPECT_NE(id3.get("VOLM"), 10);
    EXPECT_EQ(volume, 10);
    EXPECT_STREQ(model, "QVR-") << "cut to the buffer";
    EXPECT_EQ(hub.received(lan1), (Strings{"VOLM0010", "VOLM????", "INF1????"}));
    EXPECT_EQ(hub.received(lan2), (Strings{"VOLM0010", "VOLM????", "INF1????"}));
    EXPECT_EQ(hub.received(Chain()), GetParam().chainLines);
    EXPECT_TRUE(boxes.Seen().empty());
}

// Three records for two monitors make six lines in the NP form, each carrying its ID. In the old
// form the commands carry no ID, so each monitor's three lines stand between a lock and an unlock,
// which makes ten.
INSTANTIATE_TEST_SUITE_P(CommunicateNP, ChainForms,
                         ::testing::Values(ChainForm{0,
                                                     {"+1,1,0,VOLM,0010,XX", "+1,1,0,VOLM,????,XX",
                                                      "+1,1,0,INF1,????,XX", "+2,1,0,VOLM,0010,XX",
                                                      "+2,1,0,VOLM,????,XX", "+2,1,0,INF1,????,XX"}},
                                           ChainForm{1,
                                                     {"IDLK   1", "VOLM0010", "VOLM????", "INF1????", "IDLK   0",
                                                      "IDLK   2", "VOLM0010", "VOLM????", "INF1????", "IDLK   0"}}),
                         [](const auto& info) { return info.param.communicateNP ? "OldFormWithIdLock" : "NpForm"; });

TEST_F(CommandBatchSim, UnsupportedRecordsAreLeftOutForEachModel) {
    sim::Monitor& family3 = AddLanMonitor("127.0.14.1", "QVR-3101");
    sim::Monitor& family5 = AddLanMonitor("127.0.14.2", "QVR-5501");
    std::vector<ST_MONITOR_COMMAND> records = {
        Record(CMD_SET, "SCAN0001"), // not on family 3 model 1
        Record(CMD_SET, "VOLM0005"), Record(CMD_SKIP, "MUTE0001"), Record(4, "MUTE0001"), Record(6, "MUTE0001"),
        Record(13, "MUTE0001"),      Record(CMD_SET, "RSET0000"), // family 5 and later send their own reset
    };
    EXPECT_TRUE(Run(records)) << "left out counts as done";
    // Of the seven records four send nothing to either monitor: the CMD_SKIP one and the types 4,
    // 6 and 13. That leaves SCAN, VOLM and RSET for family 5, and just the last two for family 3.
    EXPECT_EQ(hub.received(family3), (Strings{"VOLM0005", "RSET0000"}));
    EXPECT_EQ(hub.received(family5), (Strings{"SCAN0001", "VOLM0005", "RSET0001"}));
    EXPECT_STREQ(records[6].command, "RSET0000") << "the caller's record keeps its text";
}

// The reset rewrite is made for one monitor at a time: a monitor after one whose model rewrote the reset still
// gets the text that the caller wrote.
TEST_F(CommandBatchSim, ResetRewriteIsMadePerMonitorOverAMixedFamilyBatch) {
    struct Case {
        const char* address;
        const char* model;
        int optionFlags;
        const char* expected;
    };
    // The order of the rows is part of the test. RSET0101 is followed by a monitor that expects
    // RSET0000, and RSET0001 by two more that do, so a rewrite left behind in the shared record
    // would show at the next monitor.
    const Case cases[] = {
        {"127.0.14.1", "QVR-7710", 1, "RSET0101"}, // family 7 model 10 with a board
        {"127.0.14.2", "QVR-4401", 0, "RSET0000"}, // family 4 keeps the caller's text
        {"127.0.14.3", "QVR-5501", 0, "RSET0001"}, // family 5
        {"127.0.14.4", "QVR-7710", 0, "RSET0000"}, // family 7 without a board
        {"127.0.14.5", "QVR-3101", 0, "RSET0000"}, // family 3
    };
    std::vector<sim::Monitor*> sims;
    for (const Case& c : cases) {
        sims.push_back(&AddLanMonitor(c.address, c.model));
        // The batch list grows in step with sims, so the last index of sims is also that of the
        // entry just added.
        monitors[sims.size() - 1].optionFlags = c.optionFlags;
    }
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "RSET0000")};
    EXPECT_TRUE(Run(records));
    for (size_t i = 0; i < sims.size(); ++i)
        EXPECT_EQ(hub.received(*sims[i]), Strings{cases[i].expected}) << cases[i].model << " at " << cases[i].address;
    EXPECT_STREQ(records[0].command, "RSET0000");
}

TEST_F(CommandBatchSim, ClockPerMonitorTwoNumbersMultiLineAndCallbackRecords) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    sim::Monitor& second = AddLanMonitor("127.0.14.2");
    // The rule answers queries only, so the volumes set by the per-monitor record still take
    // effect. It is given to the hub and not to one monitor, so both answer 12,34.
    sim::FaultRule pair = Fault("VOLM", "query", "value");
    pair.text = "12,34";
    hub.addFault(pair);

    // The callback captures nothing and finds this struct through the value pointer of its record,
    // so seen has to outlive the batch.
    struct CallbackSeen {
        std::vector<std::string> models;
        std::vector<int> optionFlags;
    } seen;
    // Only the second monitor gets a flag, so the expected {0, 1} shows that the callback is
    // handed the flags of the monitor being served.
    monitors[1].optionFlags = 1;
    CommandCallback callback = [](std::string* text, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                                  void* value) {
        auto* s = static_cast<CallbackSeen*>(value);
        s->models.push_back(*text + "/" + modelName);
        s->optionFlags.push_back(optionFlags);
        // The callback sends a record of its own over the link that the batch has already opened,
        // and its result is that of the dispatch. The text MINE is only passed to the callback and
        // does not go out on the line.
        ST_MONITOR_COMMAND own = Record(CMD_SET, "MUTE0001");
        return DispatchMonitorCommand(handle, &own, 0);
    };
    // There is one value for each monitor, in batch order: the first gets volumes[0] and the text
    // VOLM0003, the second volumes[1] and VOLM0007. A monitor added to the batch needs a value
    // added here.
    int volumes[] = {3, 7};
    int numberPair[2] = {0, 0};
    char backup[kZlvReplySize] = "";
    std::vector<ST_MONITOR_COMMAND> records = {
        Record(CMD_SET_CLOCK, ""),
        Record(CMD_SET_PER_MONITOR, "VOLM%04d", volumes),
        Record(CMD_GET_NUMBER2, "VOLM????", numberPair),
        Record(CMD_GET_MULTILINE, "CPRA0001", backup, sizeof backup),
        Record(CMD_CALLBACK, "MINE", &seen, 0, 0, callback),
    };
    EXPECT_TRUE(Run(records));
    EXPECT_STREQ(records[0].command, "DATE0903051407") << "the clock record is written back";
    EXPECT_EQ(hub.received(first), (Strings{"DATE0903051407", "VOLM0003", "VOLM????", "CPRA0001", "MUTE0001"}));
    EXPECT_EQ(hub.received(second), (Strings{"DATE0903051407", "VOLM0007", "VOLM????", "CPRA0001", "MUTE0001"}));
    EXPECT_EQ(first.get("VOLM"), 3);
    EXPECT_EQ(second.get("VOLM"), 7);
    EXPECT_EQ(numberPair[0], 12);
    EXPECT_EQ(numberPair[1], 34);
    EXPECT_NE(std::strchr(backup, '\t'), nullptr) << backup;
    EXPECT_EQ(seen.models, (Strings{"MINE/QVR-3917", "MINE/QVR-3917"}));
    EXPECT_EQ(seen.optionFlags, (std::vector<int>{0, 1}));
}

TEST_F(CommandBatchSim, NpRecordsAndRemoteKeyOnNpLinks) {
    sim::Monitor& monitor = AddLanMonitor("127.0.14.1");
    monitor.set("VOLM", 12);
    // The buffer has exactly the room for "12" and its terminator.
    char reply[3] = "xx";
    std::vector<ST_MONITOR_COMMAND> records = {
        Record(CMD_NEW_PROTOCOL, "VOLM,?", reply, sizeof reply),
        Record(CMD_REMOTE_KEY, "", nullptr, 0, 5),
        Record(CMD_SET, "MUTE0001"),
    };
    // The last argument asks for the NP form although CommunicateNP is untouched. The ordinary
    // setting follows the link: MUTE0001 goes out as MUTE,0001 with X in the place of an ID.
    EXPECT_TRUE(Run(records, 0, nullptr, true));
    EXPECT_STREQ(reply, "12");
    const Strings lines = hub.received(monitor);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "+X,1,0,VOLM,?,XX");
    EXPECT_TRUE(Has(lines[1], ",R,") && Has(lines[1], ",5,")) << lines[1];
    EXPECT_EQ(lines[2], "+X,1,0,MUTE,0001,XX");
}

TEST_F(CommandBatchSim, NpRecordWithoutNameSendsTheWholeTextAsValue) {
    sim::Monitor& monitor = AddLanMonitor("127.0.14.1");
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_NEW_PROTOCOL, "1")};
    // The command is refused, and answering the box lets the batch come to its end. The test is
    // about the first line sent, so the result of Run is not looked at.
    boxes.Answer(Choice::SkipCommand);
    Run(records, 0, nullptr, true);
    const Strings lines = hub.received(monitor);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "+X,1,0,,1,XX");
}

TEST_F(CommandBatchSim, RetrySucceedsOnceTheFaultIsCleared) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    sim::Monitor& second = AddLanMonitor("127.0.14.2");
    first.addFault(Fault("VOLM", "set", "err"));
    // The function given with the answer clears the fault before the retry reaches the monitor.
    // The rule has no limit on its count, so without this the second try would be refused too.
    boxes.Answer(Choice::Retry, [&] { hub.clearFaults(); });
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0010"), Record(CMD_SET, "MUTE0001")};
    EXPECT_TRUE(Run(records)) << "a retry that succeeds is no failure";
    // Only the failed record is sent again, hence VOLM0010 twice, and the batch then goes on with
    // the next one.
    EXPECT_EQ(hub.received(first), (Strings{"VOLM0010", "VOLM0010", "MUTE0001"}));
    EXPECT_EQ(hub.received(second), (Strings{"VOLM0010", "MUTE0001"}));
    EXPECT_EQ(first.get("VOLM"), 10);

    ASSERT_EQ(boxes.Seen().size(), 1u);
    const dispatchtest::SeenBox& box = boxes.Seen()[0];
    EXPECT_EQ(box.caption, "Communication Error");
    // The commands are sent from a worker thread, while the box has to be shown on the GUI thread
    // and belong to the progress window.
    EXPECT_TRUE(box.ownedByProgressWindow);
    EXPECT_TRUE(box.onGuiThread);
    EXPECT_TRUE(box.skipMonitorEnabled) << "two monitors";
    EXPECT_FALSE(box.skipCommandVisible);
    // A search with rfind from position 0 can match only at the very start, so a result of 0 means
    // that the message begins with this text. The hints that follow are checked separately.
    EXPECT_EQ(box.message.rfind("Fail to set Volume.\n\nMonitor Name : [001] 127.0.14.1\nCommand : VOLM0010\n"
                                "\nThe monitor returns error.",
                                0),
              0u)
        << box.message;
    EXPECT_TRUE(Has(box.message, "Please check below :")) << box.message;
}

TEST_F(CommandBatchSim, SkipCommandGoesOnWithTheNextRecordOnANewLink) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    sim::Monitor& second = AddLanMonitor("127.0.14.2");
    // The fault is put on the first monitor alone, so the second must get through all three
    // records without a box.
    first.addFault(Fault("VOLM", "query", "locked"));
    int volume = -1;
    std::vector<ST_MONITOR_COMMAND> records = {
        Record(CMD_SET, "MUTE0001"),
        Record(CMD_GET_NUMBER, "VOLM????", &volume),
        Record(CMD_SET, "MUTE0000"),
    };
    boxes.Answer(Choice::SkipCommand);
    // One record left out is enough for the batch to return false, although everything after it
    // was sent.
    EXPECT_FALSE(Run(records));
    EXPECT_EQ(hub.received(first), (Strings{"MUTE0001", "VOLM????", "MUTE0000"}));
    EXPECT_EQ(hub.received(second), (Strings{"MUTE0001", "VOLM????", "MUTE0000"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    // The verb follows the kind of record: a query fails with "get", a setting with "set".
    EXPECT_EQ(boxes.Seen()[0].message.rfind("Fail to get Volume.\n\n", 0), 0u) << boxes.Seen()[0].message;
    EXPECT_TRUE(Has(boxes.Seen()[0].message, "The monitor's control is locked.")) << boxes.Seen()[0].message;
}

TEST_F(CommandBatchSim, SkipMonitorLeavesTheUnreachableMonitorAndServesTheOthers) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    // The unreachable monitor stands between two working ones, to show that leaving it neither
    // undoes the first nor stops the third. Its place in the list also gives the [002] in the
    // message.
    AddUnreachableMonitor();
    sim::Monitor& third = AddLanMonitor("127.0.14.3");
    boxes.Answer(Choice::SkipMonitor);
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "POWR0001"), Record(CMD_SET, "MUTE0001")};
    EXPECT_FALSE(Run(records));
    EXPECT_EQ(hub.received(first), (Strings{"POWR0001", "MUTE0001"}));
    EXPECT_EQ(hub.received(third), (Strings{"POWR0001", "MUTE0001"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    // The link opens without complaint and the refused connection comes to light at the first
    // command. That is why the box names POWR0001, unlike the boxes of a failed open, which start
    // with the monitor's name.
    EXPECT_EQ(boxes.Seen()[0].message,
              "Fail to set Power.\n\nMonitor Name : [002] 127.0.14.250\nCommand : POWR0001\n"
              "\nAnother application may be accessing.\nOtherwise IP address (127.0.14.250) or data port (9) may be "
              "wrong.\n");
}

TEST_F(CommandBatchSim, AbortEndsTheWholeBatch) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    sim::Monitor& second = AddLanMonitor("127.0.14.2");
    first.addFault(Fault("MUTE", "set", "unselected"));
    boxes.Answer(Choice::Abort);
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001"), Record(CMD_SET, "MUTE0001"),
                                               Record(CMD_SET, "VOLM0002")};
    EXPECT_FALSE(Run(records));
    // VOLM0002 is missing here: an abort drops the rest of this monitor's records as well as the
    // monitors still to come.
    EXPECT_EQ(hub.received(first), (Strings{"VOLM0001", "MUTE0001"}));
    EXPECT_TRUE(hub.received(second).empty());
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_TRUE(Has(boxes.Seen()[0].message, "The monitor's interface is not LAN.")) << boxes.Seen()[0].message;
}

// Which records succeeded on every monitor: a record refused by one monitor and left out there is not done, a
// record after an abort or on a skipped monitor is not done, a record the model leaves out is.
TEST_F(CommandBatchSim, TheBatchTellsWhichRecordsSucceededOnEveryMonitor) {
    // In every case the first monitor refuses the second record. Left out alone, it is the only
    // false entry. With the monitor skipped, the two records after it are false too, although the
    // second monitor carried them out. After an abort even VOLM0001 is false, since only one of
    // two monitors got it.
    const struct {
        const char* what;
        Choice answer;
        std::vector<bool> done;
    } cases[] = {
        {"command left out", Choice::SkipCommand, {true, false, true, true}},
        {"monitor left out", Choice::SkipMonitor, {true, false, false, false}},
        {"aborted", Choice::Abort, {false, false, false, false}}, // the second monitor is never reached
    };
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    AddLanMonitor("127.0.14.2", "QVR-1204"); // its model has no LODI: the record is left out there
    first.addFault(Fault("MUTE", "set", "unselected"));
    for (const auto& c : cases) {
        boxes.Answer(c.answer);
        std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001"), Record(CMD_SET, "MUTE0001"),
                                                   Record(CMD_SET, "VOLM0002"), Record(CMD_SET, "LODI0001")};
        // The list starts with one stale entry on purpose: the batch must replace the contents
        // with one entry per record, here four, and not append to them.
        std::vector<bool> done{true};
        EXPECT_FALSE(RunCommandBatch(static_cast<int>(records.size()), records.data(), monitors.Array(), kTitleId, 0,
                                     nullptr, false, &done))
            << c.what;
        EXPECT_EQ(done, c.done) << c.what;
    }
    // With the fault gone the same two monitors give a full success, and LODI0001 counts as done
    // although only the first of them can take it.
    hub.clearFaults();
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0003"), Record(CMD_SET, "LODI0001")};
    std::vector<bool> done;
    EXPECT_TRUE(RunCommandBatch(2, records.data(), monitors.Array(), kTitleId, 0, nullptr, false, &done));
    EXPECT_EQ(done, (std::vector<bool>{true, true}));
}

TEST_F(CommandBatchSim, OneMonitorHasNoSkipMonitorButEscStillLeavesIt) {
    sim::Monitor& monitor = AddChainMonitor(1);
    monitor.addFault(Fault("VOLM", "set", "silence"));
    boxes.Answer(Choice::Escape);
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001"), Record(CMD_SET, "MUTE0001")};
    EXPECT_FALSE(Run(records));
    // Esc leaves the monitor and not just the command, so MUTE0001 is not sent after the silent
    // VOLM0001.
    EXPECT_EQ(hub.received(monitor), (Strings{"+1,1,0,VOLM,0001,XX"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_FALSE(boxes.Seen()[0].skipMonitorEnabled);
    EXPECT_TRUE(Has(boxes.Seen()[0].message, "\nTimeout!\nPlease check whether RS-232C cable is connected to COM14"))
        << boxes.Seen()[0].message;
}

TEST_F(CommandBatchSim, SerialNumberAndPixelChecksFailWithoutABox) {
    sim::Profile answers;
    // Only the second monitor has a serial number to give.
    answers.srid = "SR-0001";
    sim::Monitor& first = AddLanMonitor("127.0.14.1"); // no SRID: answers ERR
    sim::Monitor& second = AddLanMonitor("127.0.14.2", "QVR-3917", answers);
    char id[64] = "";
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_GET_STRING, "SRID????", id, sizeof id),
                                               Record(CMD_SET, "MUTE0001")};
    EXPECT_FALSE(Run(records));
    EXPECT_EQ(hub.received(first), (Strings{"SRID????"})) << "the monitor is left";
    EXPECT_EQ(hub.received(second), (Strings{"SRID????", "MUTE0001"}));
    EXPECT_STREQ(id, "SR-0001");
    EXPECT_TRUE(boxes.Seen().empty());
}

// A link to the interface held by another thread until Release.
class HeldLink {
public:
    // The same thread opens and closes the link. The constructor returns only when the result of
    // the open is known, so a batch started afterwards is certain to meet a link that is already
    // taken.
    explicit HeldLink(const std::string& interfaceName) {
        thread_ = std::thread([this, interfaceName] {
            ZLV_HANDLE handle = ZLV_OpenLink(interfaceName.c_str(), 0);
            opened_.set_value(handle != nullptr);
            // The thread sleeps here with the link open until Release sets the promise.
            release_.get_future().wait();
            ZLV_CloseLink(handle);
        });
        EXPECT_TRUE(opened_.get_future().get());
    }
    // A std::thread that is still joinable when it is destroyed ends the program, so a test that
    // leaves early must still pass through Release.
    ~HeldLink() { Release(); }
    void Release() {
        // Release is called by a test and again by the destructor. The second call has to stop
        // here, since setting a promise twice throws.
        if (!thread_.joinable())
            return;
        release_.set_value();
        // Waiting for the thread means that the link is closed when Release returns, and the Retry
        // answer relies on that.
        thread_.join();
    }

private:
    std::promise<bool> opened_;
    std::promise<void> release_;
    std::thread thread_;
};

TEST_F(CommandBatchSim, OpenFailureRetriedOnceTheLinkIsFree) {
    sim::Monitor& monitor = AddLanMonitor("127.0.14.1");
    // The name is made from the batch entry, so the thread takes the very interface that the batch
    // is about to open. The monitor must be registered first.
    HeldLink held(MonitorInterfaceName(monitors[0]));
    boxes.Answer(Choice::Retry, [&] { held.Release(); });
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0004")};
    EXPECT_TRUE(Run(records));
    EXPECT_EQ(hub.received(monitor), (Strings{"VOLM0004"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    // No command is named, because the open failed before any record was tried.
    EXPECT_EQ(boxes.Seen()[0].message, "Monitor Name : [001] 127.0.14.1\n\nSkarnwell Server or another module may be "
                                       "accessing 127.0.14.1.\nPlease retry after a little wait.\n");
}

TEST_F(CommandBatchSim, OpenFailureSkipsTheMonitor) {
    sim::Monitor& first = AddChainMonitor(1);
    sim::Monitor& lan = AddLanMonitor("127.0.14.2");
    HeldLink held(MonitorInterfaceName(monitors[0]));
    boxes.Answer(Choice::SkipCommand); // the OK command of an open failure skips the monitor as well
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0004")};
    EXPECT_FALSE(Run(records));
    // The records of the monitor whose link is taken are not tried at all, and the batch moves on
    // to the LAN monitor.
    EXPECT_TRUE(hub.received(first).empty());
    EXPECT_EQ(hub.received(lan), (Strings{"VOLM0004"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    EXPECT_TRUE(Has(boxes.Seen()[0].message, "may use COM14 Port.")) << boxes.Seen()[0].message;
}

// The lock folder's guard kept by another process: the open is refused after the guard's bounded wait and the box
// names the guard, as the start-up box does, instead of blaming another program on the link. Retry once the guard
// is free reaches the monitor.
TEST_F(CommandBatchSim, AGuardKeptByAnotherProcessIsNamedAtTheOpen) {
    sim::Monitor& monitor = AddLanMonitor("127.0.14.3");
    // A batch earlier in the session, before the guard is taken (the link library has opened its log).
    std::vector<ST_MONITOR_COMMAND> earlier = {Record(CMD_SET, "VOLM0003")};
    ASSERT_TRUE(Run(earlier));
    const std::string guard = platform::GetLockFolder() + "/.guard";
    stelltest::HeldLockGuard holder(guard);
    ASSERT_TRUE(holder.Held());
    // The guard is given back before the retry, so the second open can take it.
    boxes.Answer(Choice::Retry, [&] { EXPECT_TRUE(holder.Release()); });
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0004")};
    EXPECT_TRUE(Run(records));
    EXPECT_EQ(hub.received(monitor), (Strings{"VOLM0003", "VOLM0004"}));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    const std::string& message = boxes.Seen()[0].message;
    // The comparison ends just before the length of time that the guard has been held, which is
    // not the same in every run.
    EXPECT_EQ(message.rfind("Monitor Name : [001] 127.0.14.3\n\nThe link to this monitor cannot be locked.\nThe lock "
                            "file " +
                                guard + " cannot be used: another process has held it for",
                            0),
              0u)
        << message;
    // These words belong to the message about a link taken by somebody else, which would send the
    // operator to the wrong cause.
    EXPECT_FALSE(Has(message, "another module")) << message;
}

TEST_F(CommandBatchSim, CancelFromTheProgressWindowEndsTheBatch) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    sim::Monitor& second = AddLanMonitor("127.0.14.2");
    // The missing answer to MUTE0001 keeps the batch waiting, which gives the action below the
    // time to press Cancel in mid-command.
    first.addFault(Fault("MUTE", "set", "silence"));
    bool cancelDisabled = false;
    // The start value of -1 is none that the flag is expected to have, so an action that did not
    // run cannot pass for a good result.
    int flagAfterSecondPress = -1;
    // Run does not return before the batch ends, so the presses must be arranged beforehand: the
    // first function says when the moment has come, the second acts while the progress window is
    // up.
    dispatchtest::WhenReady cancel(
        [&] {
            const Strings lines = hub.received(first);
            return dispatchtest::VisibleProgressWindow() && std::count(lines.begin(), lines.end(), "MUTE0001") > 0;
        },
        [&] {
            CCommunicateDlg* window = dispatchtest::VisibleProgressWindow();
            auto* button = ui::FindControl<QPushButton>(window, CCommunicateDlg::kCancelId);
            QTest::mouseClick(button, Qt::LeftButton);
            cancelDisabled = !button->isEnabled();
            // The button is disabled by now, so this click and the Esc key after it must have no
            // effect: the flag stays at 1.
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(window, Qt::Key_Escape);
            flagAfterSecondPress = window->CancelFlag().load();
        });
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001"), Record(CMD_SET, "MUTE0001"),
                                               Record(CMD_SET, "VOLM0002")};
    EXPECT_FALSE(Run(records));
    EXPECT_TRUE(cancel.Ran());
    EXPECT_TRUE(cancelDisabled);
    EXPECT_EQ(flagAfterSecondPress, 1);
    EXPECT_EQ(hub.received(first), (Strings{"VOLM0001", "MUTE0001"}));
    EXPECT_TRUE(hub.received(second).empty());
    EXPECT_TRUE(boxes.Seen().empty()) << "a cancelled batch asks nothing";
}

// The operator cancels a query that the monitor of a serial chain answers only after a WAIT and starts the next
// batch at once: the late reply of the cancelled query must not be taken for the next batch's answer (in the old
// form the volume would be shown as the contrast, in the NP form the name mismatch is an error box).
struct CancelledQueryForm {
    // The name becomes part of the test's name, for which GoogleTest allows only letters, digits
    // and underscores.
    const char* name;
    int communicateNP;
    // With 0 the monitor has no ID, so the old form is used without a lock.
    int monitorId;
    Strings chainLines;
};

class CancelledSerialQuery : public CommandBatchSim, public ::testing::WithParamInterface<CancelledQueryForm> {};

TEST_P(CancelledSerialQuery, TheNextBatchReadsItsOwnAnswer) {
    theAppSettings.CommunicateNP = GetParam().communicateNP;
    env.WriteIni({{"Common.WaitTimeout", "3"}}); // a reply 1.5 s after its WAIT is on time
    sim::Monitor& monitor = AddChainMonitor(GetParam().monitorId);
    monitor.set("VOLM", 23);
    monitor.set("CONT", 41);
    // The count of 1 spends the rule on the query that gets cancelled.
    sim::FaultRule slow = Fault("VOLM", "query", "wait", 1);
    slow.delayMs = 1500;
    hub.addFault(slow);
    dispatchtest::WhenReady cancel([&] { return GotUnderProgressWindow(Chain(), "VOLM"); }, &ClickCancel);
    int volume = -1;
    std::vector<ST_MONITOR_COMMAND> cancelled = {Record(CMD_GET_NUMBER, "VOLM????", &volume)};
    EXPECT_FALSE(Run(cancelled));
    ASSERT_TRUE(cancel.Ran());
    // The cancelled query must leave its target as it was, also when the reply turns up late.
    EXPECT_EQ(volume, -1);

    int contrast = -1;
    std::vector<ST_MONITOR_COMMAND> next = {Record(CMD_GET_NUMBER, "CONT????", &contrast)};
    EXPECT_TRUE(Run(next));
    // The two settings hold different values, so a leftover reply would be seen at once: 23 is the
    // volume, 41 the contrast.
    EXPECT_EQ(contrast, 41);
    EXPECT_EQ(hub.received(Chain()), GetParam().chainLines);
    EXPECT_TRUE(boxes.Seen().empty());
}

INSTANTIATE_TEST_SUITE_P(
    CommunicateNP, CancelledSerialQuery,
    ::testing::Values(CancelledQueryForm{"NpForm", 0, 1, {"+1,1,0,VOLM,????,XX", "+1,1,0,CONT,????,XX"}},
                      CancelledQueryForm{"OldFormWithIdLock",
                                         1,
                                         1,
                                         {"IDLK   1", "VOLM????", "IDLK   0", "IDLK   1", "CONT????", "IDLK   0"}},
                      CancelledQueryForm{"OldFormWithoutId", 0, 0, {"VOLM????", "CONT????"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A Cancel while a monitor keeps a query waiting and never answers: the close reads away what comes of the cut
// reply for a short while only, also before the ID unlock of a link that holds the monitor ID lock, so the batch
// ends promptly and not after the rest of the reply's wait.
struct SilentMonitorLink {
    const char* name;
    int communicateNP;
    // The LAN cases matter because a LAN link can be locked by ID as well.
    bool lan;
    int monitorId; // with CommunicateNP 1, an ID other than 0 is locked for the link's time
};

class CancelOnSilentMonitor : public CommandBatchSim, public ::testing::WithParamInterface<SilentMonitorLink> {};

TEST_P(CancelOnSilentMonitor, EndsTheBatchPromptly) {
    using SteadyClock = std::chrono::steady_clock;
    theAppSettings.CommunicateNP = GetParam().communicateNP;
    // The wait is set to twice the limit checked below, so a close that sat out the rest of the 10
    // seconds would overrun the 5.
    env.WriteIni({{"Common.WaitTimeout", "10"}});
    sim::Endpoint* endpoint = nullptr;
    // This is done by hand because AddLanMonitor takes no ID, and the batch entry and the
    // simulated monitor both need the same one.
    if (GetParam().lan) {
        endpoint = &Lan("127.0.14.7");
        monitors.AddLan("127.0.14.7", endpoint->port(), "QVR-3917", GetParam().monitorId);
        hub.addMonitor(*endpoint, {}, GetParam().monitorId);
    } else {
        AddChainMonitor(GetParam().monitorId);
        endpoint = &Chain();
    }
    hub.addFault(Fault("VOLM", "query", "waitForever", 1));
    // It stays empty if Cancel was not pressed, and the test checks for that before it reads the
    // time.
    std::optional<SteadyClock::time_point> pressed;
    dispatchtest::WhenReady cancel([&] { return GotUnderProgressWindow(*endpoint, "VOLM"); },
                                   [&] {
                                       // The time is taken before the click, so that everything
                                       // the click sets off is counted.
                                       pressed = SteadyClock::now();
                                       ClickCancel();
                                   });
    int volume = -1;
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_GET_NUMBER, "VOLM????", &volume)};
    EXPECT_FALSE(Run(records));
    const SteadyClock::time_point ended = SteadyClock::now();
    ASSERT_TRUE(pressed);
    EXPECT_LT(ended - *pressed, std::chrono::seconds(5)) << "the close waited out the cut reply's whole wait";
    EXPECT_EQ(volume, -1);
    EXPECT_TRUE(boxes.Seen().empty());
}

// The lock comes into play only where CommunicateNP is 1 and the ID is not 0. An ID with
// CommunicateNP 0 gives the NP form, and ID 0 the plain old form, each tried on both kinds of
// link.
INSTANTIATE_TEST_SUITE_P(Links, CancelOnSilentMonitor,
                         ::testing::Values(SilentMonitorLink{"SerialWithoutId", 0, false, 0},
                                           SilentMonitorLink{"SerialOldFormWithIdLock", 1, false, 1},
                                           SilentMonitorLink{"SerialNpForm", 0, false, 1},
                                           SilentMonitorLink{"LanWithIdLock", 1, true, 1},
                                           SilentMonitorLink{"LanNpForm", 0, true, 1},
                                           SilentMonitorLink{"LanWithoutId", 0, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommandBatchSim, DebugSwitchReportsDoneWithoutSending) {
    theAppSettings.Debug = 1;
    sim::Monitor& monitor = AddLanMonitor("127.0.14.1");
    // With a real send this monitor would raise an error box and fail the batch. The success below
    // therefore shows that it was not contacted either.
    AddUnreachableMonitor();
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001")};
    EXPECT_TRUE(Run(records));
    EXPECT_TRUE(hub.received(monitor).empty());
    // The wait is counted by the fake clock and takes no real time.
    EXPECT_GE(clock.SleptMilliseconds(), 100u);
}

TEST_F(CommandBatchSim, DummyMonitorsAreNeverSentAnything) {
    sim::Monitor& real = AddLanMonitor("127.0.14.1");
    sim::Monitor& dummy = AddLanMonitor("127.0.14.2");
    // Only the name in the batch entry is changed. The endpoint still listens, so an empty log
    // means that the batch held back and not that the link failed.
    monitors[1].name = "[002] DUMMY 127.0.14.2";
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001")};
    EXPECT_TRUE(Run(records));
    EXPECT_EQ(hub.received(real), (Strings{"VOLM0001"}));
    EXPECT_TRUE(hub.received(dummy).empty());
}

TEST_F(CommandBatchSim, NpOpenTakesTheTimeOutInSeconds) {
    AddChainMonitor(1);
    AddLanMonitor("127.0.14.2");
    // The serial and the LAN link write to separate logs, so the batch has one monitor of each
    // kind and each log is searched for the same time-out of 3.
    zlvtest::LogReader serialLog("Caskeline.log");
    zlvtest::LogReader lanLog("Brevmoor.log");
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001")};
    EXPECT_TRUE(Run(records, 3));
    auto logged = [](const zlvtest::LogReader& log, const std::string& part) {
        const Strings lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return Has(l, part); });
    };
    EXPECT_TRUE(logged(serialLog, "ID=1, Retry=1, Timeout=3,")) << serialLog.Text();
    EXPECT_TRUE(logged(lanLog, "ID=0, Retry=1, Timeout=3,")) << lanLog.Text();
}

TEST_F(CommandBatchSim, RetryReopensInTheJobsOpenForm) {
    sim::Monitor& monitor = AddLanMonitor("127.0.14.1");
    sim::FaultRule rule = Fault("VOLM", "query", "err", 1);
    // The rule applies to the NP form and strikes once, so the retry succeeds without anything
    // being cleared. A link reopened in the old form would show in the second line received.
    rule.form = "np";
    monitor.addFault(rule);
    boxes.Answer(Choice::Retry);
    char reply[16] = "";
    std::vector<ST_MONITOR_COMMAND> records = {
        Record(CMD_NEW_PROTOCOL, "VOLM,?", reply, sizeof reply),
        Record(CMD_REMOTE_KEY, "", nullptr, 0, 7),
    };
    EXPECT_TRUE(Run(records, 0, nullptr, true));
    const Strings lines = hub.received(monitor);
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "+X,1,0,VOLM,?,XX");
    EXPECT_EQ(lines[1], "+X,1,0,VOLM,?,XX") << "the NP form again after the retry";
    EXPECT_TRUE(Has(lines[2], ",R,")) << lines[2];
}

TEST_F(CommandBatchSim, CommandStringsRunAsSettings) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    sim::Monitor& second = AddChainMonitor(2);
    std::vector<std::string> commands = {"VOLM0004", "MUTE0001"};
    // Each string is sent as a setting, in the form of the link it goes to: VOLM0004 as it stands
    // on the LAN, and +2,1,0,VOLM,0004,XX on the chain.
    EXPECT_TRUE(RunCommandStrings(&commands, monitors.Array(), kTitleId, 0, nullptr, false));
    EXPECT_EQ(hub.received(first), (Strings{"VOLM0004", "MUTE0001"}));
    EXPECT_EQ(hub.received(second), (Strings{"+2,1,0,VOLM,0004,XX", "+2,1,0,MUTE,0001,XX"}));

    // With no commands or no monitors there is nothing to do, and the call returns false and not
    // an empty success. The worker itself treats an empty record list differently, as a later test
    // shows.
    std::vector<std::string> none;
    PanelDataArray nobody;
    EXPECT_FALSE(RunCommandStrings(&none, monitors.Array(), kTitleId, 0, nullptr, false));
    EXPECT_FALSE(RunCommandStrings(&commands, &nobody, kTitleId, 0, nullptr, false));
    EXPECT_FALSE(RunCommandBatch(0, nullptr, &nobody, kTitleId, 0, nullptr, false));
    EXPECT_EQ(hub.received(first).size(), 2u) << "nothing more was sent";
}

TEST_F(CommandBatchSim, LongCommandStringIsCutTo255Characters) {
    AddLanMonitor("127.0.14.1");
    // The text is 4 + 296 = 300 characters long, 45 more than are kept.
    const std::string longText = "ZZZZ" + std::string(296, '1');
    std::vector<std::string> commands = {longText};
    boxes.Answer(Choice::SkipCommand);
    EXPECT_FALSE(RunCommandStrings(&commands, monitors.Array(), kTitleId, 0, nullptr, false));
    ASSERT_EQ(boxes.Seen().size(), 1u);
    // The line break right after the 255th character is what proves the cut; without it a longer
    // text would match too.
    EXPECT_TRUE(Has(boxes.Seen()[0].message, "Command : " + longText.substr(0, 255) + "\n"));
}

// The worker alone, posting to a window of the test's: its notices, the exit code and the records sent.
class WorkerNotices : public CommandBatchSim {
protected:
    using Notices = std::vector<std::pair<int, long>>;

    // The worker runs on a thread of its own while this one plays the GUI. The job holds only
    // pointers, so everything it refers to must live until the join below.
    int RunWorker(std::vector<ST_MONITOR_COMMAND>& records, int cancelFlag = 0) {
        auto* messages = new ui::WindowMessageMap(&window);
        messages->On(WM_WORKER_NOTIFY, [this](ui::WPARAM code, ui::LPARAM value) {
            notices.emplace_back(static_cast<int>(code), static_cast<long>(value));
        });
        // The flag is set before the thread starts, so a batch that is to be cancelled from the
        // outset finds it at its first look.
        cancel = cancelFlag;
        ST_COMMAND_JOB job;
        job.recordCount = static_cast<int>(records.size());
        job.records = records.data();
        job.monitors = monitors.Array();
        job.progressWindow = &window;
        job.cancel = &cancel;
        std::atomic<bool> ended{false};
        int exitCode = -1;
        std::thread worker([&] {
            exitCode = CommandBatchThreadProc(&job);
            ended = true;
        });
        // The wait keeps handling events, which the error boxes and their scripted answers need. A
        // bare join here would block for good as soon as the worker waited for an answer.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.load(); }, 20000));
        // The exit code is a plain int; the join guarantees that the worker's write to it is over
        // before it is read.
        worker.join();
        // The last notices may still be in the queue when the thread has ended, so they are
        // delivered before the test compares the list.
        QCoreApplication::processEvents();
        return exitCode;
    }

    QWidget window;
    std::atomic<int> cancel{0};
    Notices notices;
};

TEST_F(WorkerNotices, SkippedMonitorInTheMiddle) {
    sim::Monitor& first = AddLanMonitor("127.0.14.1");
    AddUnreachableMonitor();
    sim::Monitor& third = AddLanMonitor("127.0.14.3");
    boxes.Answer(Choice::SkipMonitor);
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001"), Record(CMD_SET, "MUTE0001")};
    EXPECT_EQ(RunWorker(records), 1);
    // Code 1 carries the number of monitors finished, code 2 the number of records finished on the
    // current one, and code 3 ends the batch. The skipped monitor goes from {2, 0} straight to {2,
    // 2}, so its progress is filled up although nothing was sent.
    EXPECT_EQ(
        notices,
        (Notices{
            {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 1}, {2, 0}, {2, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {1, 3}, {3, 0}}));
    EXPECT_EQ(hub.received(first).size(), 2u);
    EXPECT_EQ(hub.received(third).size(), 2u);
}

TEST_F(WorkerNotices, EmptyRecordListStillVisitsEveryMonitor) {
    AddLanMonitor("127.0.14.1");
    AddChainMonitor(4);
    std::vector<ST_MONITOR_COMMAND> records;
    // No record means no failure, so the exit code is 0, and each monitor still gives its {2, 0}
    // and moves the count on.
    EXPECT_EQ(RunWorker(records), 0);
    EXPECT_EQ(notices, (Notices{{1, 0}, {2, 0}, {1, 1}, {2, 0}, {1, 2}, {3, 0}}));
}

TEST_F(WorkerNotices, CancelledBeforeTheFirstOpenSendsNothing) {
    sim::Monitor& monitor = AddLanMonitor("127.0.14.1");
    std::vector<ST_MONITOR_COMMAND> records = {Record(CMD_SET, "VOLM0001")};
    EXPECT_EQ(RunWorker(records, 1), 1);
    // A cancelled batch ends with code 0 in place of code 3. The first monitor was announced, but
    // not even the {2, 0} of its records follows.
    EXPECT_EQ(notices, (Notices{{1, 0}, {0, 0}}));
    EXPECT_TRUE(hub.received(monitor).empty());
}

} // namespace
