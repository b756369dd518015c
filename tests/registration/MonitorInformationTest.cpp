// "Get Monitor's Information" through the real batch sender, dispatcher and link libraries against simulated
// monitors: one on a loopback address behind a log-in, one on a pseudo-terminal opened as a COM port.

#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/registration/RegistrationTestSupport.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/prompt_flags.h"

#include <cstring>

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

} // namespace
