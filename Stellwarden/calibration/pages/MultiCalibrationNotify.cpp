/*
 * Posts the run worker's notices to its progress window, each as a plain value or a text.
 */
#include "Stellwarden/calibration/pages/MultiCalibrationNotify.h"

void PostMultiCalibNotify(const ST_MULTICALIB_JOB* job, MultiCalibNotifyCode code, ui::LPARAM value) {
    // Until the progress window has set its handle, notices are dropped.
    if (job && job->hProgressWnd)
        ui::PostWindowMessage(job->hProgressWnd, WM_MULTICALIB_NOTIFY, static_cast<ui::WPARAM>(code), value);
}

void PostMultiCalibText(const ST_MULTICALIB_JOB* job, MultiCalibNotifyCode code, const std::string& text) {
    if (job)
        ui::PostWindowText(job->hProgressWnd, WM_MULTICALIB_NOTIFY, static_cast<ui::WPARAM>(code), text);
}
