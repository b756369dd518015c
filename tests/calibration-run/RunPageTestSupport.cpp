/*
 * Sets up, drives and takes down a calibration page over a simulated monitor. SetUpRun must come
 * first, as it writes the settings and starts the operator timer. AddRunMonitor then sets the
 * monitor that OpenPage dereferences to attach the colorimeter. While a run waits inside the event
 * loop, the timer keeps calling Operate, which answers the windows and records them for the test
 * to compare. TearDown stops that timer before the page goes.
 */
#include "tests/calibration-run/RunPageTestSupport.h"

#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/pages/CColorPatternDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "outside/instruments/InstrumentBackends.h"
#include "ui/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace runtest {

void RunPageTest::SetUpRun(bool makeLog) {
    OperationPageTest::SetUp();
    std::ofstream(programFolder_ + "/Calibration.ini", std::ios::binary)
        << "[AppSection]\r\nMakeLog=" << (makeLog ? 1 : 0) << "\r\nCalibrationExecuteMode=0\r\n"
        << "[InstrumentSection]\r\nInstNum=1\r\nInst1=I1\r\n";
    int owner = 0;
    LINWA_Initialize(&owner);
    // Five milliseconds between looks at the open windows; a tick needs a running event loop, so
    // nothing is answered while the test code itself blocks.
    operatorTimer.setInterval(5);
    QObject::connect(&operatorTimer, &QTimer::timeout, [this] { Operate(); });
    operatorTimer.start();
}

// The timer and the clock callback go first, so that neither calls back into the test while the
// page and its host are being destroyed.
void RunPageTest::TearDown() {
    operatorTimer.stop();
    clock.onWait = nullptr;
    calibrationPage = nullptr;
    host.reset();
    LINWA_Dissconnect();
    ::unsetenv(instruments::kBackendSetting);
    OperationPageTest::TearDown();
}

sim::Monitor& RunPageTest::AddRunMonitor(const char* model, const std::string& address, const char* serial) {
    sim::Endpoint& endpoint = hub.addLan(address, 0, sim::Login::With(sim::Login::Mode0));
    endpoint.setSwitch("restartDropsLink", "0");
    sim::Profile profile;
    profile.model = model;
    profile.serial = serial;
    profile.optionSlot = true;
    sim = &hub.addMonitor(endpoint, profile);
    monitors.push_back({1, sim});
    TOLVEX_PANEL_DATA record = Monitor(1, "[001] Lobby", 0, model);
    std::snprintf(record.serialNo, sizeof record.serialNo, "%s", serial);
    record.interfaceType = 1;
    record.ipAddress = dispatchtest::Ipv4(address);
    // Taken from the endpoint itself, so the stored record and the simulator agree on the port.
    record.dataPort = endpoint.port();
    WritePanels({record});
    return *sim;
}

// A failed ASSERT leaves only this function, so the caller goes on with whatever was set up until
// then.
void RunPageTest::OpenPage() {
    colorimeter = &hub.addColorimeter(*sim);
    ::setenv(instruments::kBackendSetting, colorimeter->setting().c_str(), 1);
    host = std::make_unique<QWidget>();
    host->resize(1100, 800);
    calibrationPage = new CCalibrationDlg;
    ASSERT_TRUE(calibrationPage->Create(host.get()));
    calibrationPage->show();
    host->show();
    // The operator initialises the instrument on the sensor tab, once the tab has found it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return calibrationPage->Tabs().SensorTab().InstrumentChosen(); }, 10000));
    QTest::mouseClick(
        ui::FindControl<QPushButton>(&calibrationPage->Tabs().SensorTab(), CCalibrationInitTab::kExecuteId),
        Qt::LeftButton);
    // The end of initialising does not mean success, hence the separate checks of the calibrator
    // below.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !calibrationPage->Tabs().SensorTab().Initialising(); }, 10000));
    ASSERT_NE(g_pCalibrator, nullptr);
    ASSERT_TRUE(g_pCalibrator->IsOpened());
    CPanelTreeCtrl& tree = calibrationPage->Tree();
    HTREEITEM item = tree.FindItemByNumber(1, false);
    ASSERT_NE(item, nullptr);
    tree.SelectItemByData(tree.GetItemData(item));
    ASSERT_EQ(calibrationPage->ModelMonitors().size(), 1u);
    runMonitors = calibrationPage->ModelMonitors();
}

void RunPageTest::ChoosePatternSource(bool inDisplay) {
    const int id = inDisplay ? CCalibrationCalibTab::kPatternInDisplayId : CCalibrationCalibTab::kPatternInPcId;
    QTest::mouseClick(ui::FindControl<QAbstractButton>(&CalibrationTab(), id), Qt::LeftButton);
    ASSERT_EQ(CalibrationTab().IsPatternInDisplay(), inDisplay);
}

// Text ids in the order the prompts appeared, so a test can compare the sequence as well as the
// content.
std::vector<int> RunPageTest::MessageIds() const {
    std::vector<int> ids;
    for (const ui::PromptCall& call : prompts_.Calls())
        ids.push_back(call.message.textId);
    return ids;
}

void RunPageTest::Operate() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->property("answered").toBool())
            continue;
        if (dynamic_cast<CInstrumentSetPositionDlg*>(widget) ||
            dynamic_cast<CInstrumentSetPositionSimpleDlg*>(widget)) {
            // Marked before the click, because handling the click may run the event loop and let
            // the next tick find the same window again.
            widget->setProperty("answered", true);
            positionings.push_back(dynamic_cast<CInstrumentSetPositionDlg*>(widget) ? "pc" : "simple");
            // positionAnswer is read at this moment, so a test may change it after the page is
            // open, for example to IDCANCEL.
            QTest::mouseClick(ui::FindControl<QPushButton>(widget, positionAnswer), Qt::LeftButton);
        } else if (auto* pattern = dynamic_cast<PatternRunWindow*>(widget)) {
            widget->setProperty("answered", true);
            patternWindows.push_back(dynamic_cast<CColorPatternDlg*>(pattern) ? "pc" : "simple");
            // Without a callback the window is only recorded and left to run.
            if (onPatternWindow)
                onPatternWindow(*pattern);
        }
    }
}

} // namespace runtest
