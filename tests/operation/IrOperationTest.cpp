// The remote-control simulation page, shown by the operation tab control in its host, offscreen: remote keys
// over a link of their own to monitors of a serial chain on a pseudo-terminal, and the brightness and volume
// steps through the real batch sender, with the keys each simulated monitor received and the page's log.
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/operation/COperationTabCtrl.h"
#include "Stellwarden/operation/tabs/CIRButton.h"
#include "Stellwarden/operation/tabs/OperationStrings.h"
#include "platform/named_lock.h"
#include "tests/operation/OperationTestSupport.h"
#include "tests/support/HeldLockGuard.h"
#include "tests/support/PaintCount.h"
#include "tests/support/WindowAnswerWatch.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <optional>
#include <thread>

namespace {

using Strings = std::vector<std::string>;
using Id = CIROperation;

constexpr int kComPort = 21;

// A remote key gets no reply: the keys a monitor logged once count of them have arrived (or waitMs has passed).
std::vector<int> Codes(const sim::Monitor& monitor, size_t count, int waitMs = 2000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (monitor.remoteKeys().size() < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::vector<int> codes;
    for (const sim::RemoteKey& key : monitor.remoteKeys())
        codes.push_back(key.code);
    return codes;
}

// A rule by which a simulated monitor answers the command's query with the fault.
sim::FaultRule QueryFault(const std::string& code, const std::string& fault, int delayMs = 0) {
    sim::FaultRule rule;
    rule.code = code;
    rule.dir = "query";
    rule.fault = fault;
    rule.delayMs = delayMs;
    return rule;
}

// How long a test waits for the box about a link that failed (the open's lock wait and the lock folder check).
constexpr int kBoxWaitMs = 15000;

// What keeps the chain's port from a key: another handle's link, the lock folder's guard kept by another process,
// or the port device itself kept by another program.
enum class PortKeeper { Link, LockGuard, Device };

class HeldPort {
public:
    explicit HeldPort(PortKeeper keeper) {
        const std::string port = "COM" + std::to_string(kComPort);
        switch (keeper) {
        case PortKeeper::Link:
            link_ = ZLV_OpenLink(port.c_str(), 0);
            break;
        case PortKeeper::LockGuard:
            process_.emplace(platform::GetLockFolder() + "/.guard");
            break;
        case PortKeeper::Device:
            // An exclusive advisory lock on the device, as another serial program keeps it.
            process_.emplace(zlvtest::Environment::Get().ComFolder() + "/" + port);
            break;
        }
    }
    bool Held() const { return link_ ? true : process_ && process_->Held(); }
    void Release() {
        link_.Close();
        if (process_) {
            EXPECT_TRUE(process_->Release());
        }
    }

private:
    zlvtest::Link link_;
    std::optional<stelltest::HeldLockGuard> process_;
};

class IrPageTest : public OperationTabTest {
protected:
    void SetUp() override {
        OperationTabTest::SetUp();
        theAppSettings.RCSimulation = 1;
    }
    void TearDown() override {
        theAppSettings.RCSimulation = 0;
        OperationTabTest::TearDown();
    }

    // Monitors [001], [002], ... with these IDs on one serial chain, then a LAN monitor when lan is set.
    void AddChain(const std::vector<int>& ids, bool lan = false) {
        sim::Endpoint& chain = hub.addSerial("COM" + std::to_string(kComPort), env.ComFolder());
        std::vector<TOLVEX_PANEL_DATA> records;
        int number = 0;
        for (int id : ids) {
            ++number;
            monitors.push_back({number, &hub.addMonitor(chain, {}, id)});
            TOLVEX_PANEL_DATA record = Monitor(number, ("[00" + std::to_string(number) + "] Monitor").c_str());
            record.interfaceType = 0;
            record.comPort = kComPort;
            record.baudRate = 9600;
            record.monitorId = id;
            records.push_back(record);
        }
        if (lan) {
            ++number;
            const std::string address = "127.0.21." + std::to_string(number);
            sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            monitors.push_back({number, &hub.addMonitor(endpoint)});
            TOLVEX_PANEL_DATA record = Monitor(number, ("[00" + std::to_string(number) + "] Lan").c_str());
            record.interfaceType = 1;
            record.ipAddress = dispatchtest::Ipv4(address);
            record.dataPort = endpoint.port();
            records.push_back(record);
        }
        WritePanels(records);
    }
    // The tab control (single or multi mode) with the chosen monitors, the RC SIMULATION tab shown.
    void OpenRc(bool multi, const std::vector<int>& chosen) {
        OpenTabs(multi);
        for (int number : chosen)
            Select(number);
        ShowSelection(1, true);
        hub.clearLog(); // what the CONTROL tab, shown first, reads is not this page's
        ClickTab(tabs->GetItemCount() - 1);
        ASSERT_EQ(tabs->CurrentPage(), &tabs->RcSimulationPage());
    }
    CIROperation& Page() { return tabs->RcSimulationPage(); }
    // A click on the key through the host window, as the pointer makes it.
    void Press(int id) {
        pointer::Click(Page().Key(id));
        EXPECT_TRUE(pointer::PointerFree());
    }
    // Every received flag that a key marks as unread, set.
    void MarkAllRead() {
        for (int* flag : {&settings.control.received, &settings.screen.received, &settings.picture.received,
                          &settings.cmsHue.received, &settings.cmsSaturation.received, &settings.cmsValue.received,
                          &settings.audio.received, &settings.setup.received, &settings.option.received,
                          &settings.function.received, &settings.setup.sensorReceived})
            *flag = 1;
    }
    int ReadFlags() const {
        int sum = 0;
        for (int flag : {settings.control.received, settings.screen.received, settings.picture.received,
                         settings.cmsHue.received, settings.cmsSaturation.received, settings.cmsValue.received,
                         settings.audio.received, settings.setup.received, settings.option.received,
                         settings.function.received, settings.setup.sensorReceived})
            sum += flag;
        return sum;
    }
};

TEST_F(IrPageTest, ARemoteKeyGoesToTheSelectedMonitorOfTheChainOnPressAndRelease) {
    AddChain({1, 2});
    OpenRc(false, {2});
    EXPECT_EQ(Received(1), Strings{"+2,1,0,IDST,????,XX"}) << "the page reads the ID the keys use";
    EXPECT_EQ(settings.IDST, 2);
    EXPECT_EQ(settings.rcReceived, 1);

    MarkAllRead();
    hub.clearLog();
    Press(Id::kMenuKeyId);
    Press(Id::kUpKeyId);
    EXPECT_EQ(Codes(*monitors[1].sim, 4), (std::vector<int>{6, 0, 9, 0}));
    EXPECT_EQ(Received(1), (Strings{"+2,0,R,,6,XX", "+2,0,R,,0,XX", "+2,0,R,,9,XX", "+2,0,R,,0,XX"}));
    EXPECT_TRUE(Codes(*monitors[0].sim, 0).empty());
    EXPECT_EQ(ReadFlags(), 0) << "every other page reads its monitor again";
    EXPECT_EQ(settings.rcReceived, 1);
    EXPECT_TRUE(prompts_.Calls().empty());
}

// Without a received ID (the record was reset) the key goes to the monitor's registered ID, not to every
// monitor of the chain.
TEST_F(IrPageTest, WithoutAReceivedIdTheKeyGoesToTheRegisteredId) {
    AddChain({1, 2});
    OpenRc(false, {2});
    settings.IDST = 0;
    hub.clearLog();
    Press(Id::kSizeKeyId);
    EXPECT_EQ(Codes(*monitors[1].sim, 2), (std::vector<int>{1, 0}));
    EXPECT_EQ(Received(1), (Strings{"+2,0,R,,1,XX", "+2,0,R,,0,XX"}));
    EXPECT_TRUE(Codes(*monitors[0].sim, 0).empty());
}

TEST_F(IrPageTest, StepKeysStepEverySelectedMonitorAndLogTheResult) {
    AddChain({1, 2, 3});
    monitors[0].sim->set("VOLM", 31);
    monitors[1].sim->set("VOLM", 12);
    monitors[0].sim->set("VLMP", 0);
    monitors[1].sim->set("VLMP", 20);
    monitors[2].sim->addFault(QueryFault("VLMP", "unselected"));
    OpenRc(true, {1, 2, 3});
    EXPECT_TRUE(Page().Key(Id::kVolumeUpKeyId)->isEnabled());
    EXPECT_FALSE(Page().Key(Id::kMenuKeyId)->isEnabled()) << "remote keys only in single mode";

    hub.clearLog();
    MarkAllRead();
    Press(Id::kVolumeUpKeyId);
    EXPECT_EQ(Page().LogText(), "VOL +\n[001] 31\n[002] 12 --> 13\n[003] 15 --> 16\n");
    EXPECT_EQ(Received(0), Strings{"+1,1,0,VOLM,????,XX"}) << "at the limit nothing is set";
    EXPECT_EQ(Received(1), (Strings{"+2,1,0,VOLM,????,XX", "+2,1,0,VOLM,0013,XX"}));
    EXPECT_EQ(ReadFlags(), 0);

    Press(Id::kBrightDownKeyId);
    EXPECT_EQ(Page().LogText(), "BRIGHT -\n[001] 00\n[002] 20 --> 19\n[003] NG\n");
    EXPECT_EQ(monitors[1].sim->get("VLMP"), 19);
    EXPECT_TRUE(prompts_.Calls().empty()) << "a failed step raises no box";
}

TEST_F(IrPageTest, RemoteKeysAreOffForALanCaretAndNeedAMonitor) {
    AddChain({1}, true);
    OpenRc(false, {2});
    EXPECT_FALSE(Page().Key(Id::kMenuKeyId)->isEnabled());
    EXPECT_TRUE(Page().Key(Id::kVolumeDownKeyId)->isEnabled());

    // A monitor name longer than five bytes is cut in the log.
    Press(Id::kVolumeDownKeyId);
    EXPECT_EQ(Page().LogText(), "VOL -\n[002] 15 --> 14\n");

    // With no monitor ticked (the tab control then shows its message page instead, so only the key handler is
    // reached): the message for the press and for the release.
    tree->SetCheckMode(true);
    tabs->SetMultiMode(true);
    ClickTab(tabs->GetItemCount() - 1);
    const size_t before = prompts_.Calls().size();
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    EXPECT_FALSE(Page().KeyEvent(Page().Key(Id::kVolumeUpKeyId)->Code(), false));
    EXPECT_FALSE(Page().KeyEvent(Page().Key(Id::kVolumeUpKeyId)->Code(), true));
    ASSERT_EQ(prompts_.Calls().size(), before + 2);
    EXPECT_EQ(prompts_.Calls()[before].message.textId, kIdsSelectMonitor);
    EXPECT_EQ(prompts_.Calls()[before].Icon(), ui::MB_ICONERROR);
}

// The step runs under its progress window while the button is still held; a release made while that window is
// up reaches no window. The click still steps once, and the pointer is free for the rest of the window.
TEST_F(IrPageTest, AStepKeyClickStepsOnceAndLeavesThePointerFreeWhenTheProgressWindowTookTheRelease) {
    AddChain({1});
    monitors[0].sim->set("VLMP", 10);
    monitors[0].sim->set("VOLM", 5);
    // The brightness answers slowly, so that the release comes while the progress window is up.
    monitors[0].sim->addFault(QueryFault("VLMP", "wait", 300));
    OpenRc(false, {1});
    hub.clearLog();
    // A button of the window beside the page, as the main window's page buttons are.
    auto* elsewhere = new QPushButton("Video Wall", host.get());
    elsewhere->setGeometry(10, 640, 120, 30);
    elsewhere->show();
    int elsewhereClicks = 0;
    QObject::connect(elsewhere, &QPushButton::clicked, [&] { ++elsewhereClicks; });
    CIRButton* bright = Page().Key(Id::kBrightUpKeyId);
    CIRButton* volume = Page().Key(Id::kVolumeUpKeyId);
    auto* log = ui::FindControl<QPlainTextEdit>(&Page(), Id::kLogId);

    // While the progress window is up: the release over the key, then a click on VOL + and on the other button,
    // all kept from the window beneath.
    bool modalWhileHeld = false;
    dispatchtest::WhenReady duringStep([] { return dispatchtest::VisibleProgressWindow() != nullptr; },
                                       [&] {
                                           modalWhileHeld = QApplication::activeModalWidget() != nullptr;
                                           pointer::Release(bright);
                                           pointer::Click(volume);
                                           pointer::Click(elsewhere);
                                       });
    pointer::Press(bright);
    ASSERT_TRUE(duringStep.Ran());
    EXPECT_TRUE(modalWhileHeld);
    EXPECT_TRUE(pointer::PointerFree());
    EXPECT_FALSE(bright->isDown());
    EXPECT_FALSE(bright->IsPressed());
    EXPECT_EQ(monitors[0].sim->get("VLMP"), 11);
    EXPECT_EQ(Page().LogText(), "BRIGHT +\n[001] 10 --> 11\n");

    // Clicks elsewhere now do what they do, and nothing steps the backlight again.
    Press(Id::kVolumeUpKeyId);
    EXPECT_EQ(Page().LogText(), "VOL +\n[001] 05 --> 06\n");
    pointer::Click(log->viewport());
    pointer::Click(elsewhere);
    EXPECT_EQ(elsewhereClicks, 1);
    EXPECT_TRUE(pointer::PointerFree());
    EXPECT_EQ(monitors[0].sim->get("VLMP"), 11);
    EXPECT_EQ(monitors[0].sim->get("VOLM"), 6);
    EXPECT_EQ(Received(0),
              (Strings{"+1,1,0,VLMP,????,XX", "+1,1,0,VLMP,0011,XX", "+1,1,0,VOLM,????,XX", "+1,1,0,VOLM,0006,XX"}));
    EXPECT_TRUE(prompts_.Calls().empty());
}

// A remote key whose link cannot be opened is reported in the batch sender's communication error box, once a
// click: the port's link held by another handle (Abort: nothing reaches the monitor, and the release sends nothing
// either), the lock folder's guard kept by another process, named (Retry once it is free: the key arrives), or the
// port device itself kept by another program, which the key meets only at its send (Retry once it is free). Either
// way the other pages read their monitor again, and the pointer is left free.
TEST_F(IrPageTest, ARemoteKeyWhoseLinkCannotBeOpenedIsReportedInTheErrorBox) {
    AddChain({1});
    OpenRc(false, {1});
    const std::string guard = platform::GetLockFolder() + "/.guard";
    const std::string portBusy = "Monitor Name : [001] Monitor\n\nSkarnwell Server or another module may use COM21 "
                                 "Port.\nPlease retry after a little wait.\n";
    struct Case {
        const char* what;
        PortKeeper keeper;
        dispatchtest::Choice answer;
        std::string box;
        std::vector<int> codes;
    } const cases[] = {
        {"port held by another handle", PortKeeper::Link, dispatchtest::Choice::Abort, portBusy, {}},
        {"guard kept by another process",
         PortKeeper::LockGuard,
         dispatchtest::Choice::Retry,
         "Monitor Name : [001] Monitor\n\nThe link to this monitor cannot be locked.\nThe lock file " + guard +
             " cannot be used: another process has held it for 2 seconds.\n",
         {6, 0}},
        {"port device kept by another program", PortKeeper::Device, dispatchtest::Choice::Retry, portBusy, {6, 0}},
        {"port device kept, abandoned", PortKeeper::Device, dispatchtest::Choice::Abort, portBusy, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldPort held(c.keeper);
        ASSERT_TRUE(held.Held());
        const size_t keysBefore = monitors[0].sim->remoteKeys().size();
        MarkAllRead();
        const size_t seen = boxes.Seen().size();
        boxes.Answer(c.answer, [&] { held.Release(); });
        Press(Id::kMenuKeyId);
        // The key goes on its own thread: the box comes once its link has failed.
        ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Seen().size() == seen + 1; }, kBoxWaitMs));
        EXPECT_EQ(boxes.Seen().back().message, c.box);
        EXPECT_FALSE(boxes.Seen().back().skipMonitorEnabled);
        const std::vector<int> codes = Codes(*monitors[0].sim, keysBefore + c.codes.size());
        EXPECT_EQ(std::vector<int>(codes.begin() + static_cast<std::ptrdiff_t>(keysBefore), codes.end()), c.codes);
        EXPECT_EQ(ReadFlags(), 0);
        EXPECT_FALSE(Page().Key(Id::kMenuKeyId)->IsPressed());
    }
    // The port free again: the next click reaches the monitor without a box.
    Press(Id::kMenuKeyId);
    EXPECT_EQ(Codes(*monitors[0].sim, 6), (std::vector<int>{6, 0, 6, 0, 6, 0}));
    EXPECT_TRUE(pointer::PointerFree());
    EXPECT_TRUE(prompts_.Calls().empty());
}

// While a remote key waits for its port, held by another handle for a while, the window goes on: a timer started
// before the click fires promptly, the window draws what it is asked to, and a second key clicked meanwhile waits its
// turn. Leaving the page for another tab then reads that page's monitor behind the keys. Once the port is free both
// keys arrive in the order clicked, each press before its release.
TEST_F(IrPageTest, TheWindowAnswersWhileAKeyWaitsForItsPort) {
    env.WriteIni({{"Common.OpenTimeout", "30"}});
    AddChain({1});
    OpenRc(false, {1});
    MarkAllRead();
    const sim::Monitor& monitor = *monitors[0].sim;
    HeldPort held(PortKeeper::Link);
    ASSERT_TRUE(held.Held());
    CIRButton* menu = Page().Key(Id::kMenuKeyId);
    stelltest::PaintCount paints(menu);

    size_t keysWhenFired = 0;
    const stelltest::FirstFiring firing([&] { keysWhenFired = monitor.remoteKeys().size(); }); // before the click
    Press(Id::kMenuKeyId);
    // The key waits: the window draws what it is asked to draw meanwhile.
    const int paintsBefore = paints.Count();
    menu->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return firing.After() && paints.Count() > paintsBefore; }, 2000));
    EXPECT_LT(*firing.After(), stelltest::kAnswersPromptly);
    EXPECT_EQ(keysWhenFired, 0u) << "the key was still waiting for its port";
    EXPECT_FALSE(menu->isDown());
    EXPECT_TRUE(monitor.remoteKeys().empty());

    Press(Id::kUpKeyId);
    EXPECT_TRUE(monitor.remoteKeys().empty());
    // The CONTROL tab reads its monitor again under its progress window, which waits for the port too; the port
    // goes free while that window is up.
    dispatchtest::WhenReady freeThePort([] { return dispatchtest::VisibleProgressWindow() != nullptr; },
                                        [&] { held.Release(); });
    ClickTab(0);
    EXPECT_TRUE(freeThePort.Ran());
    EXPECT_NE(tabs->CurrentPage(), &Page());
    EXPECT_EQ(Codes(monitor, 4, 10000), (std::vector<int>{6, 0, 9, 0}));
    EXPECT_TRUE(pointer::PointerFree());
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_TRUE(prompts_.Calls().empty());
}

// Closing the window while a key waits for its port neither waits for the port's time-out nor leaves anything to
// send the key later: with the port's link held by another handle, and with the port device kept by another
// program (the key then waits at its send, trying the port once a second).
TEST_F(IrPageTest, ClosingTheWindowWhileAKeyWaitsNeitherHangsNorSendsItLater) {
    env.WriteIni({{"Common.OpenTimeout", "30"}});
    AddChain({1});
    for (const PortKeeper keeper : {PortKeeper::Link, PortKeeper::Device}) {
        SCOPED_TRACE(keeper == PortKeeper::Link ? "port held by another handle" : "port device kept");
        OpenRc(false, {1});
        HeldPort held(keeper);
        ASSERT_TRUE(held.Held());
        Press(Id::kMenuKeyId);
        QTest::qWait(500); // the key is in its wait
        const auto closing = std::chrono::steady_clock::now();
        host.reset();
        tabs = nullptr;
        EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
        held.Release();
        QTest::qWait(300);
        EXPECT_TRUE(monitors[0].sim->remoteKeys().empty());
        EXPECT_TRUE(pointer::PointerFree());
    }
    EXPECT_TRUE(boxes.Seen().empty());
}

// A key still held down when the box about its link comes up is let go: the box keeps the pointer's release from
// it. After Retry the press and then the release arrive, the key is drawn up, and the late release of the button
// sends nothing more.
TEST_F(IrPageTest, AKeyHeldWhenTheErrorBoxComesUpIsLetGo) {
    AddChain({1});
    OpenRc(false, {1});
    HeldPort held(PortKeeper::Link);
    ASSERT_TRUE(held.Held());
    CIRButton* menu = Page().Key(Id::kMenuKeyId);
    bool heldWhenAsked = false;
    boxes.Answer(dispatchtest::Choice::Retry, [&] {
        heldWhenAsked = QGuiApplication::mouseButtons() & Qt::LeftButton;
        held.Release();
    });
    pointer::Press(menu);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Seen().size() == 1; }, kBoxWaitMs));
    EXPECT_TRUE(heldWhenAsked);
    EXPECT_FALSE(menu->IsPressed());
    EXPECT_FALSE(menu->isDown());
    EXPECT_EQ(Codes(*monitors[0].sim, 2), (std::vector<int>{6, 0}));
    pointer::Release(menu);
    QTest::qWait(300);
    EXPECT_EQ(Codes(*monitors[0].sim, 2), (std::vector<int>{6, 0}));
    EXPECT_TRUE(pointer::PointerFree());
}

} // namespace
