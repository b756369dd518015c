#include "Stellwarden/calibration/engine/CalibrationNotify.h"

void PostPatternNotify(const ST_CALIB_JOB* job, PatternNotifyCode code, ui::LPARAM lParam) {
    if (job && job->hNotifyWnd)
        ui::PostWindowMessage(job->hNotifyWnd, WM_WORKER_NOTIFY, static_cast<ui::WPARAM>(code), lParam);
}

void PostPatternStatus(const ST_CALIB_JOB* job, const std::string& text) {
    if (!job || !job->hNotifyWnd)
        return;
    auto copy = std::make_unique<std::string>(text);
    PostPatternNotify(job, PATTERN_NOTIFY_STATUS, reinterpret_cast<ui::LPARAM>(copy.release()));
}

std::unique_ptr<std::string> TakePatternStatusText(ui::LPARAM lParam) {
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(lParam));
}
