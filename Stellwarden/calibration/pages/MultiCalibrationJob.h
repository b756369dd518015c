// ST_MULTICALIB_JOB: one calibration or measurement run over several monitors, as the calibration and measurement
// tabs hand it to the progress window, and the codes of the notices its worker posts to that window.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/engine/CDisplayCommunication.h"
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"
#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"
#include "Stellwarden/registry/CCalibrationSetting.h"
#include "ui/window_message.h"

#include <atomic>
#include <string>

class QObject;
class CCalibrationData;
struct ST_CALIB_JOB;

// The message the run's worker posts to its progress window; wParam is one of the codes below.
inline constexpr unsigned WM_MULTICALIB_NOTIFY = ui::WM_USER + 501;

enum MultiCalibNotifyCode : int {
    MULTICALIB_NOTIFY_CANCELED = 10,      // lParam 0: the window ends with IDCANCEL
    MULTICALIB_NOTIFY_FINISHED = 11,      // lParam 0: the run has ended; the window ends with IDOK
    MULTICALIB_NOTIFY_ADVANCE = 12,       // lParam: steps the whole run advanced
    MULTICALIB_NOTIFY_MONITOR = 13,       // lParam: the text naming the monitor, taken with ui::TakePostedText
    MULTICALIB_NOTIFY_RESET = 16,         // lParam 0: the monitor's bar starts again at 0
    MULTICALIB_NOTIFY_LOG = 17,           // lParam: the whole log text, taken with ui::TakePostedText
    MULTICALIB_NOTIFY_ENABLE_CANCEL = 18, // lParam 1 enables "Cancel", 0 disables it
};

// The tab builds the job and owns it and everything it points to for the whole run of the progress window.
struct ST_MULTICALIB_JOB {
    QObject* hProgressWnd = nullptr;           // set by the progress window; receives WM_MULTICALIB_NOTIFY
    std::atomic<int>* pQuitAllFlag = nullptr;  // the tab's quit-all flag: 1 when the run ended before its last monitor
    PanelDataArray* pMonitorList = nullptr;    // every monitor of the run, in working order
    ST_CALIB_JOB* pCalibJob = nullptr;         // the one calibration job used for every monitor
    CCalibrationData* pWorkingData = nullptr;  // the page's working data: the monitor's calibration before the run
    CCalibrationData* pResultRecord = nullptr; // the tab's result record; carries a missing current-data file
    CDisplayCommunication communication;       // model, serial number and usage time of the monitor worked on
    CCalibrationSetting setting;               // where display.ini is
    int calibrationType = 0;                   // CALIBTYPE of the model looked up last
    PanelDataArray* pCalibratedList = nullptr; // may be null; each monitor calibrated with success is appended
    std::string logFolder;                     // empty: no result files; else the folder they go to
    std::string logText;                       // the run's log, one line per monitor
    ST_PREPARE_STATE prepareState;             // of the monitor worked on; the tab sets resetPicture
    ST_BACKLIGHT_STATE backlightState;         // of the monitor worked on
    CalibrationRunRecord runRecord;            // on disk while the monitor worked on is not put back
};
