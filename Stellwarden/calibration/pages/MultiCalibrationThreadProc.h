// The worker of a calibration or measurement run over several monitors: one monitor after the other on the one
// thread its progress window starts. Whatever opens a window (batch progress, positioning, boxes) is done on the
// GUI thread while the worker waits for it.
#pragma once

#include <string>

struct ST_MULTICALIB_JOB;

// Works through every monitor of the job's list, appends one line per monitor to the job's log and posts the
// run's notices to its window, ending with MULTICALIB_NOTIFY_FINISHED. Always 0.
unsigned MultiCalibrationThreadProc(ST_MULTICALIB_JOB* job);

// One monitor, the one in the calibration job's monitor list: true when it was calibrated (or measured) and its
// reading passed the check; it then stays prepared for the worker's save step. On false the monitor has been put
// back as far as that could be done; *failureNote (when given) receives what went wrong beyond the run itself
// (and that the monitor still holds settings of the run when some could not go back).
bool CalibrateOneMonitor(ST_MULTICALIB_JOB* job, std::string* failureNote = nullptr);
bool MeasureOneMonitor(ST_MULTICALIB_JOB* job, std::string* failureNote = nullptr);
