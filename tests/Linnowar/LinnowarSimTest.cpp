// The LINWA_ exports end to end: libLinnowar over the real dispatcher and link libraries, against a simulated
// monitor on a loopback TCP endpoint (Brevmoor) and on a pseudo-terminal reached as COM7 (Caskeline), with the
// short time-outs of a test Zelvarin.ini. Connect, send, read numbers and texts in both text forms, and the box
// of each failure.
#include "Linnowar/Linnowar.h"
#include "outside/Zelvarin/Zelvarin.h"
#include "platform/message_sink.h"
#include "platform/named_lock.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/Zelvarin/DispatcherFixture.h"
#include "tests/support/HeldLockGuard.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using zlvtest::DispatcherFixture;
using zlvtest::Library;

// The address is packed with its first part in the top byte: 0x7F is 127, 0x00 is 0, 0x09 is 9 and
// 0x01 is 1.
constexpr std::uint32_t kLoopback9_1 = 0x7F000901u; // DispatcherFixture::kAddress, 127.0.9.1
constexpr const char* kCannotConnect = "Cannot connect.\nPlease confirm setting.";

// A simulated monitor link, the library's owner window and its boxes, and the tree item of the monitor.
class LinnowarFixture : public DispatcherFixture {
public:
    // The body runs after the base fixture and the members are built, so owner_ is alive when its
    // address is handed over and endpoint exists when Panel asks for its port.
    explicit LinnowarFixture(Library library) : DispatcherFixture(library) {
        LINWA_Initialize(&owner_);
        monitor_ = Panel(0);
        // The list holds the address of monitor_, not a copy. A test can therefore change or
        // reassign monitor_ later, and the next LINWA_Connect(&list_) sees the new settings.
        list_ = {&monitor_};
    }
    // Many tests end with their connection open. It is closed here while the simulated endpoint
    // and the message recorder still exist, since members and base are destroyed after this body.
    // Disconnecting with nothing open is allowed and returns 1.
    ~LinnowarFixture() { LINWA_Dissconnect(); }

    // The tree item of the simulated monitor: 127.0.9.1 at the endpoint's port, or COM7 at 9600 bit/s.
    PANEL_DATA Panel(int monitorId) const {
        PANEL_DATA panel(kPanelKindMonitor);
        // Type 1 selects the LAN fields and 0 the serial ones. Both sets are filled in whichever
        // link is under test, so one item serves either parameter.
        panel.interfaceType = Lan() ? 1 : 0;
        panel.ipAddress = kLoopback9_1;
        panel.dataPort = endpoint->port();
        panel.comPort = 7;
        panel.baudRate = 9600;
        panel.monitorId = monitorId;
        return panel;
    }

    // Returns the box texts in the order shown and checks on the way that each box has the common
    // caption, icon, button and owner. A box with another caption, such as the refusal of a second
    // connect, would fail here, so that test reads boxes_.Requests() directly.
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const platform::MessageRequest& box : boxes_.Requests()) {
            EXPECT_EQ(box.caption, "Error Information");
            EXPECT_EQ(box.icon, platform::MessageIcon::Warning);
            EXPECT_EQ(box.buttons, platform::MessageButtons::Ok);
            EXPECT_EQ(box.owner, &owner_);
            texts.push_back(box.text);
        }
        return texts;
    }

    int owner_ = 0; // stands for the owner window
    platform::MessageRecorder boxes_;
    PANEL_DATA monitor_{kPanelKindMonitor};
    PanelDataArray list_;
};

// LinnowarFixture is not itself a googletest class, so suites with different parameter types, or
// with none, can share it. Each suite supplies the test base and passes the link library on.
class LinnowarSim : public ::testing::TestWithParam<Library>, public LinnowarFixture {
protected:
    LinnowarSim() : LinnowarFixture(GetParam()) {}
};

TEST_P(LinnowarSim, ConnectsSendsReadsAndDisconnects) {
    sim::Monitor& monitor = AddMonitor();
    // These two settings are what the MPOS query below returns as its pair of numbers, 30 first
    // and 40 second.
    monitor.set("MHPS", 30);
    monitor.set("MVPS", 40);
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(LINWA_Connect(&list_), 1);
    EXPECT_EQ(Received(), std::vector<std::string>{"POWR????"}) << "the check asks for the power";

    EXPECT_EQ(LINWA_SetCommandA("VLMP0020"), 1);
    EXPECT_EQ(monitor.get("VLMP"), 20);
    // The outputs start at -1, which is none of the expected answers, so a call that reports
    // success without writing its output is caught.
    int value = -1;
    EXPECT_EQ(LINWA_GetNumberA("VLMP????", &value), 1);
    EXPECT_EQ(value, 20);
    int x = -1;
    int y = -1;
    EXPECT_EQ(LINWA_GetNumber2A("MPOS????", &x, &y), 1);
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    char text[64] = "";
    EXPECT_EQ(LINWA_GetStringExA("SRNO????", text, sizeof text), 1);
    EXPECT_STREQ(text, "SX0000001");
    const std::string trace = ::testing::internal::GetCapturedStderr();
    EXPECT_THAT(trace, HasSubstr(Lan() ? "Open Lan Port : IP(127.0.9.1) Port(" + std::to_string(endpoint->port()) +
                                             ") UserName(\n"
                                       : "Open Serial Port : COM7\n"));
    // One unbroken string is searched for, so the trace must hold these lines in this order with
    // nothing in between.
    EXPECT_THAT(trace, HasSubstr("Send Command : VLMP0020\n"
                                 "Send Command : VLMP????\nNumber : 20\n"
                                 "Send Command : MPOS????\nNumber : 30, 40\n"
                                 "Send Command : SRNO????\nReturn Data : SX0000001\n"));

    // The wide forms.
    EXPECT_EQ(LINWA_SetCommandW(L"VLMP0011"), 1);
    EXPECT_EQ(monitor.get("VLMP"), 11);
    EXPECT_EQ(LINWA_GetNumberW(L"VLMP????", &value), 1);
    EXPECT_EQ(value, 11);
    // The outputs are passed the other way round on purpose of the check: y still holds 40 from
    // the narrow call, so it can become 30 only if this call writes it.
    EXPECT_EQ(LINWA_GetNumber2W(L"MPOS????", &y, &x), 1);
    EXPECT_EQ(y, 30);
    wchar_t wide[64] = L"";
    EXPECT_EQ(LINWA_GetStringExW(L"INF1????", wide, 64), 1);
    EXPECT_STREQ(wide, L"QVR-3917");
    // The size counts wide characters, not bytes. With room for 5, the 8 characters of QVR-3917
    // are cut to 4 plus the terminator, and the call still returns 1.
    wchar_t shortBuffer[5];
    EXPECT_EQ(LINWA_GetStringExW(L"INF1????", shortBuffer, 5), 1);
    EXPECT_STREQ(shortBuffer, L"QVR-") << "size - 1 characters and the terminator";
    EXPECT_EQ(boxes_.Count(), 0u);

    // Clearing the hub's log here makes the later Received() cover just what follows. After the
    // disconnect a command and a query return 0 without traffic and without a box, while a second
    // disconnect still returns 1.
    hub.clearLog();
    EXPECT_EQ(LINWA_Dissconnect(), 1);
    if (Lan())
        EXPECT_TRUE(log.Has("Trace: LAN Closed")) << log.Text();
    else
        EXPECT_TRUE(log.Has("Trace: COM port Closed")) << log.Text();
    EXPECT_EQ(LINWA_SetCommandA("VLMP0001"), 0);
    EXPECT_EQ(LINWA_GetNumberA("VLMP????", &value), 0);
    EXPECT_EQ(LINWA_Dissconnect(), 1);
    EXPECT_TRUE(Received().empty());
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_P(LinnowarSim, MonitorWithIdSpeaksTheNewForm) {
    sim::Monitor& monitor = AddMonitor(1);
    // Assigned in place because list_ points at monitor_. The ID in the item has to match the one
    // the simulated monitor was added with.
    monitor_ = Panel(1);
    ASSERT_EQ(LINWA_Connect(&list_), 1) << ::testing::PrintToString(BoxTexts());
    EXPECT_EQ(LINWA_SetCommandA("VLMP0020"), 1);
    EXPECT_EQ(monitor.get("VLMP"), 20);
    int value = -1;
    EXPECT_EQ(LINWA_GetNumberA("VLMP????", &value), 1);
    EXPECT_EQ(value, 20);
    std::vector<sim::LogLine> lines =
        hub.log({.endpoint = {}, .monitor = {}, .receivedOnly = true, .commandsOnly = true});
    // Without this check an empty log would let the loop below pass without testing a single line.
    ASSERT_FALSE(lines.empty());
    for (const sim::LogLine& line : lines)
        EXPECT_EQ(line.kind, sim::LineKind::Np) << line.text;
}

TEST_P(LinnowarSim, ConnectsToTheChosenElement) {
    AddMonitor();
    // Element 0 is made unreachable on both kinds of link, so a connect that ignored the index and
    // took the first element would fail.
    PANEL_DATA elsewhere = Panel(0);
    elsewhere.ipAddress = 0x7F0009C8u; // 127.0.9.200: nothing listens there
    elsewhere.comPort = 99;
    PanelDataArray list{&elsewhere, &monitor_};
    // A list of two has the indexes 0 and 1. An index just past the end or below zero gives 0
    // quietly, with no box and no attempt that would block the valid connect after it.
    EXPECT_EQ(LINWA_Connect2(&list, 2), 0);
    EXPECT_EQ(LINWA_Connect2(&list, -1), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_EQ(LINWA_Connect2(&list, 1), 1);
    // A second connect is refused while the first is open, even for the same element. Its box has
    // its own caption and leaves the open link usable, which the query below confirms.
    EXPECT_EQ(LINWA_Connect2(&list, 1), 0);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Requests()[0].caption, "Linnowar");
    EXPECT_EQ(boxes_.Requests()[0].text, "Already exist connection.");
    int value = -1;
    EXPECT_EQ(LINWA_GetNumberA("POWR????", &value), 1) << "the first connection stays";
    EXPECT_EQ(value, 1);
}

// A failed check: the link is closed, the box gives the reason and the connect text, and the next connect is
// not refused.
struct CheckCase {
    const char* name;
    bool lanOnly; // a LAN log-in case
    // Runs after the monitor is added and before the connect. It may add a fault to the hub, set a
    // log-in on the endpoint or change monitor_, which the list points at.
    std::function<void(LinnowarFixture&)> arrange;
    const char* reason; // the box's first line, nullptr for none
    bool clears;        // the fault goes after one try, so a second connect succeeds
};

// The fault is tied to the POWR query because that is what LINWA_Connect sends as its check, so it
// strikes during the connect itself. The text matters for the "value" fault, where it replaces the
// number in the reply.
sim::FaultRule PowerQueryFault(const char* fault, const char* text = "") {
    sim::FaultRule rule = DispatcherFixture::Fault("POWR", "query", fault);
    rule.text = text;
    return rule;
}

const CheckCase kCheckCases[] = {
    {"NoReply", false, [](LinnowarFixture& f) { f.hub.addFault(PowerQueryFault("silence")); }, "time out.", true},
    {"Err", false, [](LinnowarFixture& f) { f.hub.addFault(PowerQueryFault("err")); }, "Monitor return \"ERR\" code.",
     true},
    {"Locked", false, [](LinnowarFixture& f) { f.hub.addFault(PowerQueryFault("locked")); }, "Interface is locked.",
     true},
    {"Unselected", false, [](LinnowarFixture& f) { f.hub.addFault(PowerQueryFault("unselected")); },
     "Unsellected error.", true},
    {"NotANumber", false, [](LinnowarFixture& f) { f.hub.addFault(PowerQueryFault("value", "garbage")); }, nullptr,
     true},
    {"CannotOpen", false,
     [](LinnowarFixture& f) {
         // The LAN fields and the COM port are all made unusable, so the same case fails on either
         // link. These settings stay wrong, hence no second connect is expected to succeed.
         f.monitor_.ipAddress = 0x7F0009C8u; // nothing listens on 127.0.9.200
         f.monitor_.dataPort = 1;
         f.monitor_.comPort = 99;
     },
     "Cannot open interface.", false},
    {"LoginRefused", true,
     [](LinnowarFixture& f) {
         f.endpoint->setLogin(sim::Login::With(sim::Login::Mode0, "admin", "secret"));
         f.monitor_.userName = "admin";
         f.monitor_.password = "wrong";
     },
     "Authcation is failed.", false},
    {"AccessDenied", true,
     [](LinnowarFixture& f) {
         sim::Login login = sim::Login::With(sim::Login::Mode0);
         login.firstChunk = "Your access is denied.";
         f.endpoint->setLogin(login);
     },
     "Access is denyed.", false},
};

// googletest finds this by argument-dependent lookup and prints the case's name in messages.
// Without it the parameter would appear as a dump of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case on each link it applies to.
std::vector<std::tuple<Library, CheckCase>> CheckCasesByLink() {
    // Brevmoor gets all eight cases and Caskeline the six that are not LAN log-in cases, which
    // makes fourteen tests.
    std::vector<std::tuple<Library, CheckCase>> cases;
    for (Library library : {Library::Brevmoor, Library::Caskeline}) {
        for (const CheckCase& c : kCheckCases) {
            if (library == Library::Brevmoor || !c.lanOnly)
                cases.emplace_back(library, c);
        }
    }
    return cases;
}

class CheckFailure : public ::testing::TestWithParam<std::tuple<Library, CheckCase>>, public LinnowarFixture {
protected:
    CheckFailure() : LinnowarFixture(std::get<0>(GetParam())) {}
};

TEST_P(CheckFailure, ClosesTheLinkAndShowsItsBox) {
    const CheckCase& c = std::get<1>(GetParam());
    AddMonitor();
    c.arrange(*this);
    EXPECT_EQ(LINWA_Connect(&list_), 0);
    // For NoReply this gives "time out.\nCannot connect.\nPlease confirm setting." A case with no
    // reason, such as NotANumber, expects the connect text alone.
    const std::string expected = c.reason ? std::string(c.reason) + "\n" + kCannotConnect : kCannotConnect;
    // ElementsAre also fixes the count: a failed check shows exactly one box, not one for the
    // reason and another for the connect.
    EXPECT_THAT(BoxTexts(), ElementsAre(expected));
    int value = 0;
    EXPECT_EQ(LINWA_GetNumberA("POWR????", &value), 0) << "no connection is kept";
    if (c.clears) {
        // The fault was used up by the first try. Had that try kept its link, this call would be
        // refused as an existing connection and add a second box.
        EXPECT_EQ(LINWA_Connect(&list_), 1) << "the failed connect left nothing open";
        EXPECT_EQ(boxes_.Count(), 1u);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, CheckFailure, ::testing::ValuesIn(CheckCasesByLink()), [](const auto& info) {
    // googletest accepts only letters, digits and underscores in these names and needs them
    // unique, so the link goes in front: Brevmoor_NoReply and Caskeline_NoReply.
    return std::string(std::get<0>(info.param) == Library::Brevmoor ? "Brevmoor_" : "Caskeline_") +
           std::get<1>(info.param).name;
});

// Each fault is added just before the call it is meant to hit, and all five failures happen on one
// connection. The box texts are compared together at the end, so their order must follow the order
// of the calls.
TEST_P(LinnowarSim, CommandFailuresHaveTheirBoxesAndKeepTheConnection) {
    AddMonitor();
    ASSERT_EQ(LINWA_Connect(&list_), 1);
    hub.addFault(DispatcherFixture::Fault("VLMP", "set", "err"));
    EXPECT_EQ(LINWA_SetCommandA("VLMP0020"), 0);
    hub.clearLog();
    EXPECT_EQ(LINWA_SetCommandA("VLMP0020\r\nPOWR0000"), 0);
    EXPECT_TRUE(Received().empty()) << "nothing of a command with a line break is sent";
    hub.addFault(PowerQueryFault("value", "garbage"));
    int value = -1;
    EXPECT_EQ(LINWA_GetNumberA("POWR????", &value), 0);
    // A reply that is not a number leaves the caller's variable as it was.
    EXPECT_EQ(value, -1);
    hub.addFault(DispatcherFixture::Fault("INF1", "query", "silence"));
    char text[32] = "";
    EXPECT_EQ(LINWA_GetStringExA("INF1????", text, sizeof text), 0);
    hub.addFault(DispatcherFixture::Fault("MPOS", "query", "locked"));
    int y = -1;
    EXPECT_EQ(LINWA_GetNumber2A("MPOS????", &value, &y), 0);
    EXPECT_THAT(BoxTexts(),
                ElementsAre("Monitor return \"ERR\" code.\nCommand Error.", "Data is invalid.\nCommand Error.",
                            "Command Error.", "time out.\nCommand Error.", "Interface is locked.\nCommand Error."));

    // The serial number ID query fails quietly (this monitor has none: ERR).
    boxes_.Clear();
    EXPECT_EQ(LINWA_GetStringExA("SRID????", text, sizeof text), 0);
    EXPECT_EQ(boxes_.Count(), 0u);
    // The query works without a new connect, which shows that none of the failures above closed
    // the link.
    EXPECT_EQ(LINWA_GetNumberA("POWR????", &value), 1);
    EXPECT_EQ(value, 1);
}

TEST_P(LinnowarSim, HeldLinkGivesCannotOpenPort) {
    AddMonitor();
    // Another user of the dispatcher holds the link lock (on its own thread, as locks belong to threads).
    std::mutex mutex;
    std::condition_variable changed;
    bool opened = false;
    bool release = false;
    std::thread holder([&] {
        // The link is declared before the lock, so at the end of the thread the mutex is released
        // first and the link closed after it. The wait below gives up the mutex but keeps the link
        // open.
        zlvtest::Link link(ZLV_OpenLinkEx(Interface().c_str(), nullptr, nullptr, 0, nullptr));
        std::unique_lock lock(mutex);
        opened = static_cast<bool>(link);
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
    });
    {
        std::unique_lock lock(mutex);
        // The predicate covers the case where the holder has opened and notified before this wait
        // begins; a bare wait would miss that signal.
        changed.wait(lock, [&] { return opened; });
    }
    EXPECT_EQ(LINWA_Connect(&list_), 0);
    EXPECT_THAT(BoxTexts(), ElementsAre("Cannot open port."));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    // Joining guarantees that the holder's link has been closed, and with it the link lock given
    // up, before the next connect tries to take it.
    holder.join();
    EXPECT_EQ(LINWA_Connect(&list_), 1);
}

// The lock folder's guard kept by another process: the open is refused after the guard's bounded wait, and the
// box names the guard, not a busy port. Once the guard is free the same connect works.
class LinnowarGuardHeld : public ::testing::Test, public LinnowarFixture {
protected:
    LinnowarGuardHeld() : LinnowarFixture(Library::Brevmoor) {}
};

TEST_F(LinnowarGuardHeld, TheBoxNamesTheGuard) {
    AddMonitor();
    // A connection earlier in the session, before the guard is taken.
    ASSERT_EQ(LINWA_Connect(&list_), 1);
    LINWA_Dissconnect();
    // The count includes the check of the connection above. The later comparison is against this
    // number and not against zero.
    const std::size_t asked = Received().size();
    const std::string guard = platform::GetLockFolder() + "/.guard";
    stelltest::HeldLockGuard holder(guard);
    ASSERT_TRUE(holder.Held());
    EXPECT_EQ(LINWA_Connect(&list_), 0);
    const std::vector<std::string> texts = BoxTexts();
    ASSERT_EQ(texts.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests a prefix. The
    // rest of the text, after "another process", is left open.
    EXPECT_EQ(texts[0].rfind("Cannot open port.\nThe lock file " + guard + " cannot be used: another process", 0), 0u)
        << texts[0];
    EXPECT_EQ(Received().size(), asked) << "nothing reaches the monitor";
    EXPECT_TRUE(holder.Release());
    EXPECT_EQ(LINWA_Connect(&list_), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, LinnowarSim, ::testing::Values(Library::Brevmoor, Library::Caskeline),
                         zlvtest::LibraryName);

// A process that ends with its connection open closes it on the way out, before the link libraries go.
TEST(LinnowarExit, OpenConnectionIsClosedWhenTheProcessEnds) {
    DispatcherFixture f(Library::Brevmoor);
    f.AddMonitor();
    platform::Process helper;
    ASSERT_TRUE(helper.Start(platform::PathAppend(platform::GetProgramFolder(), "linnowar_exit_helper"),
                             {"127.0.9.1", std::to_string(f.endpoint->port())}));
    int exitCode = -1;
    // The wait is bounded, so a helper that hangs while closing fails the test instead of stalling
    // the run.
    ASSERT_EQ(helper.Wait(30000, &exitCode), platform::Process::WaitResult::Exited);
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(f.Received(), std::vector<std::string>{"POWR????"});
    // The helper makes no call to LINWA_Dissconnect, so this trace can come only from the closing
    // done as its process ends.
    EXPECT_TRUE(f.log.Has("Trace: LAN Closed")) << f.log.Text();
}

} // namespace
