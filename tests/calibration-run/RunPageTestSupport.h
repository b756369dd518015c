// A calibration page offscreen over one simulated LAN monitor for the tests of whole runs: the monitor in the
// tree and Panels.csv, the simulator's colorimeter as the instrument (initialised on the sensor tab), and an
// operator who answers the positioning windows and may act on the pattern window.
#pragma once

#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/PatternRunWindow.h"
#include "tests/calibration-windows/WindowTestSupport.h"
#include "tests/operation/OperationTestSupport.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "ui/prompt_flags.h"

#include <QTimer>
#include <functional>
#include <string>
#include <vector>

namespace runtest {

class RunPageTest : public OperationPageTest {
protected:
    // Calibration.ini with the instrument (and the engine's log when makeLog), the connection library, the
    // operator.
    void SetUpRun(bool makeLog);
    void TearDown() override;

    // Monitor [001] "Lobby" of model, with the option slot, on a LAN endpoint of its own at address (a restart
    // keeps the link), stored in Panels.csv.
    sim::Monitor& AddRunMonitor(const char* model, const std::string& address, const char* serial);
    // The colorimeter on the monitor, the page with the instrument initialised and monitor [001] selected.
    void OpenPage();
    // The operator's choice of pattern source on the calibration tab.
    void ChoosePatternSource(bool inDisplay);

    std::vector<int> MessageIds() const;
    CCalibrationCalibTab& CalibrationTab() { return calibrationPage->Tabs().CalibrationTab(); }
    CCalibrationMeasureTab& MeasurementTab() { return calibrationPage->Tabs().MeasurementTab(); }

    windowtest::PaintingClock clock;
    platform::ScopedClock useClock{clock};
    windowtest::CancelAnswerer quitQuestion; // "Are you sure to quit?" answered with OK
    QTimer operatorTimer;
    sim::Monitor* sim = nullptr;
    sim::ColorimeterPort* colorimeter = nullptr;
    CCalibrationDlg* calibrationPage = nullptr;
    PanelDataArray runMonitors;
    int positionAnswer = ui::IDOK;
    // What the operator does when a pattern window has appeared.
    std::function<void(PatternRunWindow&)> onPatternWindow;
    // The windows the operator met, in order: "pc" or "simple".
    std::vector<std::string> positionings;
    std::vector<std::string> patternWindows;

private:
    void Operate();
};

} // namespace runtest
