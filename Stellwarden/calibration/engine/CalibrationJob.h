// ST_CALIB_JOB: one calibration or measurement of one monitor, as the run window hands it to the calibration
// worker, and the codes of the notices the worker and the engine post to that window.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/dispatch/WorkerNotify.h"

#include <atomic>

class QObject;
class CCalibrationData;
class CCalibrationTarget;
class CDisplayModelInfo;

// wParam of WM_WORKER_NOTIFY as the calibration worker and engine post it; 5 is not used.
enum PatternNotifyCode : int {
    PATTERN_NOTIFY_ABORTED = 0,  // lParam 0: a step's cancel check said stop
    PATTERN_NOTIFY_FINISHED = 1, // lParam 0: the run has ended (once per run)
    PATTERN_NOTIFY_PROGRESS = 2, // lParam: percentage 0-100
    PATTERN_NOTIFY_STATUS = 3,   // lParam: a status text the receiver takes with TakePatternStatusText
    PATTERN_NOTIFY_COLOR = 4,    // lParam: COLORREF of the patch to paint
    PATTERN_NOTIFY_CANCELED = 6, // lParam 0: the operator chose to go on after Cancel
};

// The caller owns the job and everything it points to for the whole run.
struct ST_CALIB_JOB {
    int progressMax = 100;                         // range of the window's progress bar
    QObject* hNotifyWnd = nullptr;                 // receives WM_WORKER_NOTIFY; owner of the engine's boxes
    std::atomic<int>* pCancelRequest = nullptr;    // non-zero after the window's Cancel; may be null
    CCalibrationData* pData = nullptr;             // the record to fill
    const CCalibrationTarget* pTarget = nullptr;   // the target of the run
    int mode = 0;                                  // 0 calibrate, 1 measure only
    const CDisplayModelInfo* pModelInfo = nullptr; // the model's display.ini entry
    const PanelDataArray* pMonitors = nullptr;     // element 0 is the monitor of this run
    int patternSource = 0;                         // 0 patterns drawn by this PC, else by the display itself
    int grayStepIndex = 0;                         // index of the chosen number of grey steps
    int logMode = 0;                               // 0 no log, 1 log file, 2 console
    int result = 0;                                // 0 success, -1 connection or script error, 1 cancel/failure
    int executeMode = 1;                           // 1 = the white-point and luminance checks are skipped
    std::atomic<int>* pQuitAll = nullptr;          // quit-all flag of a run over several monitors, else null
};

// COLORREF of an 8-bit colour: red in the low byte.
constexpr long PatternColor(int red, int green, int blue) {
    return static_cast<long>(red & 0xFF) | static_cast<long>(green & 0xFF) << 8 | static_cast<long>(blue & 0xFF) << 16;
}
