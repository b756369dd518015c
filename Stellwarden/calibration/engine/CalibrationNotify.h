// Posting the calibration notices to the run window. A status text travels as a heap copy that the receiver
// takes over, so it stays readable however late the window reads it.
#pragma once

#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "ui/window_message.h"

#include <memory>
#include <string>

// Posts WM_WORKER_NOTIFY (code, lParam) to the job's window; nothing when the job names none.
void PostPatternNotify(const ST_CALIB_JOB* job, PatternNotifyCode code, ui::LPARAM lParam = 0);
// Posts PATTERN_NOTIFY_STATUS with a copy of text.
void PostPatternStatus(const ST_CALIB_JOB* job, const std::string& text);
// The receiver's side of PATTERN_NOTIFY_STATUS: takes over the posted text (null for lParam 0). Call it once
// for each status notice received.
std::unique_ptr<std::string> TakePatternStatusText(ui::LPARAM lParam);
