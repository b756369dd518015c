// CCalibrationCalibTab: the "Calibration" tab (template 7104): targets, the calibration run and its results.
// Until those are built it shows the page's guide text and keeps what the page tells it.
#pragma once

#include "Stellwarden/calibration/pages/CCalibrationStatusTab.h"
#include "Stellwarden/registry/PANEL_DATA.h"

class CCalibrationCalibTab : public CCalibrationStatusTab {
public:
    static constexpr int IDD = 7104;

    explicit CCalibrationCalibTab(QWidget* parent = nullptr) : CCalibrationStatusTab(IDD, parent) {}

    // The monitors the next run works on.
    virtual void SetSelectedMonitors(const PanelDataArray& monitors) { monitors_ = monitors; }
    const PanelDataArray& SelectedMonitors() const { return monitors_; }
    // The page loaded the selected model's master target; modelChanged: another model than the last one.
    virtual void OnMasterTargetLoaded(bool /*modelChanged*/) {}
    // The lists that depend on the selected model are filled afresh.
    virtual void RebuildModelLists() {}
    // "Run calibration" follows the page's calibratable selection.
    virtual void EnableRunButton() {}

private:
    PanelDataArray monitors_;
};
