// CCalibrationMeasureTab: the "Measurement" tab (template 7145): the measurement run and its results. Until those
// are built it shows the page's guide text and keeps what the page tells it.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationData.h"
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

    // ---- The run ----
    // True for "Pattern in this display", the tab's initial choice.
    bool IsPatternInDisplay() const { return true; }
    // The record the calibration page's run copies its result into.
    CCalibrationData& ResultRecord() { return resultRecord_; }
    // Forgets the shown result before a run.
    virtual void ClearResult() {}

private:
    PanelDataArray monitors_;
    CCalibrationData resultRecord_;
};
