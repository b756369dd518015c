// Posting the notices of a run over several monitors to its progress window. A text travels as a heap copy that
// the window takes over with ui::TakePostedText, so the worker may change or drop its own text at once.
#pragma once

#include "Stellwarden/calibration/pages/MultiCalibrationJob.h"

#include <string>

// Posts WM_MULTICALIB_NOTIFY (code, value) to the job's window; nothing when the job names none.
void PostMultiCalibNotify(const ST_MULTICALIB_JOB* job, MultiCalibNotifyCode code, ui::LPARAM value = 0);
// Posts code with a copy of text (MULTICALIB_NOTIFY_MONITOR, MULTICALIB_NOTIFY_LOG).
void PostMultiCalibText(const ST_MULTICALIB_JOB* job, MultiCalibNotifyCode code, const std::string& text);
