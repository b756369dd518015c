#include "Stellwarden/calibration/pages/MultiCalibrationNotify.h"

void PostMultiCalibNotify(const ST_MULTICALIB_JOB* job, MultiCalibNotifyCode code, ui::LPARAM value) {
    if (job && job->hProgressWnd)
        ui::PostWindowMessage(job->hProgressWnd, WM_MULTICALIB_NOTIFY, static_cast<ui::WPARAM>(code), value);
}

void PostMultiCalibText(const ST_MULTICALIB_JOB* job, MultiCalibNotifyCode code, const std::string& text) {
    if (!job || !job->hProgressWnd)
        return;
    auto copy = std::make_unique<std::string>(text);
    PostMultiCalibNotify(job, code, reinterpret_cast<ui::LPARAM>(copy.release()));
}

std::unique_ptr<std::string> TakeMultiCalibText(ui::LPARAM lParam) {
    return std::unique_ptr<std::string>(reinterpret_cast<std::string*>(lParam));
}
