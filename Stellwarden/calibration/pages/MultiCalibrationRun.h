// Starting a calibration or measurement run over several monitors from a tab of the calibration page: the run's
// jobs built from the page and the tab's choices, the progress window run modally, and what the run left.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <string>

class CCalibrationData;
class CCalibrationDlg;
class CCalibrationTarget;
class QWidget;

// The tab's part of a run over several monitors.
struct MultiCalibrationRequest {
    bool measuring = false;
    const CCalibrationTarget* target = nullptr; // none for a measurement
    int grayStepIndex = 0;
    int patternSource = 1;
    int resetPicture = 0;
    CCalibrationData* resultRecord = nullptr; // the tab's result record
    PanelDataArray* calibratedList = nullptr; // may be null; emptied, then filled by the run
    std::string logFolder;                    // empty: no result files
};

// What the run left for the tab.
struct MultiCalibrationOutcome {
    bool ended = false; // the progress window reached the run's end
    bool quitAll = false;
    std::string logText;
};

// Runs the progress window over monitors (in their order) with the page's working data, model entry and settings.
MultiCalibrationOutcome RunOverMonitors(CCalibrationDlg& page, PanelDataArray* monitors,
                                        const MultiCalibrationRequest& request, QWidget* parent);
