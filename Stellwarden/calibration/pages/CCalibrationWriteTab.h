// CCalibrationWriteTab: the "Write data" tab (template 7149): writing calibration data files to monitors and the
// manual gamma editor. Until those are built it shows the page's guide text.
#pragma once

#include "Stellwarden/calibration/pages/CCalibrationStatusTab.h"

class CCalibrationWriteTab : public CCalibrationStatusTab {
public:
    static constexpr int IDD = 7149;

    explicit CCalibrationWriteTab(QWidget* parent = nullptr) : CCalibrationStatusTab(IDD, parent) {}

    // The manual gamma editor's button follows the selected model's calibration type.
    virtual void UpdateGammaEditorButton() {}
};
