// The calibration page in a host window, offscreen, over its own monitor tree, data folder and program folder
// (Calibration.ini and display.ini), against simulated LAN monitors: the fixture of the page and tab tests.
#pragma once

#include "FakeCalibrator.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "tests/operation/OperationTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QTabBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

// The models of the test's display.ini.
inline constexpr char kGammaModel[] = "QVR-7706";    // CALIBTYPE 2, takes TXDP
inline constexpr char kPointsModel[] = "QVR-3917";   // CALIBTYPE 1
inline constexpr char kPlainModel[] = "QVR-5501";    // CALIBTYPE 0, knows no TXDP
inline constexpr char kUnlistedModel[] = "QVR-7707"; // not in display.ini

inline constexpr int kSwitchIds[] = {CCalibrationDlg::kDisplayIdGroupId,       CCalibrationDlg::kDisplayIdOnId,
                                     CCalibrationDlg::kDisplayIdOffId,         CCalibrationDlg::kDisplayPatternGroupId,
                                     CCalibrationDlg::kDisplayPatternOnId,     CCalibrationDlg::kDisplayPatternOffId,
                                     CCalibrationDlg::kBrightnessId,           CCalibrationDlg::kBrightnessLabelId,
                                     CCalibrationDlg::kCalibrationModeGroupId, CCalibrationDlg::kCalibrationModeOnId,
                                     CCalibrationDlg::kCalibrationModeOffId};

struct MonitorSpec {
    std::string model;
    std::string name = "";   // default "[00n] Monitor"
    std::string serial = ""; // default "SN00n"
};

class CalibrationPageTest : public OperationPageTest {
protected:
    void SetUp() override {
        OperationPageTest::SetUp();
        WriteProgramFile("display.ini", "[ModelSection]\r\nMODELNUM=3\r\n"
                                        "[Model1]\r\nMODELNAME=QVR-7706\r\nCALIBTYPE=2\r\n"
                                        "[Model2]\r\nMODELNAME=QVR-3917\r\nCALIBTYPE=1\r\nCALIBPOINTNUM=6\r\n"
                                        "[Model3]\r\nMODELNAME=QVR-5501\r\nCALIBTYPE=0\r\n");
        kinds.Install();
    }
    void TearDown() override {
        page = nullptr;
        OperationPageTest::TearDown();
    }

    void WriteProgramFile(const std::string& name, const std::string& text) {
        std::ofstream(programFolder_ + "/" + name, std::ios::binary) << text;
    }
    // LAN monitors numbered from 1, each on a loopback address of its own.
    void AddMonitors(const std::vector<MonitorSpec>& specs) {
        std::vector<TOLVEX_PANEL_DATA> records;
        for (std::size_t i = 0; i < specs.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            const std::string address = "127.0.21." + std::to_string(number);
            sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
            monitors.push_back({number, &hub.addMonitor(endpoint, newProfile)});
            const std::string name =
                specs[i].name.empty() ? "[00" + std::to_string(number) + "] Monitor" : specs[i].name;
            TOLVEX_PANEL_DATA record = Monitor(number, name.c_str(), 0, specs[i].model.c_str());
            const std::string serial = specs[i].serial.empty() ? "SN00" + std::to_string(number) : specs[i].serial;
            std::snprintf(record.serialNo, sizeof record.serialNo, "%s", serial == "-" ? "" : serial.c_str());
            record.interfaceType = 1;
            record.ipAddress = dispatchtest::Ipv4(address);
            record.dataPort = endpoint.port();
            records.push_back(record);
        }
        WritePanels(records);
    }
    void OpenCalibrationPage() {
        host = std::make_unique<QWidget>();
        host->resize(1100, 800);
        page = new CCalibrationDlg;
        ASSERT_TRUE(page->Create(host.get()));
        page->show();
        host->show();
        hub.clearLog();
    }
    // Single mode: the caret on the monitor. Multi mode: its check box ticked, as a click does.
    void Choose(int number) {
        HTREEITEM item = page->Tree().FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        if (page->Tree().IsCheckMode()) {
            page->Tree().SetCheck(item, true);
            page->OnItemClick(item, true);
        } else {
            page->Tree().SelectItemByData(page->Tree().GetItemData(item));
        }
    }
    void Click(int id) { QTest::mouseClick(ui::FindControl<QAbstractButton>(page, id), Qt::LeftButton); }
    bool Enabled(int id) { return ui::FindControlWidget(page, id)->isEnabled(); }
    std::vector<bool> SwitchStates() {
        std::vector<bool> states;
        for (const int id : kSwitchIds)
            states.push_back(Enabled(id));
        return states;
    }
    static std::vector<bool> AllSwitches(bool enabled) { return std::vector<bool>(std::size(kSwitchIds), enabled); }
    // The operator clicks the tab at index.
    void ClickTab(int index) { page->Tabs().TabBar()->setCurrentIndex(index); }
    // The operator picks the brightness list's entry at index.
    void ChooseBrightness(int index) {
        QComboBox& list = page->BrightnessList();
        list.setCurrentIndex(index);
        emit list.activated(index);
    }
    std::vector<int> MessageIds() {
        std::vector<int> ids;
        for (const ui::PromptCall& call : prompts_.Calls())
            ids.push_back(call.message.textId);
        return ids;
    }
    // The preset file of monitor number, with the display pattern on or not.
    void WritePreset(int number, bool patternOn) {
        HTREEITEM item = page->Tree().FindItemByNumber(number, false);
        ASSERT_NE(item, nullptr);
        const std::string path = CalibrationPresetPath(*page->Tree().GetItemData(item));
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << "[CalibrationSection]\r\nType=5\r\n"
                                              << (patternOn ? "[PatternDisp]\r\nOn=1\r\n" : "");
    }
    std::string TabStatus(CCalibrationStatusTab& tab) { return tab.StatusText(); }
    static std::string Text(int id) { return ui::LoadResString(id); }

    // What the simulated counterpart of each new monitor starts from.
    sim::Profile newProfile;
    calpagetest::KindsReset resetKinds;
    calpagetest::FakeKinds kinds;
    CCalibrationDlg* page = nullptr;
};
