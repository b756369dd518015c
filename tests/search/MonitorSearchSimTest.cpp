// Whole searches: the real worker under the real progress window, through the real dispatcher and link libraries,
// against simulated monitors on their own loopback addresses (found by the discovery, sent to 127.0.0.1 only) and
// daisy chains on pseudo-terminals opened as COM ports; found monitors go into the real tree and store.

#include "Stellwarden/dispatch/WorkerNotify.h"
#include "Stellwarden/registry/MonitorSearch.h"
#include "platform/profile.h"
#include "tests/search/SearchTestSupport.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/window_message.h"

#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <future>
#include <numeric>
#include <utility>

namespace {

using Strings = std::vector<std::string>;

constexpr char kDisplayIni[] = "[ModelSection]\r\nMODELNUM=5\r\n"
                               "[Model1]\r\nMODELNAME=QVR-3917\r\n[Model2]\r\nMODELNAME=QVR-7709\r\n"
                               "[Model3]\r\nMODELNAME=QVR-5501\r\n[Model4]\r\nMODELNAME=PELMAR\r\n"
                               "[Model5]\r\nMODELNAME=QVR-9901\r\n";

std::uint32_t Ipv4(int a, int b, int c, int d) {
    return static_cast<std::uint32_t>(a) << 24 | static_cast<std::uint32_t>(b) << 16 |
           static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(d);
}

sim::Profile Profile(const std::string& model, const std::string& serial, const std::string& mac = "00A0B1C2D3E4",
                     int modelCode = 2) {
    sim::Profile profile;
    profile.model = model;
    profile.serial = serial;
    profile.mac = mac;
    profile.modelCode = modelCode;
    return profile;
}

class MonitorSearchSim : public SearchTest {
protected:
    void SetUp() override {
        SearchTest::SetUp();
        WriteProgramFile("display.ini", kDisplayIni);
        tree_ = MakeTree(CPanelTreeCtrl::kModeRegistration);
    }

    std::string ComFolder() const { return zlvtest::Environment::Get().ComFolder(); }

    // A LAN monitor on an endpoint of its own; answers the discovery once it runs.
    sim::Monitor& AddLan(const std::string& address, const sim::Profile& profile, int id = 0) {
        sim::Endpoint& endpoint = hub_.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        ports_[address] = endpoint.port();
        return hub_.addMonitor(endpoint, profile, id);
    }
    // The discovery responder on a free port of 127.0.0.1, stored as the search port.
    void StartDiscovery() {
        const int port = hub_.startDiscovery("127.0.0.1", 0);
        ASSERT_TRUE(platform::WriteProfileString("Config", "SearchPort", std::to_string(port), ConfigIni()));
    }

    int Search(const std::vector<int>& entries, bool daisyChain, int baudRate = 38400) {
        return RunMonitorSearch(tree_.get(), entries, daisyChain, baudRate, &rejected_);
    }

    sim::Hub hub_;
    std::map<std::string, int> ports_;
    std::unique_ptr<TestTree> tree_;
    Strings rejected_;
};

// Every monitor of a demo-like site: three LAN monitors found by the discovery (visited by address, numerically)
// and a chain of three on a COM port whose IDs the search numbers, looked for on "(All)": the LAN and COM1-256.
TEST_F(MonitorSearchSim, AllInterfacesRegisterEveryMonitorWithItsIdentity) {
    AddLan("127.0.7.10", Profile("QVR-3917", "LAN-B", "00A0B1C2D3E5", 16));
    AddLan("127.0.7.9", Profile("QVR-3917", "LAN-A", "00a0b1c2d3e4", 16));
    AddLan("127.0.7.11", Profile("QVR-5501", "LAN-C", "0010203040AB", 5));
    StartDiscovery();
    sim::Endpoint& chain = hub_.addSerial("COM5", ComFolder());
    hub_.addMonitor(chain, Profile("QVR-3917", "COM-1"), 4);
    hub_.addMonitor(chain, Profile("QVR-7709", "COM-2"), 7);
    hub_.addMonitor(chain, Profile("QVR-5501", "COM-3"), 9);

    std::vector<int> entries(257);
    std::iota(entries.begin(), entries.end(), 0);
    EXPECT_EQ(6, Search(entries, true));
    EXPECT_TRUE(rejected_.empty());

    struct Expected {
        const char* name;
        const char* model;
        const char* serial;
        const char* mac;
        int modelCode;
        int interfaceType;
        std::uint32_t ip;
        int comPort;
        int id;
    };
    const Expected expected[] = {
        {"[001] 127.0.7.9", "QVR-3917", "LAN-A", "00-a0-b1-c2-d3-e4", 16, 1, Ipv4(127, 0, 7, 9), 1, 0},
        {"[002] 127.0.7.10", "QVR-3917", "LAN-B", "00-A0-B1-C2-D3-E5", 16, 1, Ipv4(127, 0, 7, 10), 1, 0},
        {"[003] 127.0.7.11", "QVR-5501", "LAN-C", "00-10-20-30-40-AB", 5, 1, Ipv4(127, 0, 7, 11), 1, 0},
        {"[004] COM5 ID1", "QVR-3917", "COM-1", "", 2, 0, Ipv4(192, 168, 0, 10), 5, 1},
        {"[005] COM5 ID2", "QVR-7709", "COM-2", "", 2, 0, Ipv4(192, 168, 0, 10), 5, 2},
        {"[006] COM5 ID3", "QVR-5501", "COM-3", "", 2, 0, Ipv4(192, 168, 0, 10), 5, 3},
    };
    const std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    ASSERT_EQ(6u, stored.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        const TOLVEX_PANEL_DATA& m = stored[i];
        const Expected& e = expected[i];
        EXPECT_EQ(static_cast<int>(i) + 1, m.number);
        EXPECT_STREQ(e.name, m.name);
        EXPECT_STREQ(e.model, m.modelName) << e.name;
        EXPECT_STREQ(e.serial, m.serialNo) << e.name;
        EXPECT_STREQ(e.mac, m.macAddress) << e.name;
        EXPECT_EQ(e.modelCode, m.modelCode) << e.name;
        EXPECT_EQ(e.interfaceType, m.interfaceType) << e.name;
        EXPECT_EQ(e.ip, m.ipAddress) << e.name;
        EXPECT_EQ(e.comPort, m.comPort) << e.name;
        EXPECT_EQ(e.id, m.monitorId) << e.name;
        EXPECT_EQ(38400, m.baudRate) << e.name;
        EXPECT_EQ(1, m.inUse) << e.name;
        EXPECT_EQ(0, m.parentGroup) << e.name;
    }
    EXPECT_EQ(ports_["127.0.7.9"], stored[0].dataPort);
    EXPECT_EQ(ports_["127.0.7.11"], stored[2].dataPort);
    // The chain was numbered once its IDs were collected; MACA is asked of LAN monitors only.
    const Strings lines = hub_.received(chain);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "IDST???+"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "IDST001+"));
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "MACA????"));
    // The tree shows them too, in the root.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6}), ChildNumbers(*tree_, tree_->GetRootItem()));
}

// Models the table does not list are not added; each name is reported once. Option boards, hostile texts and a
// MAC that is not twelve hexadecimal digits.
TEST_F(MonitorSearchSim, UnlistedModelsAreRejectedAndTextsMadeSafe) {
    AddLan("127.0.8.2", Profile("QVR-2306", "X1"));
    AddLan("127.0.8.3", Profile("QVR-2306", "X2"));
    sim::Profile boards = Profile("QVR-7709", "../../victim*", "00A0B1C2D3");
    boards.optionBoard = 1;
    boards.optionSlot = true;
    sim::Monitor& withBoards = AddLan("127.0.8.4", boards);
    sim::Monitor& plain = AddLan("127.0.8.5", Profile("QVR-5501", "S5"));
    AddLan("127.0.8.6", Profile("QVR/../7709", "S6"));
    StartDiscovery();

    EXPECT_EQ(2, Search({0}, false));
    EXPECT_EQ((Strings{"QVR-2306", "QVR____7709"}), rejected_);
    const std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    ASSERT_EQ(2u, stored.size());
    EXPECT_STREQ("QVR-7709", stored[0].modelName);
    EXPECT_STREQ("______victim_", stored[0].serialNo);
    EXPECT_STREQ("", stored[0].macAddress);
    EXPECT_EQ(3, stored[0].optionFlags);
    EXPECT_STREQ("QVR-5501", stored[1].modelName);
    EXPECT_EQ(0, stored[1].optionFlags);
    const Strings boardLines = hub_.received(withBoards);
    EXPECT_NE(boardLines.end(), std::find(boardLines.begin(), boardLines.end(), "OPTS0000"));
    // Only family 7 is asked for boards.
    const Strings plainLines = hub_.received(plain);
    EXPECT_EQ(plainLines.end(), std::find(plainLines.begin(), plainLines.end(), "OPTB????"));
}

// Monitors that are registered but not put in use: one answering through its other interface (UNSELECTED), whose
// remaining queries are left out, and a model the rules know outside families 3 to 7.
TEST_F(MonitorSearchSim, OtherInterfaceAndOtherFamiliesAreNotInUse) {
    sim::Monitor& elsewhere = AddLan("127.0.11.2", Profile("QVR-3917", "U1"));
    AddLan("127.0.11.3", Profile("QVR-9901", "F9", "00A0B1C2D3E9", 9));
    StartDiscovery();
    sim::FaultRule unselected;
    unselected.code = "SRNO";
    unselected.dir = "query";
    unselected.fault = "unselected";
    unselected.monitor = elsewhere.name();
    unselected.count = -1;
    hub_.addFault(unselected);

    EXPECT_EQ(2, Search({0}, false));
    const std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    ASSERT_EQ(2u, stored.size());
    EXPECT_STREQ("QVR-3917", stored[0].modelName);
    EXPECT_EQ(0, stored[0].inUse);
    EXPECT_STREQ("", stored[0].serialNo);
    EXPECT_STREQ("", stored[0].macAddress);
    const Strings lines = hub_.received(elsewhere);
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "MDEL????"));
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "MACA????"));
    EXPECT_STREQ("QVR-9901", stored[1].modelName);
    EXPECT_EQ(0, stored[1].inUse);
    EXPECT_STREQ("F9", stored[1].serialNo);
    EXPECT_EQ(9, stored[1].modelCode);
    EXPECT_STREQ("00-A0-B1-C2-D3-E9", stored[1].macAddress);
}

// A television-type monitor is registered at the speed it answered at, without serial number, after power-on by
// command was enabled.
TEST_F(MonitorSearchSim, PelmarIsRegisteredAtTheSpeedItWasFoundAt) {
    sim::Endpoint& port = hub_.addSerial("COM6", ComFolder());
    sim::Monitor& tv = hub_.addMonitor(port, Profile("PELMAR", "TV-1"));

    EXPECT_EQ(1, Search({6}, true, 19200));
    const std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    ASSERT_EQ(1u, stored.size());
    EXPECT_STREQ("PELMAR", stored[0].modelName);
    EXPECT_STREQ("", stored[0].serialNo);
    EXPECT_EQ(19200, stored[0].baudRate);
    EXPECT_EQ(6, stored[0].comPort);
    EXPECT_EQ(0, stored[0].monitorId);
    const Strings lines = hub_.received(tv);
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "RSPW0001"));
    EXPECT_EQ(lines.end(), std::find(lines.begin(), lines.end(), "IDST???+"));
}

// How a chain's ID list turns into monitors.
TEST_F(MonitorSearchSim, ChainsWithoutTheBoxOrWithOneIdGiveOneMonitorWithoutId) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        bool daisyChain;
    };
    const Case cases[] = {
        {"three, box not ticked", {1, 2, 3}, false},
        {"a single ID 5, box ticked", {5}, true},
    };
    int comPort = 7;
    for (const Case& c : cases) {
        const std::string com = "COM" + std::to_string(comPort);
        sim::Endpoint& chain = hub_.addSerial(com, ComFolder());
        for (const int id : c.ids) {
            hub_.addMonitor(chain, Profile("QVR-3917", "C" + std::to_string(id)), id);
        }
        EXPECT_EQ(1, Search({comPort}, c.daisyChain)) << c.what;
        const TOLVEX_PANEL_DATA added = StoredPanels().back();
        EXPECT_EQ(comPort, added.comPort) << c.what;
        EXPECT_EQ(0, added.monitorId) << c.what;
        EXPECT_STREQ("QVR-3917", added.modelName) << c.what;
        ++comPort;
    }
}

// Without a model table nothing can be added; an empty search shows nothing at all.
TEST_F(MonitorSearchSim, MissingModelTableRejectsEveryModel) {
    std::remove((programFolder_ + "/display.ini").c_str());
    AddLan("127.0.9.2", Profile("QVR-3917", "A"));
    StartDiscovery();
    EXPECT_EQ(0, Search({0}, false));
    EXPECT_EQ((Strings{"QVR-3917"}), rejected_);
    EXPECT_TRUE(StoredPanels().empty());

    EXPECT_EQ(0, Search({}, false));
    EXPECT_EQ(nullptr, QApplication::activeModalWidget());
}

// The notices the worker posts to its progress window, in order, and the thread that changes the tree.
TEST_F(MonitorSearchSim, WorkerReportsItsProgress) {
    AddLan("127.0.10.2", Profile("QVR-3917", "A"));
    StartDiscovery();
    sim::Endpoint& chain = hub_.addSerial("COM9", ComFolder());
    hub_.addMonitor(chain, Profile("QVR-3917", "C1"), 1);
    hub_.addMonitor(chain, Profile("QVR-3917", "C2"), 2);
    hub_.addMonitor(chain, Profile("QVR-3917", "C3"), 3);

    QWidget window;
    std::vector<std::pair<int, long>> notices;
    auto* messages = new ui::WindowMessageMap(&window);
    messages->On(WM_WORKER_NOTIFY, [&](ui::WPARAM code, ui::LPARAM value) {
        notices.emplace_back(static_cast<int>(code), static_cast<long>(value));
    });
    const std::vector<int> entries = {0, 8, 9};
    ST_SEARCH_JOB job;
    job.tree = tree_.get();
    job.entries = &entries;
    job.progressWindow = &window;
    job.daisyChain = true;
    job.rejected = &rejected_;
    std::future<int> worker = std::async(std::launch::async, [&] { return MonitorSearchThreadProc(&job); });
    while (worker.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(4, worker.get());

    using N = std::pair<int, long>;
    const std::vector<N> expected = {{COMM_NOTIFY_MONITOR_COUNT, 4},
                                     {COMM_NOTIFY_MONITOR, 1},
                                     // The LAN monitor: opened, probed, its one ID.
                                     {COMM_NOTIFY_MONITOR, 1},
                                     {COMM_NOTIFY_COMMAND, 0},
                                     {COMM_NOTIFY_COMMAND, 10},
                                     {COMM_NOTIFY_COMMAND, 10},
                                     // The LAN entry itself; COM8, where nothing answers (the link opens before it
                                     // talks); the chain on COM9 with three IDs.
                                     {COMM_NOTIFY_MONITOR, 1},
                                     {COMM_NOTIFY_MONITOR, 2},
                                     {COMM_NOTIFY_COMMAND, 0},
                                     {COMM_NOTIFY_COMMAND, 20},
                                     {COMM_NOTIFY_MONITOR, 3},
                                     {COMM_NOTIFY_COMMAND, 0},
                                     {COMM_NOTIFY_COMMAND, 10},
                                     {COMM_NOTIFY_COMMAND, 10},
                                     {COMM_NOTIFY_COMMAND, 13},
                                     {COMM_NOTIFY_COMMAND, 17},
                                     {COMM_NOTIFY_DONE, 0}};
    EXPECT_EQ(expected, notices);
}

} // namespace
