/*
 * Returns at once while the job's cancel flag is clear; once it is set, one modal question on the
 * GUI thread decides between going on and stopping.
 */
#include "Stellwarden/calibration/engine/CalibrationCancel.h"

#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "ui/gui_thread.h"
#include "ui/prompt_flags.h"

int CheckCalibrationCancel(ST_CALIB_JOB* job, bool allowContinue) {
    if (!job || !job->pCancelRequest || job->pCancelRequest->load() == 0)
        return 0;
    const bool severalMonitors = job->pQuitAll != nullptr;
    const int answer = ui::CallOnGuiThread([&] {
        CMultiCalibrationCancelDlg dialog(job->mode, severalMonitors, allowContinue);
        return dialog.DoModal();
    });
    if (allowContinue && answer == ui::IDCANCEL) {
        // One press is one question: the next step must not ask again before the window has read the notice.
        job->pCancelRequest->store(0);
        PostPatternNotify(job, PATTERN_NOTIFY_CANCELED);
        return 0;
    }
    // Without allowContinue even IDCANCEL arrives here and stops the job. A null pQuitAll means a
    // single monitor, so IDYES then has no further flag to set.
    if (answer == ui::IDYES && job->pQuitAll)
        job->pQuitAll->store(1);
    return 1;
}
