#include "Stellwarden/calibration/pages/MultiCalibrationThreadProc.h"

#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"
#include "Stellwarden/calibration/engine/NumberFormat.h"
#include "Stellwarden/calibration/pages/BacklightState.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CMultiInstSetPosSimpleDlg.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/CalibrationWriteBack.h"
#include "Stellwarden/calibration/pages/DisplayPatternState.h"
#include "Stellwarden/calibration/pages/InstrumentReadingCheck.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/calibration/pages/MultiCalibrationJob.h"
#include "Stellwarden/calibration/pages/MultiCalibrationNotify.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "platform/paths.h"
#include "ui/gui_thread.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int kIdsCalibratingMonitor = 1825; // "Calibrating monitor %s."
constexpr int kIdsMeasuringMonitor = 1830;   // "Measuring monitor %s."
constexpr int kIdsNoCurrentData = 7814;      // "Fail to get user gamma data."
constexpr int kIdsDataNotSaved = 61330;      // "Calibration data could not be saved."
constexpr int kIdsSaveFailed = 61330;        // "Calibration data could not be saved."
constexpr int kIdsResultFileFailed = 61361;

const bool kCancelAllowed = true;
const bool kCancelForbidden = false;

// Batches, positioning windows and boxes open windows: they run on the GUI thread while the worker waits.
template <class Fn> auto OnGui(Fn&& fn) {
    return ui::CallOnGuiThread(std::forward<Fn>(fn));
}

bool Measuring(const ST_MULTICALIB_JOB* job) {
    return job->pCalibJob->mode != 0;
}

int ModelKind(const ST_CALIB_JOB& calib) {
    return calib.pModelInfo ? calib.pModelInfo->GetCalibType() : 0;
}

int ModelPointCount(const ST_CALIB_JOB& calib) {
    return calib.pModelInfo ? calib.pModelInfo->GetCalibPointNum() : 0;
}

// The monitor's bracketed number that names it in messages and the log.
std::string NamePrefix(PANEL_DATA* monitor) {
    std::string prefix;
    JoinMonitorNames(PanelDataArray{monitor}, &prefix);
    return prefix;
}

std::string CancelLine(PANEL_DATA* monitor, const std::string& note = {}) {
    return NamePrefix(monitor) + " CANCEL" + (note.empty() ? "" : " : " + note) + "\r\n";
}

// The calibration job names the one monitor worked on until the guard ends.
class MonitorInJob {
public:
    MonitorInJob(ST_CALIB_JOB* calib, PANEL_DATA* monitor) : calib_(calib), monitors_{monitor} {
        calib_->pMonitors = &monitors_;
    }
    ~MonitorInJob() { calib_->pMonitors = nullptr; }
    MonitorInJob(const MonitorInJob&) = delete;
    MonitorInJob& operator=(const MonitorInJob&) = delete;

private:
    ST_CALIB_JOB* calib_;
    PanelDataArray monitors_;
};

int PositionSensor(bool measuring, PanelDataArray* monitors, ST_CALIB_JOB* calib, int patternSource) {
    return OnGui([&] {
        if (patternSource != 0) {
            CMultiInstSetPosSimpleDlg window(monitors, measuring, calib);
            return window.DoModal();
        }
        CInstrumentSetPositionDlg window(monitors, measuring);
        return window.DoModal();
    });
}

// A note of the log line: the text on one line.
std::string OneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

void AddNote(std::string* notes, const std::string& note) {
    if (notes == nullptr || note.empty())
        return;
    *notes += notes->empty() ? note : " " + note;
}

// The run's record ends: removed when the monitor was put back; kept otherwise, and the log line says so.
void EndRunRecord(ST_MULTICALIB_JOB* job, bool restored, PanelDataArray* monitors, std::string* failureNote) {
    if (job->runRecord.KeepFailed())
        AddNote(failureNote, OneLine(RunStartText(RunStart::NotWritten, *monitors->front())));
    job->runRecord.End(restored);
    if (!restored)
        AddNote(failureNote, OneLine(StillPreparedText(*monitors->front())));
}

// Everything of a run without a result goes back (the calibration from before it, for a calibration).
bool Undo(ST_MULTICALIB_JOB* job, bool measuring, PanelDataArray* monitors) {
    return OnGui([&] { return UndoRun(measuring, {}, monitors, &job->prepareState, &job->backlightState); });
}

// The engine on this thread, with the window's Cancel enabled while it runs. A calibration's engine does not
// start unless the run's record notes that it may change the calibration.
void RunEngine(ST_MULTICALIB_JOB* job) {
    job->pCalibJob->result = 0;
    if (!Measuring(job) && !NoteCalibrationMayChange(&job->prepareState)) {
        job->pCalibJob->result = -1;
        return;
    }
    PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ENABLE_CANCEL, 1);
    CalibrationThreadProc(job->pCalibJob);
    PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ENABLE_CANCEL, 0);
}

// The engine's verdict, then the instrument check (with its box when the reading is implausible).
bool EngineRunPassed(ST_MULTICALIB_JOB* job, PanelDataArray* monitors) {
    const ST_CALIB_JOB* calib = job->pCalibJob;
    if (calib->result != 0)
        return false;
    if (CheckInstrumentReading(job->prepareState.patternSource != 0, calib->pData, monitors))
        return true;
    ShowMeasurementError(nullptr);
    return false;
}

void TakeOverRunState(ST_MULTICALIB_JOB* job) {
    CCalibrationData* record = job->pCalibJob->pData;
    const ST_BACKLIGHT_STATE& backlight = job->backlightState;
    record->SetInputMode(job->prepareState.inputIndex);
    record->SetBacklight(backlight.bclm, backlight.bclb, backlight.brad, backlight.vlmp);
}

// After a failed or cancelled calibration: the calibration read before the run goes back into the monitor, then
// its backlight and settings, which go back even when the write-back failed (the operator is told by a box).
bool UndoCalibration(ST_MULTICALIB_JOB* job, PanelDataArray* monitors, std::string* failureNote) {
    CCalibrationData* working = job->pWorkingData;
    const bool done = OnGui([&] {
        return WriteBackAndRestore(job->communication, working, monitors, &job->prepareState, &job->backlightState,
                                   nullptr);
    });
    // A record still holding its table was not written back: it is kept as the only copy of it.
    const bool notWritten = !done && (working->GetPositionNum() > 0 || working->GetRange() > 0);
    if (notWritten)
        AddNote(failureNote, OneLine(ui::LoadResString(kIdsWriteBackFailed)));
    return done;
}

// The positioning window; with the display's own pattern the run's record first notes that the monitor may show
// patterns from now on. Anything but IDOK when the record could not note it.
int PositionSensorOf(ST_MULTICALIB_JOB* job, bool measuring, PanelDataArray* monitors) {
    ST_PREPARE_STATE& prepare = job->prepareState;
    if (prepare.patternSource != 0) {
        prepare.patternShown = 1;
        if (!KeepPreparationState(prepare))
            return ui::IDCANCEL;
    }
    return PositionSensor(measuring, monitors, job->pCalibJob, prepare.patternSource);
}

// A prepared monitor from the sensor positioning to the judged record.
bool CalibratePrepared(ST_MULTICALIB_JOB* job, PanelDataArray* monitors, std::string* failureNote) {
    ST_CALIB_JOB* calib = job->pCalibJob;
    if (PositionSensorOf(job, false, monitors) != ui::IDOK) {
        EndRunRecord(job, Undo(job, false, monitors), monitors, failureNote);
        return false;
    }
    if (!OnGui([&] { return SaveBacklight(false, monitors, &job->backlightState, &kCancelAllowed); })) {
        // The backlight reset may have gone through before the failure: what was read goes back with the rest.
        EndRunRecord(job, Undo(job, false, monitors), monitors, failureNote);
        return false;
    }
    job->pWorkingData->pAllowCancel = &kCancelForbidden;
    RunEngine(job);
    if (!EngineRunPassed(job, monitors)) {
        EndRunRecord(job, UndoCalibration(job, monitors, failureNote), monitors, failureNote);
        return false;
    }
    CCalibrationData* record = calib->pData;
    record->StampTime();
    if (calib->pTarget)
        record->SetTarget(*calib->pTarget);
    TakeOverRunState(job);
    record->Judge();
    if (job->pCalibratedList)
        job->pCalibratedList->push_back(monitors->front());
    // The monitor stays prepared until the save step restores it.
    job->runRecord.MarkResult();
    return true;
}

bool MeasurePrepared(ST_MULTICALIB_JOB* job, PanelDataArray* monitors, std::string* failureNote) {
    if (PositionSensorOf(job, true, monitors) != ui::IDOK ||
        !OnGui([&] { return SaveBacklight(true, monitors, &job->backlightState, &kCancelAllowed); })) {
        EndRunRecord(job, Undo(job, true, monitors), monitors, failureNote);
        return false;
    }
    RunEngine(job);
    if (!EngineRunPassed(job, monitors)) {
        EndRunRecord(job, Undo(job, true, monitors), monitors, failureNote);
        return false;
    }
    TakeOverRunState(job);
    job->pCalibJob->pData->Judge();
    job->runRecord.MarkResult();
    return true;
}

void ResetPatternState(bool measuring, PanelDataArray* monitors, bool produced) {
    const RunOutcome outcome = produced ? RunOutcome::WithResult : RunOutcome::WithoutResult;
    OnGui([&] {
        if (ResetDisplayPatternState(measuring, monitors, monitors->front(), &kCancelForbidden, outcome) ==
            PatternReset::NotRecorded)
            TellPatternOffNotRecorded({monitors->front()}, nullptr);
    });
}

// The run's record on disk before anything is changed, then the preparation; false, with the reason in the note
// when it is more than the preparation's own, when the monitor cannot be worked on.
bool StartAndPrepare(ST_MULTICALIB_JOB* job, bool measuring, PanelDataArray* monitors, std::string* failureNote) {
    PANEL_DATA* monitor = monitors->front();
    const CCalibrationData* before = measuring ? nullptr : job->pWorkingData;
    job->prepareState.patternSource = job->pCalibJob->patternSource;
    const RunStart start = OnGui([&] {
        return StartRunRecord(&job->runRecord, monitor, measuring, before, ModelKind(*job->pCalibJob),
                              &job->prepareState, &job->backlightState);
    });
    if (start != RunStart::Started) {
        AddNote(failureNote, OneLine(RunStartText(start, *monitor)));
        return false;
    }
    bool restored = true;
    if (OnGui([&] { return PrepareMonitors(measuring, monitors, &job->prepareState, &restored); }))
        return true;
    EndRunRecord(job, restored, monitors, failureNote);
    return false;
}

// Saves the monitor's current-data file into the result record when the monitor has none yet; false when it
// could not be saved. *gammaFailed becomes 1 when the user-gamma read gave up on bad replies.
bool EnsureCurrentDataFile(ST_MULTICALIB_JOB* job, PanelDataArray* monitors, int* gammaFailed) {
    CCalibrationData* record = job->pResultRecord;
    if (!record)
        return true;
    const ST_CALIB_JOB& calib = *job->pCalibJob;
    record->pAllowCancel = &kCancelForbidden;
    record->ModelName = job->communication.GetMonitorModel();
    record->Serial = job->communication.GetSerial();
    record->UsageTime = job->communication.GetUsageTime();
    if (CalibrationDataFileExists(record))
        return true;
    return OnGui([&] {
               return SaveCalibrationData(kCalibrationTypeCurrent, ModelKind(calib), record, monitors, gammaFailed,
                                          ModelPointCount(calib));
           }) == 1;
}

// The run cannot go on without the monitor's current-data file: the operator is told, the monitor is logged
// with the reason and every later monitor as not done; the quit-all flag keeps the tab from calling the run
// completed.
void EndRunWithoutCurrentData(ST_MULTICALIB_JOB* job, const PanelDataArray& all, std::size_t index, bool gammaFailed) {
    // A failed read or save has had its own box already; only the user-gamma read that gave up is told here.
    if (gammaFailed)
        ui::MessageBox(kIdsNoCurrentData, ui::MB_OK | ui::MB_ICONWARNING);
    job->logText += CancelLine(all[index], ui::LoadResString(gammaFailed ? kIdsNoCurrentData : kIdsDataNotSaved));
    for (std::size_t later = index + 1; later < all.size(); ++later)
        job->logText += CancelLine(all[later]);
    if (job->pQuitAllFlag)
        job->pQuitAllFlag->store(1);
    PostMultiCalibText(job, MULTICALIB_NOTIFY_LOG, job->logText);
}

// The record with its results in the log folder (made with every missing level); empty when written or not
// wanted, else what went wrong.
std::string WriteResultFile(const std::string& folder, CCalibrationData& data, bool measuring) {
    if (folder.empty())
        return {};
    if (!platform::CreateDirectoryTree(folder))
        return ui::FormatResString(kIdsResultFileFailed, {folder});
    const std::string path =
        platform::PathAppend(folder, CalibrationFileStem(data.ModelName, data.Serial) + (measuring ? "_M.ini" : "_C.ini"));
    if (!data.SaveAs(path, true))
        return ui::FormatResString(kIdsResultFileFailed, {path});
    return {};
}

std::string ResultLine(const CCalibrationData& data, const std::string& prefix) {
    if (data.Result != "OK")
        return prefix + " " + data.Result + " : " + data.ResultComment + "\r\n";
    const CCalibrationResult& result = data.GetResult();
    return prefix + " " + data.Result + " : " +
           FormatNumbers("Bright(W)=%f, CIE(W)=(%f, %f), ColorTemp=%d, Gamma=%f",
                         {result.BrightnessWhite, result.CIE_WX, result.CIE_WY,
                          static_cast<double>(result.ColorTemp), result.Gamma}) +
           "\r\n";
}

// A monitor that passed: its calibration or measurement file, its settings back, its result file; the log lines.
std::string SaveMonitorResult(ST_MULTICALIB_JOB* job, PanelDataArray* monitors, const std::string& prefix) {
    ST_CALIB_JOB& calib = *job->pCalibJob;
    const bool measuring = Measuring(job);
    const int saved = OnGui([&] {
        return SaveCalibrationData(measuring ? kCalibrationTypeMeasurement : kCalibrationTypeCalibration,
                                   ModelKind(calib), calib.pData, monitors, nullptr, ModelPointCount(calib));
    });
    // The settings go back whether or not the file could be saved.
    const bool restored = OnGui(
        [&] { return RestoreMonitors(measuring, monitors, &job->prepareState, RunOutcome::WithResult); });
    job->runRecord.End(restored);
    std::string lines = ResultLine(*calib.pData, prefix);
    if (!restored)
        lines += prefix + " " + OneLine(StillPreparedText(*monitors->front())) + "\r\n";
    if (saved != 1)
        lines += prefix + " " + ui::LoadResString(kIdsSaveFailed) + "\r\n";
    const std::string fileFailure = WriteResultFile(job->logFolder, *calib.pData, measuring);
    if (!fileFailure.empty())
        lines += prefix + " " + fileFailure + "\r\n";
    return lines;
}

enum class Next { Go, Stop };

Next WorkOnMonitor(ST_MULTICALIB_JOB* job, const PanelDataArray& all, std::size_t index) {
    ST_CALIB_JOB* calib = job->pCalibJob;
    const bool measuring = Measuring(job);
    PanelDataArray monitors{all[index]};
    const MonitorInJob inJob(calib, all[index]);
    const std::string prefix = NamePrefix(all[index]);
    PostMultiCalibText(job, MULTICALIB_NOTIFY_MONITOR,
                       ui::FormatResString(measuring ? kIdsMeasuringMonitor : kIdsCalibratingMonitor, {prefix}));
    PostMultiCalibNotify(job, MULTICALIB_NOTIFY_RESET);
    // The whole bar moves by a monitor's share only when that monitor is done, so it stays within its total.
    PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ADVANCE, 0);
    OnGui([&] { return GetMonitorModelInfo(&monitors, &job->communication, &job->setting, &job->calibrationType); });

    int gammaFailed = 0;
    if (!EnsureCurrentDataFile(job, &monitors, &gammaFailed)) {
        EndRunWithoutCurrentData(job, all, index, gammaFailed != 0);
        return Next::Stop;
    }
    if (calib->pCancelRequest)
        calib->pCancelRequest->store(0);
    if (job->pQuitAllFlag)
        job->pQuitAllFlag->store(0);
    calib->pQuitAll = job->pQuitAllFlag;

    std::string failureNote;
    const bool ok = measuring ? MeasureOneMonitor(job, &failureNote) : CalibrateOneMonitor(job, &failureNote);
    PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ADVANCE, calib->progressMax);
    if (!ok && job->pQuitAllFlag && job->pQuitAllFlag->load() != 0) {
        job->logText += CancelLine(all[index], failureNote);
        for (std::size_t rest = index + 1; rest < all.size(); ++rest)
            job->logText += CancelLine(all[rest]);
        return Next::Stop;
    }
    job->logText += ok ? SaveMonitorResult(job, &monitors, prefix) : CancelLine(all[index], failureNote);
    PostMultiCalibText(job, MULTICALIB_NOTIFY_LOG, job->logText);
    return Next::Go;
}

} // namespace

unsigned MultiCalibrationThreadProc(ST_MULTICALIB_JOB* job) {
    job->logText.clear();
    if (job->pCalibJob && job->pMonitorList) {
        // A copy: the tab's list stays as it is whatever the run does.
        const PanelDataArray all = *job->pMonitorList;
        for (std::size_t index = 0; index < all.size(); ++index) {
            if (WorkOnMonitor(job, all, index) == Next::Stop)
                break;
        }
    }
    PostMultiCalibNotify(job, MULTICALIB_NOTIFY_FINISHED);
    return 0;
}

bool CalibrateOneMonitor(ST_MULTICALIB_JOB* job, std::string* failureNote) {
    ST_CALIB_JOB* calib = job->pCalibJob;
    if (!calib || !calib->pMonitors || calib->pMonitors->empty())
        return false;
    PanelDataArray monitors = *calib->pMonitors;
    calib->pData->SetMonitor(job->communication.GetMonitorModel(), job->communication.GetSerial(), 1);
    CCalibrationData* working = job->pWorkingData;
    working->Clear();
    working->pAllowCancel = &kCancelForbidden;
    working->SetPointCount(ModelPointCount(*calib));
    if (OnGui([&] { return ReadCalibrationBeforeRun(job->communication, working, &monitors); }) != 1)
        return false;
    job->communication.SetUsageTime(working->UsageTime);
    if (!StartAndPrepare(job, false, &monitors, failureNote))
        return false;
    const bool ok = CalibratePrepared(job, &monitors, failureNote);
    ResetPatternState(false, &monitors, ok);
    return ok;
}

bool MeasureOneMonitor(ST_MULTICALIB_JOB* job, std::string* failureNote) {
    ST_CALIB_JOB* calib = job->pCalibJob;
    if (!calib || !calib->pMonitors || calib->pMonitors->empty())
        return false;
    PanelDataArray monitors = *calib->pMonitors;
    calib->pData->SetMonitor(job->communication.GetMonitorModel(), job->communication.GetSerial(), 1);
    int usage = 0;
    std::vector<ST_MONITOR_COMMAND> query{CalibrationNumberRecord("UTIM????", &usage)};
    if (!OnGui([&] { return RunCalibrationBatch(query, &monitors, &kCancelForbidden); }))
        usage = 0;
    job->communication.SetUsageTime(usage);
    if (!StartAndPrepare(job, true, &monitors, failureNote))
        return false;
    const bool ok = MeasurePrepared(job, &monitors, failureNote);
    ResetPatternState(true, &monitors, ok);
    return ok;
}
