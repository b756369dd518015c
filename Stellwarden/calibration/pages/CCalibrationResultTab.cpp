/*
 * Passes the page's selection and the tab's availability on to the result area, adding the tab's
 * multi mode, and enables the run button while the page has a model monitor.
 */
#include "Stellwarden/calibration/pages/CCalibrationResultTab.h"

#include "ui/control_id.h"

#include <QWidget>

CCalibrationResultTab::CCalibrationResultTab(int templateId, QWidget* parent, int statusTextId, int runId,
                                             const CalibrationResultControls& resultControls)
    : CCalibrationStatusTab(templateId, parent, statusTextId), resultView_(this, resultControls), runId_(runId) {}

void CCalibrationResultTab::SetSelectedMonitors(const PanelDataArray& monitors) {
    monitors_ = monitors;
    resultView_.ShowResultForMonitor(monitors);
}

// Asks the page through ModelMonitor and does not look at monitors_, so SetSelectedMonitors alone
// leaves the button as it was.
void CCalibrationResultTab::EnableRunButton() {
    ui::FindControlWidget(this, runId_)->setEnabled(ModelMonitor() != nullptr);
}

void CCalibrationResultTab::SetAvailable(bool available) {
    CCalibrationStatusTab::SetAvailable(available);
    ShowMonitorState(available ? 1 : 0);
}

void CCalibrationResultTab::ShowMonitorState(int state) {
    resultView_.ShowMonitorState(state, IsMultiMode());
}

void CCalibrationResultTab::ClearResult() {
    resultView_.ClearResult();
}
