/*
 * Wraps the window-message calls for the run window, so that a null job posts nothing.
 */
#include "Stellwarden/calibration/engine/CalibrationNotify.h"

void PostPatternNotify(const ST_CALIB_JOB* job, PatternNotifyCode code, ui::LPARAM lParam) {
    if (job && job->hNotifyWnd)
        ui::PostWindowMessage(job->hNotifyWnd, WM_WORKER_NOTIFY, static_cast<ui::WPARAM>(code), lParam);
}

void PostPatternStatus(const ST_CALIB_JOB* job, const std::string& text) {
    if (job)
        ui::PostWindowText(job->hNotifyWnd, WM_WORKER_NOTIFY, PATTERN_NOTIFY_STATUS, text);
}

// Ownership passes to the caller, so a second take would claim a text already owned.
std::unique_ptr<std::string> TakePatternStatusText(ui::LPARAM lParam) {
    return ui::TakePostedText(lParam);
}
