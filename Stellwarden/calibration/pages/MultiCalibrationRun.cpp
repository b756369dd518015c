/*
 * Builds the two linked jobs of a run as locals, runs the progress window modally over them and
 * turns its end into an outcome. The jobs point to the scratch record and flags here, so these
 * must outlive DoModal.
 */
#include "Stellwarden/calibration/pages/MultiCalibrationRun.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CMultiCalibrationSimpleDlg.h"
#include "Stellwarden/calibration/pages/MultiCalibrationJob.h"
#include "ui/prompt_flags.h"

#include <atomic>

MultiCalibrationOutcome RunOverMonitors(CCalibrationDlg& page, PanelDataArray* monitors,
                                        const MultiCalibrationRequest& request, QWidget* parent) {
    CCalibrationData scratch;
    std::atomic<int> cancel{0};
    std::atomic<int> quitAll{0};

    ST_CALIB_JOB calibJob;
    // The worker advances the whole bar by this amount after a monitor, so three monitors make 300
    // steps.
    calibJob.progressMax = 100;
    calibJob.pCancelRequest = &cancel;
    calibJob.pData = &scratch;
    calibJob.pTarget = request.target;
    calibJob.mode = request.measuring ? 1 : 0;
    calibJob.pModelInfo = &page.GetModelInfo();
    calibJob.grayStepIndex = request.grayStepIndex;
    calibJob.patternSource = request.patternSource;
    calibJob.logMode = page.Settings().GetMakeLog();
    calibJob.executeMode = page.Settings().GetCalibrationExecuteMode();

    // The worker only appends, so monitors of an earlier run would otherwise stay listed.
    if (request.calibratedList != nullptr)
        request.calibratedList->clear();
    ST_MULTICALIB_JOB job;
    job.pQuitAllFlag = &quitAll;
    job.pMonitorList = monitors;
    job.pCalibJob = &calibJob;
    job.pWorkingData = &page.WorkingData();
    job.pResultRecord = request.resultRecord;
    job.setting = page.Settings();
    job.pCalibratedList = request.calibratedList;
    job.logFolder = request.logFolder;
    job.prepareState.resetPicture = request.resetPicture;

    const bool ended = CMultiCalibrationSimpleDlg(&job, request.measuring, parent).DoModal() == ui::IDOK;
    // Both flags can be true: a run stopped early still posts its finish, which ends the window
    // with IDOK.
    return {ended, quitAll.load() != 0, job.logText};
}
