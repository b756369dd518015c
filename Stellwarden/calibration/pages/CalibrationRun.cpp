// The calibration page's run of one monitor: preparation, sensor positioning, the pattern window with the
// calibration worker, the plausibility check of the reading and the hand-over of the result to the tab.
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/pages/BacklightState.h"
#include "Stellwarden/calibration/pages/CCalibrationDlg.h"
#include "Stellwarden/calibration/pages/CCalibrationTabCtrl.h"
#include "Stellwarden/calibration/pages/CColorPatternDlg.h"
#include "Stellwarden/calibration/pages/CColorPatternSimpleDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"
#include "Stellwarden/calibration/pages/DisplayPatternState.h"
#include "Stellwarden/calibration/pages/InstrumentReadingCheck.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/PositioningPattern.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"

namespace {

// Null lets the operator cancel a batch.
constexpr const bool* kCancelAllowed = nullptr;

// The job of a run as both kinds share it; the pattern window fills in its own parts.
ST_CALIB_JOB BaseJob(CCalibrationDlg& page, CCalibrationData* record, int mode) {
    // The job points to the caller's record, which must outlive it. The target and the pattern
    // source are not set here: RunCalibration adds the first, RunPatternWindow the second.
    ST_CALIB_JOB job;
    job.progressMax = 100;
    job.pData = record;
    job.mode = mode;
    job.pModelInfo = &page.GetModelInfo();
    job.grayStepIndex = page.Tabs().CalibrationTab().GetGrayscaleIndex();
    job.logMode = page.Settings().GetMakeLog();
    job.executeMode = page.Settings().GetCalibrationExecuteMode();
    job.pQuitAll = nullptr;
    job.result = 0;
    return job;
}

void Tell(int textId, const std::string& text, unsigned icon, QWidget* owner) {
    ui::MessageRequest request;
    request.textId = textId;
    request.text = text;
    request.type = ui::MB_OK | icon;
    request.owner = owner;
    ui::Prompt(request);
}

// The run's record takes what the preparation and the backlight save read.
void StampPreparation(CCalibrationData* record, const ST_PREPARE_STATE& prepare, const ST_BACKLIGHT_STATE& backlight) {
    record->SetInputMode(prepare.inputIndex);
    record->SetBacklight(backlight.bclm, backlight.bclb, backlight.brad, backlight.vlmp);
}

} // namespace

// Until StartRun succeeds a failure can simply return. After it, each failing way out must go
// through EndRun or EndRunWithoutResult, which close the run record and report a monitor that is
// still prepared. A successful run leaves the record open for RestoreAfterResult.
bool CCalibrationDlg::RunCalibration(PanelDataArray* monitors) {
    if (monitors == nullptr || monitors->empty())
        return false;
    CCalibrationCalibTab& tab = tabs_->CalibrationTab();
    CCalibrationData record;
    ST_CALIB_JOB job = BaseJob(*this, &record, 0);
    job.pTarget = &tab.GetTarget();
    record.SetMonitor(GetModelInfo().GetModelName(), communication_.GetSerial(), 1);

    // What the monitor holds now, to be written back should the run not produce a result.
    workingData_.Clear();
    workingData_.pAllowCancel = &kPreparationNoCancel;
    workingData_.SetPointCount(GetModelInfo().GetCalibPointNum());
    // Has to come before StartRun, which hands workingData_ to the run record for its copy on
    // disk. Any answer but 1 ends the run with nothing to undo.
    if (ReadCalibrationBeforeRun(communication_, &workingData_, monitors) != 1)
        return false;
    communication_.SetUsageTime(workingData_.UsageTime);

    // The tab's choice is taken once, 1 for the display's own pattern and 0 for the PC's.
    // PositionSensor and RunPatternWindow go by this value and do not ask the tab again.
    prepareState_.patternSource = tab.IsPatternInDisplay() ? 1 : 0;
    if (!StartRun(false, monitors))
        return false;
    // Tells whether a failed preparation put the monitor back, which is a separate question from
    // the failure itself. EndRun deletes the record or keeps it by this answer.
    bool restored = true;
    if (!PrepareMonitors(false, monitors, &prepareState_, &restored)) {
        EndRun(restored, monitors);
        return false;
    }

    if (PositionSensor(false, monitors) != ui::IDOK) {
        // UndoRun is an argument and so runs first, while the record is still open and the states
        // still have their journal. EndRunWithoutResult then resets the pattern state and closes
        // the record.
        EndRunWithoutResult(UndoRun(false, {}, monitors, &prepareState_, &backlightState_), false, monitors);
        return false;
    }

    // Cleared only after the sensor is confirmed, so a run given up earlier does not take the
    // previous result from the tab here.
    tab.ClearResult();
    workingData_.pAllowCancel = &kPreparationNoCancel;
    // A calibration does not go on without the saved backlight values, whereas RunMeasurement
    // ignores a failure of the same call.
    if (!SaveBacklight(false, monitors, &backlightState_, kCancelAllowed)) {
        EndRunWithoutResult(UndoRun(false, {}, monitors, &prepareState_, &backlightState_), false, monitors);
        return false;
    }

    RunPatternWindow(&job, monitors, false);
    const bool produced = job.result == 0;
    // The reading is checked only when the window reported 0. A result of -1 therefore ends
    // without a box from here, while a result of 0 with an implausible reading has produced set
    // and shows the measurement error.
    if (!produced || !CheckInstrumentReading(job.patternSource != 0, &record, monitors)) {
        if (produced)
            ShowMeasurementError(this);
        // From the pattern window on, the monitor's calibration may have changed, so workingData_
        // is written back as well; the earlier exits only undo the preparation.
        EndRunWithoutResult(
            WriteBackAndRestore(communication_, &workingData_, monitors, &prepareState_, &backlightState_, this), false,
            monitors);
        return false;
    }

    record.StampTime();
    record.SetUsageTime(communication_.GetUsageTime());
    record.SetTarget(*job.pTarget);
    StampPreparation(&record, prepareState_, backlightState_);
    // record is local and ends with this call, so the tab's own record takes a copy before the run
    // is marked as having a result.
    tab.ResultRecord().Copy(record);
    // The monitor stays prepared until the tab has saved the result and restores it (RestoreAfterResult).
    runRecord_.MarkResult();
    ResetPatternState(false, monitors, RunOutcome::WithResult);
    return true;
}

// Follows the path of RunCalibration but reads no calibration beforehand and has none to write
// back. The job's mode is 1 and it gets no target.
bool CCalibrationDlg::RunMeasurement(PanelDataArray* monitors) {
    if (monitors == nullptr || monitors->empty())
        return false;
    CCalibrationMeasureTab& tab = tabs_->MeasurementTab();
    CCalibrationData record;
    ST_CALIB_JOB job = BaseJob(*this, &record, 1);

    int usage = 0;
    std::vector<ST_MONITOR_COMMAND> query{CalibrationNumberRecord("UTIM????", &usage)};
    // The batch fills usage through the pointer in the query. A failed batch gives a usage time of
    // 0 and does not stop the measurement.
    communication_.SetUsageTime(RunCalibrationBatch(query, monitors, &kPreparationNoCancel) ? usage : 0);

    prepareState_.patternSource = tab.IsPatternInDisplay() ? 1 : 0;
    if (!StartRun(true, monitors))
        return false;
    bool restored = true;
    if (!PrepareMonitors(true, monitors, &prepareState_, &restored)) {
        EndRun(restored, monitors);
        return false;
    }

    // The answer is kept and tested only after the backlight read, so those values are read even
    // when the operator cancelled.
    const int positioned = PositionSensor(true, monitors);
    // A measurement changes no backlight: the values are only read for the record, and a failed read is no
    // reason to stop.
    SaveBacklight(true, monitors, &backlightState_, kCancelAllowed);
    if (positioned != ui::IDOK) {
        EndRunWithoutResult(UndoRun(true, {}, monitors, &prepareState_, &backlightState_), true, monitors);
        return false;
    }

    tab.ClearResult();
    job.result = 0;
    RunPatternWindow(&job, monitors, true);
    const bool produced = job.result == 0;
    if (!produced || !CheckInstrumentReading(job.patternSource != 0, &record, monitors)) {
        if (produced)
            ShowMeasurementError(this);
        // UndoRun is enough here, since a measurement has no saved calibration in workingData_.
        EndRunWithoutResult(UndoRun(true, {}, monitors, &prepareState_, &backlightState_), true, monitors);
        return false;
    }

    StampPreparation(&record, prepareState_, backlightState_);
    tab.ResultRecord().Copy(record);
    // Marked once the tab holds its copy. The monitor stays prepared and the record open until
    // RestoreAfterResult.
    runRecord_.MarkResult();
    ResetPatternState(true, monitors, RunOutcome::WithResult);
    return true;
}

// The second half of a successful run of either kind. It works from the prepareState_ that run
// left behind, so it must be called before another run starts.
bool CCalibrationDlg::RestoreAfterResult(bool measuring, PanelDataArray* monitors) {
    if (monitors == nullptr || monitors->empty())
        return false;
    const bool restored = RestoreMonitors(measuring, monitors, &prepareState_, RunOutcome::WithResult);
    EndRun(restored, monitors);
    return restored;
}

// A run concerns the first monitor of the list, and the callers have made sure there is one. A
// measurement passes no calibration, so its record covers the settings alone.
bool CCalibrationDlg::StartRun(bool measuring, PanelDataArray* monitors) {
    PANEL_DATA* monitor = monitors->front();
    const RunStart start = StartRunRecord(&runRecord_, monitor, measuring, measuring ? nullptr : &workingData_,
                                          GetModelInfo().GetCalibType(), &prepareState_, &backlightState_);
    if (start == RunStart::Started)
        return true;
    Tell(RunStartTextId(start), RunStartText(start, *monitor), ui::MB_ICONWARNING, this);
    return false;
}

void CCalibrationDlg::EndRun(bool restored, PanelDataArray* monitors) {
    // A record that could not be kept stopped the run before its next change.
    if (runRecord_.KeepFailed())
        Tell(kIdsRecordNotWritten, RunStartText(RunStart::NotWritten, *monitors->front()), ui::MB_ICONWARNING, this);
    // With false the record is closed but its files stay on disk, as they hold the values the
    // monitor still has to get back.
    runRecord_.End(restored);
    if (!restored)
        Tell(kIdsStillPrepared, StillPreparedText(*monitors->front()), ui::MB_ICONWARNING, this);
}

void CCalibrationDlg::EndRunWithoutResult(bool restored, bool measuring, PanelDataArray* monitors) {
    ResetPatternState(measuring, monitors, RunOutcome::WithoutResult);
    EndRun(restored, monitors);
}

int CCalibrationDlg::PositionSensor(bool measuring, PanelDataArray* monitors) {
    if (prepareState_.patternSource == 0)
        return CInstrumentSetPositionDlg(monitors, measuring, this).DoModal();
    // From here on the monitor may show its own patterns until the run ends them.
    prepareState_.patternShown = 1;
    // The flag is kept before the first pattern command, so a run broken off during positioning is
    // known to have possibly left a pattern on. If it cannot be kept, no pattern is started and
    // the caller sees a cancel.
    if (!KeepPreparationState(prepareState_))
        return ui::IDCANCEL;
    const bool patternShown = StartPositioningPattern(monitors, &kPreparationNoCancel);
    const int answer = CInstrumentSetPositionSimpleDlg(monitors, measuring, this).DoModal();
    // The pattern is ended after either answer, because that call stands before the test of the
    // answer. The flag returns to 0 only when the pattern had started, was ended and the operator
    // did not confirm. After OK it stays 1, since the pattern window comes next; after a failed
    // start or end it stays 1 because a pattern may still be showing.
    if (patternShown &&
        EndPositioningPattern(monitors, answer == ui::IDOK ? kCancelAllowed : &kPreparationNoCancel) &&
        answer != ui::IDOK)
        prepareState_.patternShown = 0;
    return answer;
}

void CCalibrationDlg::RunPatternWindow(ST_CALIB_JOB* job, PanelDataArray* monitors, bool measuring) {
    job->patternSource = prepareState_.patternSource;
    // Preset to success, so the window has to change it when the run fails or is cancelled.
    job->result = 0;
    // A calibration's engine does not start unless the run's record notes that it may change the calibration.
    if (!measuring && !NoteCalibrationMayChange(&prepareState_)) {
        // Any value but 0 makes the caller treat the run as one without a result, although no
        // window was opened.
        job->result = -1;
        return;
    }
    if (job->patternSource == 0)
        CColorPatternDlg(job, monitors, measuring, this).DoModal();
    else
        CColorPatternSimpleDlg(job, monitors, measuring, this).DoModal();
}

void CCalibrationDlg::ResetPatternState(bool measuring, PanelDataArray* monitors, RunOutcome outcome) {
    if (ResetDisplayPatternState(measuring, monitors, monitors->front(), &kPreparationNoCancel, outcome) ==
        PatternReset::NotRecorded)
        TellPatternOffNotRecorded({monitors->front()}, this);
}
