// "Get Monitor's Information" through the real batch sender, dispatcher and link libraries against simulated
// monitors: one on a loopback address behind a log-in, one on a pseudo-terminal opened as a COM port.

#include "Stellwarden/registry/CMonitorFindDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/named_lock.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "tests/logon/LogonTestSupport.h"
#include "tests/registration/RegistrationTestSupport.h"
#include "tests/support/HeldLockGuard.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QComboBox>
#include <chrono>
#include <cstring>
#include <optional>

namespace {

using Dlg = CMonitorAccountDlg;
using Strings = std::vector<std::string>;

sim::Profile Profile(const std::string& model, const std::string& serial, const std::string& mac, int modelCode) {
    sim::Profile profile;
    profile.model = model;
    profile.serial = serial;
    profile.mac = mac;
    profile.modelCode = modelCode;
    return profile;
}

class MonitorInformation : public RegistrationTest {
protected:
    // The model list and display.ini also hold QVR-7709 (family 7, model 9: asked for both option boards).
    void ListModel7709() {
        WriteBytes(folder_.File("ModelName.txt"), "QVR-5501\r\nQVR-3917\r\nQVR-7709\r\nPELMAR\r\n");
        WriteBytes(programFolder_ + "/display.ini", "[ModelSection]\r\nMODELNUM=2\r\n[Model1]\r\nMODELNAME=QVR-7709\r\n"
                                                    "[Model2]\r\nMODELNAME=QVR-3917\r\n");
    }
    // One RS-232C monitor [001] on the COM port, without ID, registered with the option flags.
    void RegisterSerialMonitor(int comPort, const std::string& model, int optionFlags) {
        TOLVEX_PANEL_DATA monitor = Monitor(1, ("[001] COM" + std::to_string(comPort)).c_str(), 0, model.c_str());
        monitor.interfaceType = 0;
        monitor.comPort = comPort;
        monitor.monitorId = 0;
        monitor.baudRate = 38400;
        monitor.optionFlags = optionFlags;
        WritePanels({monitor});
        WriteGroups(0, {});
    }
    // "Search for Monitors..." on the one COM port, keeping the registered monitors; the boxes shown after it.
    std::vector<std::string> SearchComPort(int comPort, bool monitorsInRoot = true) {
        return Search(comPort, 0, monitorsInRoot);
    }
    // "Search for Monitors..." on the interface chosen (a COM port, the LAN or all of them), the LAN's discovery
    // on discoveryPort (0: the one stored), keeping the registered monitors; the boxes shown after the question.
    std::vector<std::string> Search(int interface, int discoveryPort, bool monitorsInRoot) {
        auto finder = logontest::OnModal<CMonitorFindDlg>([interface, discoveryPort](CMonitorFindDlg& dialog) {
            auto* interfaces = ui::FindControl<QComboBox>(&dialog, CMonitorFindDlg::IDC_INTERFACE);
            interfaces->setCurrentIndex(interfaces->findData(interface));
            if (discoveryPort != 0) {
                logontest::TypeText(&dialog, CMonitorFindDlg::IDC_SEARCH_PORT, std::to_string(discoveryPort));
            }
            logontest::ClickButton(&dialog, ui::IDOK);
        });
        if (monitorsInRoot) {
            prompts_.AnswerMessage(ui::IDNO);
        }
        prompts_.AnswerMessage(ui::IDOK);
        TakeMessages();
        Click(Dlg::IDC_SEARCH);
        EXPECT_TRUE(finder->Ran());
        std::vector<std::string> boxes = TakeMessages();
        if (monitorsInRoot && !boxes.empty()) {
            boxes.erase(boxes.begin()); // the question whether to keep them
        }
        return boxes;
    }

    // One LAN monitor behind the log-in admin / pw1234 on its own loopback address, registered with that log-in.
    void RegisterLanMonitor(const sim::Profile& profile) {
        sim::Endpoint& endpoint = hub_.addLan("127.0.8.21", 0, sim::Login::With(sim::Login::Mode0, "admin", "pw1234"));
        hub_.addMonitor(endpoint, profile, 0);
        TOLVEX_PANEL_DATA monitor = Monitor(1, "[001] 127.0.8.21", 0, "QVR-5501");
        monitor.interfaceType = 1;
        monitor.ipAddress = 0x7F000815u;
        monitor.dataPort = endpoint.port();
        monitor.monitorId = 0;
        std::strcpy(monitor.serialNo, "OLD-SERIAL");
        std::strcpy(monitor.macAddress, "00-00-00-00-00-01");
        std::strcpy(monitor.userName, "admin");
        std::strcpy(monitor.password, "pw1234");
        WritePanels({monitor});
        WriteGroups(0, {});
    }

    sim::Hub hub_;
    dispatchtest::ErrorBoxScript boxes_; // a communication error box fails the test
};

TEST_F(MonitorInformation, LanMonitorBehindALoginIsReadAndStored) {
    RegisterLanMonitor(Profile("QVR-3917", "LAN-77", "00A0B1C2D3E4", 16));
    Open();
    ASSERT_TRUE(MoveCaret(Item(1)));
    Click(Dlg::IDC_GET_INFORMATION);
    EXPECT_TRUE(TakeMessages().empty());
    const TOLVEX_PANEL_DATA stored = StoredPanel(1);
    EXPECT_STREQ("QVR-3917", stored.modelName);
    EXPECT_STREQ("LAN-77", stored.serialNo);
    EXPECT_STREQ("00-A0-B1-C2-D3-E4", stored.macAddress);
    EXPECT_EQ(16, stored.modelCode);
    EXPECT_STREQ("admin", stored.userName);
    EXPECT_STREQ("pw1234", stored.password);
    EXPECT_EQ("QVR-3917", Combo(Dlg::IDC_MODEL)->currentText().toStdString());
    EXPECT_EQ("LAN-77", Edit(Dlg::IDC_SERIAL)->text().toStdString());
    EXPECT_EQ("00-A0-B1-C2-D3-E4", Edit(Dlg::IDC_MAC_ADDRESS)->text().toStdString());
}

// A monitor whose model the list does not hold is refused, and nothing it answered reaches its record.
TEST_F(MonitorInformation, UnsupportedModelLeavesTheRecordAsItWas) {
    RegisterLanMonitor(Profile("QVR-9999", "NEW-SERIAL", "00A0B1C2D3E4", 42));
    Open();
    ASSERT_TRUE(MoveCaret(Item(1)));
    prompts_.AnswerMessage(ui::IDOK);
    Click(Dlg::IDC_GET_INFORMATION);
    EXPECT_EQ(TakeMessages(), Strings{"The following monitor out of support was found.\n\nQVR-9999\n\n"
                                      "The above monitor can not be added."});
    // A later store of the panel keeps what was registered.
    Click(Dlg::IDC_DUMMY);
    dialog_->OnItemClick(Item(1), false);
    ASSERT_TRUE(MoveCaret(dialog_->Tree()->GetRootItem()));
    const TOLVEX_PANEL_DATA stored = StoredPanel(1);
    EXPECT_STREQ("[001] DUMMY 127.0.8.21", stored.name);
    EXPECT_STREQ("QVR-5501", stored.modelName);
    EXPECT_STREQ("OLD-SERIAL", stored.serialNo);
    EXPECT_STREQ("00-00-00-00-00-01", stored.macAddress);
    EXPECT_EQ(1, stored.modelCode);
}

TEST_F(MonitorInformation, SerialMonitorOnAComPortIsRead) {
    sim::Endpoint& chain = hub_.addSerial("COM7", zlvtest::Environment::Get().ComFolder());
    hub_.addMonitor(chain, Profile("QVR-3917", "COM-SN", "00A0B1C2D3E4", 16), 3);
    TOLVEX_PANEL_DATA monitor = Monitor(1, "[001] COM7 ID3", 0, "QVR-5501");
    monitor.interfaceType = 0;
    monitor.comPort = 7;
    monitor.monitorId = 3;
    monitor.baudRate = 38400;
    WritePanels({monitor});
    WriteGroups(0, {});
    Open();
    ASSERT_TRUE(MoveCaret(Item(1)));
    EXPECT_EQ("COM7", Combo(Dlg::IDC_COM_PORT)->currentText().toStdString());
    Click(Dlg::IDC_GET_INFORMATION);
    EXPECT_TRUE(TakeMessages().empty());
    const TOLVEX_PANEL_DATA stored = StoredPanel(1);
    EXPECT_STREQ("[001] COM7 ID3", stored.name);
    EXPECT_STREQ("QVR-3917", stored.modelName);
    EXPECT_STREQ("COM-SN", stored.serialNo);
    // No MAC address is asked of a serial monitor.
    EXPECT_STREQ("", stored.macAddress);
    EXPECT_EQ(16, stored.modelCode);
}

// Enable Power On asks first, then sends the power-on permission to the monitor at the caret.
TEST_F(MonitorInformation, EnablePowerOnAsksThenSendsThePermission) {
    RegisterLanMonitor(Profile("QVR-5501", "LAN-77", "00A0B1C2D3E4", 1));
    Open();
    ASSERT_TRUE(MoveCaret(Item(1)));
    const sim::Monitor& monitor = *hub_.monitors().front();

    prompts_.AnswerMessage(ui::IDCANCEL);
    Click(Dlg::IDC_POWER_ON);
    EXPECT_EQ(TakeMessages().size(), 1u) << "the question";
    EXPECT_TRUE(hub_.received(monitor).empty()) << "cancelled: nothing sent";

    prompts_.AnswerMessage(ui::IDOK);
    Click(Dlg::IDC_POWER_ON);
    EXPECT_EQ(TakeMessages().size(), 1u);
    EXPECT_EQ(hub_.received(monitor), Strings{"RSPW0001"});
}

// The option boards of a family-7 model-9 monitor, read by one rule through "Get Monitor's Information" and the
// search: a board query the monitor refuses ends nothing (no error box, the serial number is still read) and
// leaves that bit as the record had it, which for a monitor the search finds is clear.
TEST_F(MonitorInformation, OptionBoardsAreTakenByOneRuleInBothPaths) {
    ListModel7709();
    struct Case {
        const char* what;
        int board;        // what OPTB answers
        bool slot;        // whether OPTS is answered and its setting taken
        bool refuseBoard; // OPTB answers ERR
        int registered;   // the flags before "Get Monitor's Information"
        int informed;     // after it
        int searched;     // of the monitor the search adds
        bool refuseSlot;  // OPTS answers ERR to its query too
    } cases[] = {
        {"board and slot", 1, true, false, 0, 3, 3, false},
        {"no board any more", 0, true, false, 1, 2, 2, false},
        {"board query refused", 1, true, true, 1, 3, 2, false},
        {"board query refused, none registered", 1, true, true, 0, 2, 2, false},
        // An empty slot reads 0 and refuses its setting: the slot bit is cleared.
        {"empty option slot", 0, false, false, 2, 0, 0, false},
        // A slot query the monitor refuses leaves the bit as the record had it.
        {"option slot query refused", 0, false, false, 2, 2, 0, true},
    };
    int comPort = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++comPort;
        sim::Profile profile = Profile("QVR-7709", "SN-" + std::to_string(comPort), "00A0B1C2D3E4", 9);
        profile.optionBoard = c.board;
        profile.optionSlot = c.slot;
        if (c.refuseSlot)
            profile.deny = {"OPTS"};
        sim::Endpoint& port = hub_.addSerial("COM" + std::to_string(comPort), zlvtest::Environment::Get().ComFolder());
        sim::Monitor& monitor = hub_.addMonitor(port, profile, 0);
        if (c.refuseBoard) {
            sim::FaultRule refuse;
            refuse.code = "OPTB";
            refuse.dir = "query";
            refuse.fault = "err";
            refuse.count = -1;
            monitor.addFault(refuse);
        }
        RegisterSerialMonitor(comPort, "QVR-7709", c.registered);
        Open();
        ASSERT_TRUE(MoveCaret(Item(1)));
        Click(Dlg::IDC_GET_INFORMATION);
        EXPECT_TRUE(TakeMessages().empty());
        const TOLVEX_PANEL_DATA informed = StoredPanel(1);
        EXPECT_EQ(c.informed, informed.optionFlags);
        EXPECT_EQ("SN-" + std::to_string(comPort), std::string(informed.serialNo));
        EXPECT_EQ(9, informed.modelCode);

        EXPECT_EQ(SearchComPort(comPort), Strings{"Found 1 monitor(s)."});
        const std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
        ASSERT_EQ(2u, stored.size());
        EXPECT_EQ(c.searched, stored[1].optionFlags);
        EXPECT_EQ("SN-" + std::to_string(comPort), std::string(stored[1].serialNo));
        EXPECT_TRUE(boxes_.Seen().empty());
    }
}

// A search of one COM port that finds nothing says why in words: the port cannot be opened, nothing on it
// identified itself, or the lock folder's guard, kept by another process, let no link be locked.
TEST_F(MonitorInformation, AnEmptyComPortSearchIsExplained) {
    ListModel7709();
    sim::Endpoint& silent = hub_.addSerial("COM31", zlvtest::Environment::Get().ComFolder());
    sim::Monitor& refusing = hub_.addMonitor(silent, Profile("QVR-7709", "X", "00A0B1C2D3E4", 9), 0);
    sim::FaultRule refuse;
    refuse.code = "POWR";
    refuse.fault = "err";
    refuse.count = -1;
    refusing.addFault(refuse);
    WritePanels({});
    WriteGroups(0, {});
    Open();
    const std::string guard = platform::GetLockFolder() + "/.guard";
    struct Case {
        int comPort;
        bool guardKept;
        std::string box;
    } cases[] = {
        {30, false,
         "Found no monitor: COM30 cannot be opened.\r\nThe PC may have no such port, or another application may "
         "be using COM30."},
        {31, false,
         "Found no monitor: no monitor on COM31 identified itself.\r\nPlease check whether RS-232C cable is "
         "connected to COM31 and the monitor, and the baud rate."},
        {31, true,
         "Found no monitor: the links to the monitors cannot be locked.\r\nThe lock file " + guard +
             " cannot be used: another process has held it for 2 seconds."},
    };
    for (const Case& c : cases) {
        std::optional<stelltest::HeldLockGuard> holder;
        if (c.guardKept) {
            holder.emplace(guard);
            ASSERT_TRUE(holder->Held());
        }
        EXPECT_EQ(SearchComPort(c.comPort, false), Strings{c.box});
        EXPECT_TRUE(StoredPanels().empty());
    }
}

// A search whose monitors the registry cannot take, because it holds 999, says so as the import does; those it
// can take are counted first. Two LAN monitors are found with 998 registered, then again with 999.
TEST_F(MonitorInformation, ASearchIntoAFullRegistrySaysTheRegistryIsFull) {
    ListModel7709();
    for (const char* address : {"127.0.8.31", "127.0.8.32"}) {
        hub_.addMonitor(hub_.addLan(address, 0, sim::Login::With(sim::Login::Mode0)),
                        Profile("QVR-7709", std::string("SN-") + address, "00A0B1C2D3E4", 9), 0);
    }
    const int discoveryPort = hub_.startDiscovery("127.0.0.1", 0);
    RegisterNumberedMonitors(998);
    Open();
    struct Step {
        const char* what;
        Strings boxes;
    } const steps[] = {
        {"998 registered",
         {"Found 1 monitor(s).\r\nNo more than 999 monitors can be registered: 1 monitor(s) that "
          "answered could not be added."}},
        {"999 registered",
         {"No more than 999 monitors can be registered: 2 monitor(s) that answered could not be "
          "added."}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(Search(CMonitorFindDlg::kLanInterface, discoveryPort, true), step.boxes);
        const std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
        ASSERT_EQ(999u, stored.size());
        EXPECT_STREQ("[999] 127.0.8.31", stored.back().name);
        EXPECT_STREQ("SN-127.0.8.31", stored.back().serialNo);
    }
    EXPECT_NE(nullptr, Item(999));
    EXPECT_TRUE(boxes_.Seen().empty());
}

// The lock folder's guard kept by another process lets no link of the search be locked: an "(All)" search ends at
// the first place it cannot lock instead of waiting for the guard at each of its 257 places, and says why after
// what it found. Kept from the start, nothing is found; taken after the first LAN monitor was added, while the
// second one's link is held by another handle, that monitor is counted.
TEST_F(MonitorInformation, AnAllSearchEndsAtOnceWhenTheLockFolderLetsNoLinkBeLocked) {
    ListModel7709();
    std::vector<std::string> interfaceNames;
    for (const char* address : {"127.0.8.41", "127.0.8.42"}) {
        sim::Endpoint& endpoint = hub_.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
        hub_.addMonitor(endpoint, Profile("QVR-7709", std::string("SN-") + address, "00A0B1C2D3E4", 9), 0);
        interfaceNames.push_back("LAN" + std::string(address) + ":" + std::to_string(endpoint.port()));
    }
    const int discoveryPort = hub_.startDiscovery("127.0.0.1", 0);
    WritePanels({});
    WriteGroups(0, {});
    Open();
    const std::string guard = platform::GetLockFolder() + "/.guard";
    const std::string why = "the links to the monitors cannot be locked.\r\nThe lock file " + guard +
                            " cannot be used: another process has held it for 2 seconds.";
    struct Case {
        const char* what;
        bool guardFromTheStart;
        Strings boxes;
        size_t stored;
    } const cases[] = {
        {"kept from the start", true, {"Found no monitor: " + why}, 0},
        {"taken after the first monitor", false, {"Found 1 monitor(s).\r\nThe search ended early: " + why}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<stelltest::HeldLockGuard> holder;
        zlvtest::Link secondHeld;
        if (c.guardFromTheStart) {
            holder.emplace(guard);
            ASSERT_TRUE(holder->Held());
        } else {
            secondHeld = ZLV_OpenLink(interfaceNames[1].c_str(), 0);
            ASSERT_TRUE(secondHeld);
        }
        dispatchtest::WhenReady takeGuard([&] { return !holder && Item(1) != nullptr; },
                                          [&] { holder.emplace(guard); });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Search(CMonitorFindDlg::kAllInterfaces, discoveryPort, false), c.boxes);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60))
            << "the guard was waited for at more places";
        EXPECT_EQ(nullptr, dispatchtest::VisibleProgressWindow());
        EXPECT_EQ(c.stored, StoredPanels().size());
        ASSERT_TRUE(holder && holder->Held());
        EXPECT_TRUE(holder->Release());
    }
    EXPECT_TRUE(boxes_.Seen().empty());
}

} // namespace
