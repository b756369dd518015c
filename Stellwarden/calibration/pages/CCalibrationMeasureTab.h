// CCalibrationMeasureTab: the "Measurement" tab (template 7145): the measurement run and its results. Until those
// are built it shows the page's guide text and keeps what the page tells it.
#pragma once

#include "Stellwarden/calibration/pages/CCalibrationStatusTab.h"
#include "Stellwarden/registry/PANEL_DATA.h"

class CCalibrationMeasureTab : public CCalibrationStatusTab {
public:
    static constexpr int IDD = 7145;

    explicit CCalibrationMeasureTab(QWidget* parent = nullptr) : CCalibrationStatusTab(IDD, parent) {}

    virtual void SetSelectedMonitors(const PanelDataArray& monitors) { monitors_ = monitors; }
    const PanelDataArray& SelectedMonitors() const { return monitors_; }
    // "Run Measurement" follows the page's calibratable selection.
    virtual void EnableRunButton() {}

private:
    PanelDataArray monitors_;
};
