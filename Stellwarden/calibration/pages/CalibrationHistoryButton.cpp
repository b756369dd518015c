// The calibration page's "Calibration History" button.
#include "Stellwarden/calibration/pages/CCalibStateDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"

// Collects the tree's items into a local array and shows the history dialog; exec blocks, so the
// array outlives it.
void CCalibrationDlg::OnCalibrationHistory() {
    PanelDataArray items;
    Tree().GetAllItems(&items);
    CCalibStateDlg history(&items, this);
    history.exec();
}
