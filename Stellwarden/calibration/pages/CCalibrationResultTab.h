// CCalibrationResultTab: what the calibration and measurement tabs share as tabs that run on the selection and show
// its result: the monitors the page chose, the result area over the tab's own controls, the record of the last
// run's result and the run button that follows the page's selection.
#pragma once

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/pages/CCalibrationStatusTab.h"
#include "Stellwarden/calibration/pages/CalibrationResultView.h"
#include "Linnowar/PANEL_DATA.h"

class CCalibrationResultTab : public CCalibrationStatusTab {
public:
    // The monitors chosen now; a shown single result stays only for the monitor it belongs to.
    virtual void SetSelectedMonitors(const PanelDataArray& monitors);
    const PanelDataArray& SelectedMonitors() const { return monitors_; }
    // The run button is enabled exactly while the page has a monitor the tab can run on.
    virtual void EnableRunButton();
    // Available: the tab's controls show (state 1); else only the guide text.
    void SetAvailable(bool available) override;
    // State 1: the selection can be worked on; any other state shows the guide text alone.
    virtual void ShowMonitorState(int state);
    // Forgets the shown result and hides the result controls.
    void ClearResult();

    // The record of the last run's result; a run puts its final record here.
    CCalibrationData& ResultRecord() { return resultRecord_; }
    const CalibrationResultView& ResultView() const { return resultView_; }

protected:
    CCalibrationResultTab(int templateId, QWidget* parent, int statusTextId, int runId,
                          const CalibrationResultControls& resultControls);

    CCalibrationData resultRecord_;
    CalibrationResultView resultView_;

private:
    int runId_;
    PanelDataArray monitors_;
};
