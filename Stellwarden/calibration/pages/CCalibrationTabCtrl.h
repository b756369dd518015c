// CCalibrationTabCtrl: the tab control on the right of the calibration page. It owns the four tab pages
// (calibration, measurement, write data, sensor setting) and shows the page of the chosen tab.
#pragma once

#include "Stellwarden/calibration/pages/CCalibrationCalibTab.h"
#include "Stellwarden/calibration/pages/CCalibrationInitTab.h"
#include "Stellwarden/calibration/pages/CCalibrationMeasureTab.h"
#include "Stellwarden/calibration/pages/CCalibrationWriteTab.h"
#include "Stellwarden/kit/TabHost.h"

#include <functional>

class CCalibrationTabCtrl : public TabHost {
public:
    // The kinds of page, one per tab; 0 before the tabs exist.
    enum PageKind : int {
        kKindNone = 0,
        kKindCalibration = 1,
        kKindMeasurement = 2,
        kKindWrite = 3,
        kKindSensor = 4,
    };
    // Tab positions.
    static constexpr int kCalibrationTab = 0;
    static constexpr int kMeasurementTab = 1;
    static constexpr int kWriteTab = 2;
    static constexpr int kSensorTab = 3;

    explicit CCalibrationTabCtrl(QWidget* parent = nullptr);

    // Once, from the page's initialisation: the tabs, the pages inside the display area, the first page shown.
    void Init(CPanelTreeCtrl* tree, CDisplayCommunication* communication);
    // Empties the tabs and inserts the four in their order.
    void BuildTabs();
    // Shows the page of the tab position (a position past the last tab is 0).
    void ShowPage(int tabPosition);

    // Called when the operator chooses a tab (not for the control's own changes).
    std::function<void()> onSelChange;

    // ---- The shown page ----
    int ShownKind() const { return shownKind_; }
    QWidget* ShownPage() const { return shownPage_; }

    CCalibrationCalibTab& CalibrationTab() { return calibrationTab_; }
    CCalibrationMeasureTab& MeasurementTab() { return measurementTab_; }
    CCalibrationWriteTab& WriteTab() { return writeTab_; }
    CCalibrationInitTab& SensorTab() { return sensorTab_; }

private:
    void OnTabChosen() override;
    CBaseCalibration& PageOfKind(int kind);

    CCalibrationCalibTab calibrationTab_;
    CCalibrationMeasureTab measurementTab_;
    CCalibrationWriteTab writeTab_;
    CCalibrationInitTab sensorTab_;

    int shownKind_ = kKindNone;
    QWidget* shownPage_ = nullptr;
};
