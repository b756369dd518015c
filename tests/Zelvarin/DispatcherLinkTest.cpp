// Links through the dispatcher against simulated monitors: the lazy connect and the clean close, the flags word,
// interface names, the NP and the old form, the number and text replies in the caller's buffers, the link lock
// between threads, ID collection on a chain and the interface lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <thread>

#include "link/common/TpxTypes.h"
#include "tests/Zelvarin/DispatcherFixture.h"

namespace zlvtest {
namespace {

using Strings = std::vector<std::string>;

// Matches a part anywhere inside a line, so callers can leave out the rest of a log line; an empty
// list gives false.
bool Contains(const Strings& lines, const std::string& part) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(part) != std::string::npos; });
}

TEST_P(DispatcherTest, ConnectsAtTheFirstCommandAndClosesCleanly) {
    AddMonitor(1).set("VOLM", 7);
    Link link(ZLV_OpenLink(Interface().c_str(), FlagsWord(1)));
    ASSERT_TRUE(link);
    EXPECT_TRUE(Received().empty()) << "an open sends nothing";

    // The -1 differs from the value set on the monitor, so the 7 below can only come from the
    // reply.
    int volume = -1;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_OK);
    EXPECT_EQ(volume, 7);
    // The keyword is accepted with a capital too, and the text after it goes out unchanged as a
    // raw command.
    EXPECT_EQ(ZLV_SendCommand(link.get(), "Command", "VOLM0009", 0, 0, 0), TPX_OK);
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "Command:VOLM????", &volume, 0, 0, 0), TPX_OK);
    EXPECT_EQ(volume, 9);

    EXPECT_EQ(link.Close(), 1);
    // The close comes before this check because it sends the last line. The first query brought
    // the ID lock with it, so "IDLK   1" stands before the first VOLM and "IDLK   0" after the
    // last.
    EXPECT_EQ(Received(), (Strings{"IDLK   1", "VOLM????", "VOLM0009", "VOLM????", "IDLK   0"}));
    EXPECT_TRUE(log.Has(Lan() ? "Trace: LAN Closed" : "Trace: COM port Closed")) << log.Text();
}

// With no command sent there is no connection to end: the close succeeds, but neither an ID unlock
// nor a "Closed" log line appears. The second close of the same handle returns 0 instead of 1.
TEST_P(DispatcherTest, HandleThatNeverConnectedClosesQuietly) {
    AddMonitor(1);
    ZLV_HANDLE handle = ZLV_OpenLink(Interface().c_str(), FlagsWord(1));
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(ZLV_CloseLink(handle), 1);
    EXPECT_EQ(ZLV_CloseLink(handle), 0) << "closed twice";
    EXPECT_TRUE(Received().empty());
    EXPECT_FALSE(Contains(log.Lines(), "Closed"));
}

TEST_P(DispatcherTest, FailedOpenStaysOpenForTheNextCommand) {
    AddMonitor(1).set("VOLM", 4);
    // The fault has the default count of 1, so it spoils the ID lock of the first query only; the
    // second query sends the lock again and gets through.
    hub.addFault(Fault("IDLK", "set", "err"));
    Link link(ZLV_OpenLink(Interface().c_str(), FlagsWord(1)));
    int volume = -1;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_ERR_RETURNED);
    // The query itself was not answered, so the caller's number keeps its old value.
    EXPECT_EQ(volume, -1);
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_OK) << "the open is tried again";
    EXPECT_EQ(volume, 4);
}

TEST_P(DispatcherTest, FlagsWordFields) {
    sim::Monitor& monitor = AddMonitor(5);
    // Bit 29 takes the ID as 0: no ID lock, the unlocked set form; bit 30 sends sets without reading first.
    Link link(ZLV_OpenLink(Interface().c_str(), FlagsWord(5, 2, 3, (1u << 29) | (1u << 30))));
    // A named keyword is turned into a command here: the value 6 is padded to three places and
    // followed by the plus sign of the unlocked form, which gives "VOLM  6+".
    EXPECT_EQ(ZLV_SendCommand(link.get(), "volume", "6", 0, 0, 0), TPX_OK);
    EXPECT_EQ(monitor.get("VOLM"), 6);
    // One received line proves both bits at once: an ID lock would stand before it, and so would a
    // query if the set read the value first.
    EXPECT_EQ(Received(), Strings{"VOLM  6+"});
    EXPECT_TRUE(Contains(log.Lines(), "ID=0, Retry=2, Timeout=3, flag=0,1,0")) << log.Text();

    // Retry bits: a raw set that meets ERR is tried twice.
    hub.addFault(Fault("MUTE", "set", "err", -1));
    // The fault's count of -1 keeps it active for both tries. The retry field of 2 is the total
    // number of sends, not the number of repeats after the first.
    EXPECT_EQ(ZLV_SendCommand(link.get(), "command", "MUTE0001", 0, 0, 0), TPX_ERR_RETURNED);
    // Received returns a new vector on each call, so it is kept in a variable; begin and end must
    // come from the same one.
    Strings received = Received();
    EXPECT_EQ(std::count(received.begin(), received.end(), "MUTE0001"), 2);
}

TEST_P(DispatcherTest, NumbersFromReplies) {
    AddMonitor(1);
    Link link(ZLV_OpenLink(Interface().c_str(), FlagsWord(1)));
    // Scripts the monitor's answer to the next query of a code. Each rule has a count of 1 and is
    // used up by that query, so the script is set again before each case.
    auto reply = [&](const char* code, const char* text) {
        sim::FaultRule rule = Fault(code, "query", "value");
        rule.text = text;
        hub.addFault(rule);
    };
    int a = 100, b = 100;
    reply("OFSR", "-5");
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:OFSR????", &a, 0, 0, 0), TPX_OK);
    EXPECT_EQ(a, -5);
    reply("INF1", "QVR-3917");
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:INF1????", &a, 0, 0, 0), TPX_ERROR) << "a reply that is no number";
    EXPECT_EQ(a, -5) << "left alone";

    reply("BEZH", "12,34");
    EXPECT_EQ(ZLV_QueryTwoNumbers(link.get(), "command:BEZH????", &a, &b, 0, 0, 0), TPX_OK);
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    // The reply has a usable first number, yet neither output is written: a stays 12 rather than
    // becoming 56, so the pair is stored whole or not at all.
    reply("BEZH", "56");
    EXPECT_EQ(ZLV_QueryTwoNumbers(link.get(), "command:BEZH????", &a, &b, 0, 0, 0), TPX_ERROR) << "one number only";
    EXPECT_EQ(a, 12);
    EXPECT_EQ(b, 34);
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", nullptr, 0, 0, 0), TPX_OK) << "no output wanted";
}

TEST_P(DispatcherTest, TextRepliesFitTheCallersBuffer) {
    AddMonitor(1);
    Link link(ZLV_OpenLink(Interface().c_str(), FlagsWord(1)));
    char big[5000];
    EXPECT_EQ(ZLV_QueryText(link.get(), "command:INF1????", big, sizeof big), TPX_OK);
    EXPECT_STREQ(big, "QVR-3917");
    // The size counts the terminator, so five bytes hold "QVR-" and a zero. The old contents have
    // no zero before the last byte, so the comparison would show a text that was cut in the wrong
    // place.
    char small[5] = "xxxx";
    EXPECT_EQ(ZLV_QueryText(link.get(), "command:INF1????", small, sizeof small), TPX_OK);
    EXPECT_STREQ(small, "QVR-");
    // With room for one byte only the terminator fits, and the call still reports success.
    char one[1] = {'x'};
    EXPECT_EQ(ZLV_QueryText(link.get(), "command:INF1????", one, 1), TPX_OK);
    EXPECT_EQ(one[0], '\0');
    EXPECT_EQ(ZLV_QueryText(link.get(), "command:INF1????", nullptr, 0), TPX_OK) << "asked, nothing copied";

    // The whole reply of a multi-line query, tab-separated; and the failure words in place of a value.
    EXPECT_EQ(ZLV_QueryText(link.get(), "mlcommand:CPRA0001", big, sizeof big), TPX_OK);
    EXPECT_NE(std::strchr(big, '\t'), nullptr) << big;
    // An ERR reply is reported twice, as the return code and as text in the buffer, unlike the
    // unknown keyword below, which writes nothing.
    hub.addFault(Fault("SRNO", "query", "err"));
    char text[100] = "";
    EXPECT_EQ(ZLV_QueryText(link.get(), "command:SRNO????", text, sizeof text), TPX_ERR_RETURNED);
    EXPECT_STREQ(text, "ERR");

    // A keyword outside the table leaves the buffer as it was, small or large.
    std::strcpy(text, "keep");
    std::strcpy(big, "keep");
    EXPECT_EQ(ZLV_QueryText(link.get(), "nosuch", text, sizeof text), TPX_UNSUPPORTED_COMMAND);
    EXPECT_EQ(ZLV_QueryText(link.get(), "nosuch", big, sizeof big), TPX_UNSUPPORTED_COMMAND);
    EXPECT_STREQ(text, "keep");
    EXPECT_STREQ(big, "keep");
    EXPECT_TRUE(log.Has("ERROR: [Get] Invalid Command(nosuch)")) << log.Text();
}

// An NP link puts the monitor ID into each request, as the 3 in "+3,1,0,VOLM,?,XX", instead of
// locking the ID first. Both ways of asking work on it: code and parameter given apart, or a raw
// "command:" text that the library splits into the same fields.
TEST_P(DispatcherTest, NpLinkSpeaksTheNpForm) {
    sim::Monitor& monitor = AddMonitor(3);
    monitor.set("VOLM", 12);
    Link link(ZLV_OpenLinkNP(Interface().c_str(), nullptr, nullptr, 1, 3, 0, 0, 0, 0, nullptr));
    ASSERT_TRUE(link);
    char out[64] = "";
    EXPECT_EQ(ZLV_CommunicateNP(link.get(), "VOLM", "?", out, sizeof out, 1), TPX_OK);
    EXPECT_STREQ(out, "12");
    // Three bytes leave room for two characters and the terminator; the cut is not an error.
    char two[3] = "";
    EXPECT_EQ(ZLV_CommunicateNP(link.get(), "INF1", "?", two, sizeof two, 0), TPX_OK);
    EXPECT_STREQ(two, "QV") << "cut to the size given";
    int volume = 0;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_OK);
    EXPECT_EQ(volume, 12);
    EXPECT_EQ(Received(), (Strings{"+3,1,0,VOLM,?,XX", "+3,1,0,INF1,?,XX", "+3,1,0,VOLM,????,XX"}))
        << "no ID lock on an NP link";
    EXPECT_TRUE(log.Has("Trace: [NewP]:(before=1) VOLM ?")) << log.Text();

    // Collecting IDs is refused on this link, so it must stay after the check of the received
    // lines or be covered by it.
    char ids[kZlvReplySize] = "";
    EXPECT_NE(ZLV_CollectIds(link.get(), ids, 0, 0, 0), TPX_OK);
    EXPECT_TRUE(log.Has("ERROR: New protocol is not support Get ID.")) << log.Text();
}

TEST_P(DispatcherTest, NpOpenTakesItsTimeOutInSeconds) {
    // Written before either link is opened, so that the second one, which passes 0, finds the 4
    // there. The first passes 2 and must not be affected by the file.
    Environment::Get().WriteIni({{"Common.Timeout", "4"}});
    AddMonitor(3);
    {
        Link link(ZLV_OpenLinkNP(Interface().c_str(), nullptr, nullptr, 1, 3, 2, 0, 0, 0, nullptr));
        // The connection is made by this command, and the log line with the time-out is written
        // when the link opens, so an open alone would leave nothing to check.
        EXPECT_EQ(ZLV_SendCommand(link.get(), "command", "VOLM0001", 0, 0, 0), TPX_OK);
    }
    {
        Link link(ZLV_OpenLinkNP(Interface().c_str(), nullptr, nullptr, 1, 3, 0, 0, 0, 0, nullptr));
        EXPECT_EQ(ZLV_SendCommand(link.get(), "command", "VOLM0002", 0, 0, 0), TPX_OK);
    }
    EXPECT_TRUE(Contains(log.Lines(), "::New::")) << log.Text();
    EXPECT_TRUE(Contains(log.Lines(), "ID=3, Retry=1, Timeout=2,")) << "seconds as given";
    EXPECT_TRUE(Contains(log.Lines(), "ID=3, Retry=1, Timeout=4,")) << "0: from the settings file";
}

TEST_P(DispatcherTest, InterfaceNamesInAnyCase) {
    AddMonitor(1).set("VOLM", 3);
    std::string lower = Interface();
    // The character is taken as unsigned because tolower is undefined for negative values other
    // than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    Link link(ZLV_OpenLink(lower.c_str(), FlagsWord(1)));
    int volume = 0;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_OK);
    EXPECT_EQ(volume, 3);
    // A name with an unknown prefix is turned down at the open itself, with a null handle, whereas
    // an address where nobody answers is noticed only at the first command.
    EXPECT_EQ(ZLV_OpenLink("USB1", 0), nullptr) << "neither LAN nor COM";
    EXPECT_EQ(ZLV_OpenLink(nullptr, 0), nullptr);
}

// LAN names: without a port, with port 0 or with a port that is no number, the port is 10008; a host name is
// kept in capitals and resolved.
class LanInterfaceNames : public ::testing::Test, public DispatcherFixture {
protected:
    // These names exist only for the LAN library, so the fixture is fixed to it and the tests run
    // once.
    LanInterfaceNames() : DispatcherFixture(Library::Brevmoor) {}
};

// No simulated endpoint listens on this address. The open still succeeds because connecting is
// left to the first command, and the error that command logs shows which port the name was read
// as.
TEST_F(LanInterfaceNames, PortDefaultsTo10008) {
    for (const char* name : {"lan127.0.9.201", "LAN127.0.9.201:0", "LAN127.0.9.201:abc", "LAN127.0.9.201:-4"}) {
        LogReader names("Brevmoor.log");
        Link link(ZLV_OpenLink(name, 0));
        ASSERT_TRUE(link) << name;
        EXPECT_EQ(ZLV_SendCommand(link.get(), "command", "VOLM0001", 0, 0, 0), TPX_CANNOT_OPEN) << name;
        EXPECT_TRUE(names.Has("ERROR: [Set] Cannot open (127.0.9.201:10008)")) << name << "\n" << names.Text();
    }
}

TEST_F(LanInterfaceNames, HostNameInCapitals) {
    sim::Endpoint& local = hub.addLan("127.0.0.1", 0, sim::Login::With(sim::Login::Mode0));
    hub.addMonitor(local).set("VOLM", 21);
    Link link(ZLV_OpenLink(("lanlocalhost:" + std::to_string(local.port())).c_str(), 0));
    int volume = 0;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_OK);
    EXPECT_EQ(volume, 21);
    EXPECT_TRUE(log.Has("Trace: Try to connect LOCALHOST ...")) << log.Text();
    EXPECT_TRUE(log.Has("Trace: LOCALHOST is 127.0.0.1")) << log.Text();
}

// Serial speed: flags bits 24-26, op 52's bit/s, or [COM] BaudRate.
class SerialSpeed : public ::testing::Test, public DispatcherFixture {
protected:
    SerialSpeed() : DispatcherFixture(Library::Caskeline) { AddMonitor(1); }
    // Takes over the handle and closes it on return, so the next open of the same port finds it
    // free. The command is needed because the port is opened, and its speed logged, only when
    // something is sent.
    void OpenAndSend(ZLV_HANDLE handle) {
        Link link(handle);
        EXPECT_EQ(ZLV_SendCommand(link.get(), "command", "VOLM0001", 0, 0, 0), TPX_OK);
    }
};

TEST_F(SerialSpeed, FromFlagsArgumentOrSettings) {
    // The shift binds tighter than the OR, so the 6 lands in bits 24-26 beside the ID. It shows up
    // as 38400 in the log, while the 3 used below leaves the speed out of the line.
    OpenAndSend(ZLV_OpenLink(kComName, FlagsWord(1) | 6u << 24));
    OpenAndSend(ZLV_OpenLinkNP(kComName, nullptr, nullptr, 1, 1, 0, 0, 19200, 0, nullptr));
    OpenAndSend(ZLV_OpenLink(kComName, FlagsWord(1) | 3u << 24));
    std::vector<std::string> lines = log.Lines();
    EXPECT_TRUE(Contains(lines, "COM7 Opened successfully. (ID=1, Retry=1, Timeout=1, flag=1,0,0, BaudRate=38400)."));
    EXPECT_TRUE(
        Contains(lines, "::New::COM7 Opened successfully. (ID=1, Retry=1, Timeout=1, flag=1,0,0, BaudRate=19200)."));
    // The bracket closing right after the flags tells this line from the two that name a BaudRate.
    EXPECT_TRUE(Contains(lines, "COM7 Opened successfully. (ID=1, Retry=1, Timeout=1, flag=1,0,0).")) << log.Text();
}

// A handle opened and closed on a thread of its own, held until Release.
class HeldElsewhere {
public:
    // Starts the thread in the constructor's body, when both promises already exist. The name is
    // captured by value because the caller may pass a temporary string that is gone before the
    // thread reads it; the object itself is captured by address and must stay where it is.
    explicit HeldElsewhere(const std::string& name) {
        thread_ = std::thread([this, name] {
            ZLV_HANDLE handle = ZLV_OpenLink(name.c_str(), 0);
            opened_.set_value(handle != nullptr);
            release_.get_future().wait();
            ZLV_CloseLink(handle);
        });
    }
    // Blocks until the thread has tried to open the link. It can be called once only, since a
    // promise hands out its future a single time and a second request throws.
    bool Opened() { return opened_.get_future().get(); }
    void Release() {
        // After the join the thread is no longer joinable, so a second call does nothing. The
        // destructor relies on this after a test has released the handle itself; setting the
        // promise twice would throw.
        if (thread_.joinable()) {
            release_.set_value();
            thread_.join();
        }
    }
    // Lets the thread finish even when a failed assertion leaves the test early. Destroying a
    // thread that is still joinable would end the whole process.
    ~HeldElsewhere() { Release(); }

private:
    std::promise<bool> opened_;
    std::promise<void> release_;
    std::thread thread_;
};

TEST_P(DispatcherTest, LinkLockKeepsASecondHandleOut) {
    AddMonitor();
    HeldElsewhere holder(Interface());
    // Waits for the other thread to hold the link; without this the open below could come first
    // and succeed.
    ASSERT_TRUE(holder.Opened());
    EXPECT_EQ(ZLV_OpenLink(Interface().c_str(), 0), nullptr);
    std::string locked = Lan() ? "ERROR: " + std::string(kAddress) + " 's LAN Port is locked"
                               : "ERROR: " + std::string(kComName) + " Port is locked";
    EXPECT_TRUE(log.Has(locked)) << log.Text();

    // The flag is set before the call, so the wait for the lock ends as cancelled and is logged as
    // such, not as a locked port.
    int cancel = 1;
    EXPECT_EQ(ZLV_OpenLinkEx(Interface().c_str(), nullptr, nullptr, 0, &cancel), nullptr);
    std::string cancelled = Lan() ? "ERROR: Opening " + std::string(kAddress) + " 's LAN Port is canceled"
                                  : "ERROR: Opening " + std::string(kComName) + " Port is canceled";
    EXPECT_TRUE(log.Has(cancelled)) << log.Text();

    // Release joins the thread, so the other handle is closed by the time the next open runs.
    holder.Release();
    Link link(ZLV_OpenLink(Interface().c_str(), 0));
    EXPECT_TRUE(link) << "free again once the other handle closed";
}

TEST_P(DispatcherTest, CollectsAndSetsTheIdsOfAChain) {
    for (int id : {5, 6, 7})
        AddMonitor(id);
    // ID 0 means no ID lock, so the received lines checked below hold nothing but the ID commands,
    // even after the close.
    Link link(ZLV_OpenLink(Interface().c_str(), FlagsWord(0)));
    char ids[kZlvReplySize] = "";
    EXPECT_EQ(ZLV_CollectIds(link.get(), ids, 0, 0, 0), TPX_OK);
    EXPECT_STREQ(ids, "5,6,7");
    // The set starts numbering at 1 and goes up along the chain, so 5,6,7 becomes 1,2,3. The
    // buffer is overwritten with the new list.
    EXPECT_EQ(ZLV_SetAndCollectIds(link.get(), ids, 0, 0, 0), TPX_OK);
    EXPECT_STREQ(ids, "1,2,3");
    EXPECT_EQ(ZLV_CollectIds(link.get(), nullptr, 0, 0, 0), TPX_OK) << "no buffer: collected, nothing copied";
    link.Close();
    EXPECT_EQ(Received(), (Strings{"IDST???+", "IDST001+", "IDST???+"}));

    // The renumbered monitors answer under their new IDs.
    for (int id = 1; id <= 3; ++id)
        hub.monitors()[static_cast<size_t>(id - 1)]->set("VOLM", 10 + id);
    // The monitors were given 11, 12 and 13 in chain order, so ID 2 must answer 12; that is the
    // monitor that used to be 6.
    link = ZLV_OpenLink(Interface().c_str(), FlagsWord(2));
    int volume = 0;
    EXPECT_EQ(ZLV_QueryNumber(link.get(), "command:VOLM????", &volume, 0, 0, 0), TPX_OK);
    EXPECT_EQ(volume, 12);
}

// The handle points at a real int that the library did not hand out. Each call must turn it down
// by its value alone, and the checks at the end show that neither the int nor the caller's buffer
// was written.
TEST_P(DispatcherTest, InvalidHandlesAreNeverFollowed) {
    int notAHandle = 0;
    auto bogus = reinterpret_cast<ZLV_HANDLE>(&notAHandle);
    char text[16] = "keep";
    int value = 0;
    EXPECT_EQ(ZLV_CloseLink(bogus), 0);
    EXPECT_EQ(ZLV_CloseLink(nullptr), 0);
    EXPECT_EQ(ZLV_SendCommand(bogus, "command", "VOLM0001", 0, 0, 0), TPX_INVALID_HANDLE);
    EXPECT_EQ(ZLV_QueryNumber(bogus, "command:VOLM????", &value, 0, 0, 0), TPX_INVALID_HANDLE);
    EXPECT_EQ(ZLV_QueryTwoNumbers(bogus, "command:BEZH????", &value, &value, 0, 0, 0), TPX_INVALID_HANDLE);
    EXPECT_EQ(ZLV_QueryText(bogus, "command:INF1????", text, sizeof text), TPX_INVALID_HANDLE);
    EXPECT_EQ(ZLV_CollectIds(bogus, text, 0, 0, 0), TPX_INVALID_HANDLE);
    EXPECT_EQ(ZLV_SetAndCollectIds(bogus, text, 0, 0, 0), TPX_INVALID_HANDLE);
    EXPECT_EQ(ZLV_CommunicateNP(bogus, "VOLM", "?", text, sizeof text, 0), TPX_INVALID_HANDLE);
    EXPECT_STREQ(text, "keep");
    EXPECT_EQ(notAHandle, 0);
}

// Runs each DispatcherTest case twice, over LAN for Brevmoor and over the serial port for
// Caskeline, with the library's name at the end of the test name.
INSTANTIATE_TEST_SUITE_P(Dispatcher, DispatcherTest, ::testing::Values(Library::Brevmoor, Library::Caskeline),
                         LibraryName);

// Interface lists: LAN monitors found by the loopback broadcast, serial ports found by the probe.
class InterfaceLists : public ::testing::Test, public DispatcherFixture {
protected:
    InterfaceLists() : DispatcherFixture(Library::Brevmoor) {}
};

TEST_F(InterfaceLists, DiscoveryFindsEveryLanMonitor) {
    AddMonitor();
    sim::Endpoint& second = hub.addLan("127.0.9.2", 0, sim::Login::With(sim::Login::Mode0));
    hub.addMonitor(second);
    // Port 0 lets a free port be picked, and the returned number is what the library is told to
    // send its broadcast to.
    int port = hub.startDiscovery("127.0.0.1", 0);

    void* list = nullptr;
    int count = ZLV_GetInterfaceList("LAN", port, &list);
    ASSERT_EQ(count, 2);
    ASSERT_NE(list, nullptr);
    auto* entries = static_cast<const ZLV_LAN_INTERFACE*>(list);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> found;
    for (int i = 0; i < count; ++i)
        found.emplace_back(entries[i].ipAddress, entries[i].tcpPort);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found[0], std::make_pair(0x7F000901u, static_cast<std::uint32_t>(endpoint->port())));
    EXPECT_EQ(found[1], std::make_pair(0x7F000902u, static_cast<std::uint32_t>(second.port())));
    // The entries belong to the library and are given back only after they have been copied into
    // found.
    ZLV_ReleaseInterfaceList("LAN", list);
    EXPECT_TRUE(log.Has("Trace: [GetIF] Found 2 interfaces.")) << log.Text();
    EXPECT_TRUE(log.Has("Trace: [ReleaseIF] released."));

    // A found entry opens as "LAN%d.%d.%d.%d:%d".
    Link link(ZLV_OpenLink(("LAN127.0.9.2:" + std::to_string(second.port())).c_str(), 0));
    EXPECT_EQ(ZLV_SendCommand(link.get(), "command", "VOLM0003", 0, 0, 0), TPX_OK);
}

TEST_F(InterfaceLists, DiscoveryWithoutAnswerGivesNoList) {
    AddMonitor();
    int port = hub.startDiscovery("127.0.0.1", 0);
    sim::DiscoverySwitches silent;
    silent.silent = true;
    hub.setDiscoverySwitches(silent);
    // Starts as a non-null pointer, so the null check below proves that the call cleared it.
    void* list = &port;
    EXPECT_EQ(ZLV_GetInterfaceList("LAN", port, &list), 0);
    EXPECT_EQ(list, nullptr);
    ZLV_ReleaseInterfaceList("LAN", nullptr);
    ZLV_ReleaseInterfaceList("LAN", &port); // not from the dispatcher: ignored
    EXPECT_TRUE(log.Has("Trace: [GetIF] Found 0 interfaces.")) << log.Text();
    // An unknown kind of interface and a missing output pointer both give a count of 0.
    EXPECT_EQ(ZLV_GetInterfaceList("USB", 0, &list), 0);
    EXPECT_EQ(ZLV_GetInterfaceList("LAN", port, nullptr), 0);
}

TEST_F(InterfaceLists, ProbeListsTheSerialPorts) {
    // The fixture's own endpoint is a LAN one, so the serial ports come from a second hub that
    // must live until the list has been read.
    sim::Hub serialHub;
    serialHub.addSerial("COM3", Environment::Get().ComFolder());
    serialHub.addSerial("COM12", Environment::Get().ComFolder());
    void* list = nullptr;
    int count = ZLV_GetInterfaceList("COM", 0, &list);
    ASSERT_EQ(count, 2);
    // A COM list is an array of plain port numbers, not of the structures a LAN list holds, so the
    // cast must match the name asked for. The order is by number: as text, COM12 would come before
    // COM3.
    auto* ports = static_cast<const int*>(list);
    EXPECT_EQ(ports[0], 3);
    EXPECT_EQ(ports[1], 12);
    ZLV_ReleaseInterfaceList("COM", list);
}

} // namespace
} // namespace zlvtest
