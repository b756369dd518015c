// The cancel check every engine step makes before it talks to the monitor or the instrument.
#pragma once

struct ST_CALIB_JOB;

// 0 = go on, 1 = stop. Without a pressed Cancel it returns 0 at once; otherwise it asks the operator with
// CMultiCalibrationCancelDlg (on the GUI thread, the calling thread waiting). With allowContinue, "Cancel" posts
// PATTERN_NOTIFY_CANCELED and goes on; "Quit all" also sets the job's quit-all flag.
int CheckCalibrationCancel(ST_CALIB_JOB* job, bool allowContinue);
