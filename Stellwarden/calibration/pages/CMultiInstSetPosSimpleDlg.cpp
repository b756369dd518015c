/*
 * Checks by itself that the sensor sits on the right monitor, by showing colour patches there and
 * comparing the sensor's readings with the expected chromaticity. A timer tick picks a step,
 * RunInBackground runs it on a worker thread, and the result is queued back to the window's
 * thread, which starts the timer again; timer and worker thus take turns. A click during a step is
 * postponed until the step has ended. Closing goes through Finish, which restores the monitor
 * before the dialog ends, and the destructor does so if that did not happen. The flags for the
 * monitor's state change inside this background work.
 */
#include "Stellwarden/calibration/pages/CMultiInstSetPosSimpleDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CalibrationCancel.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/pages/RunWorkerThread.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "outside/instruments/InstrumentReader.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QLabel>
#include <QMetaObject>
#include <array>
#include <cstdio>
#include <utility>

namespace {

using Dlg = CMultiInstSetPosSimpleDlg;

constexpr int kIdsCalibration = 306;            // "Calibration"
constexpr int kIdsMeasurement = 307;            // "Measurement"
constexpr int kIdsCalibrationGuide = 1824;      // "Start calibration for monitor %s. ..."
constexpr int kIdsMeasurementGuide = 1829;      // "Start measurement for monitor %s. ..."
constexpr std::size_t kMonitorNumberLength = 5; // "[001]"

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kGuideId, "", 7, 7, 286, 80},
    {ControlKind::DefPushButton, ui::IDOK, "Start", 189, 94, 50, 14},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 243, 94, 50, 14},
};
constexpr DialogTemplate kTemplate{"Positioning Sensor", 300, 115, kControls};

// What a tick does.
constexpr int kStepStartSequence = 0;
constexpr int kStepWait = 7;
constexpr int kStepDone = 8;
// The step of each tick 1-18: the sensor mark and cyan twice, then magenta and yellow, each read twice.
constexpr std::array<int, Dlg::kTickCount> kStepOfTick = {7, 1, 2, 7, 0, 7, 1, 2, 7, 3, 4, 7, 4, 5, 6, 7, 6, 8};

// The chromaticity window a colour must lie in, bounds excluded.
struct ChromaticityWindow {
    double xLow;
    double xHigh;
    double yLow;
    double yHigh;
};
// The y ranges of the three windows do not overlap, so a reading can match at most one colour.
constexpr ChromaticityWindow kCyanWindow{0.1, 0.3, 0.21, 0.4};
constexpr ChromaticityWindow kMagentaWindow{0.22, 0.4, 0.09, 0.21};
constexpr ChromaticityWindow kYellowWindow{0.36, 0.53, 0.44, 0.58};

} // namespace

// The list must hold at least one monitor, since its first entry is read at once. The two model
// checks are made here once and later decide which commands are sent.
CMultiInstSetPosSimpleDlg::CMultiInstSetPosSimpleDlg(PanelDataArray* monitors, bool measuring, ST_CALIB_JOB* job,
                                                     QWidget* parent)
    : QDialog(parent), monitors_(monitors), monitor_(monitors->front()), measuring_(measuring), job_(job) {
    BuildDialogControls(this, kTemplate);
    const CModelCode model(monitor_->modelName.CStr(), monitor_->optionFlags);
    displayPatternModel_ = model.IsFamily7Model9OrLater();
    factoryModeExempt_ = model.IsFamily7Model6OrLater();
    timer_.setInterval(kTickMilliseconds);
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(kTimerId); });
}

CMultiInstSetPosSimpleDlg::~CMultiInstSetPosSimpleDlg() {
    timer_.stop();
    // Makes the step in hand stop at its next check, so the join below does not wait for the rest
    // of its commands.
    stopRequest_.store(1);
    // Boxes the step asks for meanwhile are still answered.
    if (work_)
        work_->Join(true);
    work_.reset();
    // Finish has already restored the monitor in this case. If it was cut off after its work but
    // before its end, restoring again sends nothing, because the flags are cleared by then.
    if (ended_)
        return;
    stopRequest_.store(0);
    RunWorkerThread restore;
    if (restore.Start([this] { RestoreMonitor(); }, [] {}))
        restore.Join(true);
    else
        RestoreMonitor();
}

int CMultiInstSetPosSimpleDlg::DoModal() {
    OnInitDialog();
    return exec();
}

void CMultiInstSetPosSimpleDlg::OnInitDialog() {
    setWindowTitle(ui::LoadResQString(measuring_ ? kIdsMeasurement : kIdsCalibration));
    // A name shorter than five characters is used whole. The number is passed twice, once for each
    // place in the guide text.
    const std::string number = monitor_->name.Str().substr(0, kMonitorNumberLength);
    ui::FindControl<QLabel>(this, kGuideId)
        ->setText(ui::ToQString(
            ui::FormatResString(measuring_ ? kIdsMeasurementGuide : kIdsCalibrationGuide, {number, number})));
    ended_ = false;
    finishing_ = false;
    postponed_ = Request::None;
    RestartDetection();
}

// The timer is stopped before the step and started again only after it, so a slow command cannot
// let ticks pile up. A wait step simply uses up one interval.
void CMultiInstSetPosSimpleDlg::OnTimer(int timerId) {
    if (timerId != kTimerId || Busy() || finishing_ || ended_)
        return;
    ++stepCounter_;
    timer_.stop();
    // Ticks count from 1 and the table from 0: tick 5 reads entry 4, the start sequence again,
    // which puts the mark back for the second cyan round. A counter outside the table counts as
    // done.
    const int step = stepCounter_ >= 1 && stepCounter_ <= kTickCount
                         ? kStepOfTick[static_cast<std::size_t>(stepCounter_ - 1)]
                         : kStepDone;
    if (step == kStepDone) {
        Finish(ui::IDOK);
        return;
    }
    if (step == kStepWait) {
        timer_.start();
        return;
    }
    RunInBackground([this, step] { return RunStep(step); }, [this](bool succeeded) { StepEnded(succeeded); });
}

// The order of the checks matters: a failed command comes first, then a postponed click, and only
// then the retry or the next tick.
void CMultiInstSetPosSimpleDlg::StepEnded(bool succeeded) {
    // A failed command ends the window whatever was asked meanwhile, as it would have before the click.
    if (!succeeded && lastCommandFailed_) {
        Finish(ui::IDCANCEL);
        return;
    }
    if (ActOnPostponed())
        return;
    // No command failed, so the sensor gave no matching reading. Detection begins again from the
    // first tick, and goes on until the colours match or the window is ended.
    if (!succeeded) {
        RestartDetection();
        return;
    }
    timer_.start();
}

void CMultiInstSetPosSimpleDlg::RestartDetection() {
    stepCounter_ = 0;
    RunInBackground([this] { return StartSequence(); }, [this](bool) { StartSequenceEnded(); });
}

void CMultiInstSetPosSimpleDlg::StartSequenceEnded() {
    // A failed start sequence ends the window only at the next step that fails.
    if (!ActOnPostponed())
        timer_.start();
}

void CMultiInstSetPosSimpleDlg::OnCancel() {
    if (finishing_ || ended_)
        return;
    if (Busy()) {
        Postpone(Request::Cancel, ui::IDCANCEL);
        return;
    }
    CancelNow();
}

void CMultiInstSetPosSimpleDlg::CancelNow() {
    timer_.stop();
    // Without a cancel flag the worker could not be told: the window simply ends.
    if (!job_ || !job_->pCancelRequest) {
        Finish(ui::IDCANCEL);
        return;
    }
    // The request is raised only for the check. When the answer is to go on it is taken back, so
    // that the job is not left marked as cancelled, and detection starts from the beginning.
    job_->pCancelRequest->store(1);
    if (CheckCalibrationCancel(job_, true) != 0) {
        Finish(ui::IDCANCEL);
        return;
    }
    job_->pCancelRequest->store(0);
    RestartDetection();
}

// Start ends the prompt without waiting for the colours to match.
void CMultiInstSetPosSimpleDlg::accept() {
    done(ui::IDOK);
}

void CMultiInstSetPosSimpleDlg::reject() {
    OnCancel();
}

// Holds the result back so that Finish can restore the monitor first. Once an end is under way,
// further clicks are ignored.
void CMultiInstSetPosSimpleDlg::done(int result) {
    if (finishing_ || ended_)
        return;
    if (Busy()) {
        Postpone(Request::End, result);
        return;
    }
    Finish(result);
}

void CMultiInstSetPosSimpleDlg::Postpone(Request request, int result) {
    timer_.stop();
    // The first request wins: Cancel followed by Start during the same step is still handled as
    // Cancel.
    if (postponed_ == Request::None) {
        postponed_ = request;
        postponedResult_ = result;
    }
    stopRequest_.store(1);
}

bool CMultiInstSetPosSimpleDlg::ActOnPostponed() {
    // Emptied before it is acted on, because CancelNow may restart detection, and a request left
    // behind would then be carried out a second time.
    const Request request = std::exchange(postponed_, Request::None);
    switch (request) {
    case Request::None:
        return false;
    case Request::Cancel:
        CancelNow();
        return true;
    case Request::End:
        Finish(postponedResult_);
        return true;
    }
    return false;
}

// From here on finishing_ blocks ticks and clicks. The base class's done is called directly, as
// the override would return at once, and ended_ is set before it to tell the destructor that
// nothing is left to restore.
void CMultiInstSetPosSimpleDlg::Finish(int result) {
    finishing_ = true;
    timer_.stop();
    postponed_ = Request::None;
    RunInBackground(
        [this] {
            RestoreMonitor();
            return true;
        },
        [this, result](bool) {
            ended_ = true;
            QDialog::done(result);
        });
}

// Runs work on a new thread and then its follow-up on the window's thread. It must not be called
// while a step is running, and it clears the stop request so that one meant for the previous step
// does not cut this one short.
void CMultiInstSetPosSimpleDlg::RunInBackground(std::function<bool()> work, std::function<void(bool)> then) {
    stopRequest_.store(0);
    auto worker = std::make_unique<RunWorkerThread>();
    // The window outlives the thread: its destructor waits for it.
    const auto report = [this, then](bool result) {
        QMetaObject::invokeMethod(
            this, [this, then, result] { WorkEnded(then, result); }, Qt::QueuedConnection);
    };
    const bool started = worker->Start(
        [this, work, report] {
            const instruments::ScopedReadingCancel cancel(&stopRequest_);
            report(work());
        },
        [report] { report(false); });
    if (!started) {
        // No thread to be had: the step runs here, as it must run somewhere.
        then(work());
        return;
    }
    // The queued result cannot arrive before this line, because the window's thread handles it
    // only after returning to its event loop. WorkEnded therefore finds the worker in place.
    work_ = std::move(worker);
}

// The thread is joined and released before the follow-up runs, since the follow-up may start the
// next piece of work.
void CMultiInstSetPosSimpleDlg::WorkEnded(const std::function<void(bool)>& then, bool result) {
    if (work_)
        work_->Join(false);
    work_.reset();
    then(result);
}

// Undoes what was switched on, in the order mark, patch, factory mode. It gives up at the first
// failed command, so a monitor that does not answer is not tried again and again.
void CMultiInstSetPosSimpleDlg::RestoreMonitor() {
    if (lastCommandFailed_)
        return;
    if (sensorMarkOn_ && !SensorMarkOff())
        return;
    if (patchShown_ && !EndPatch())
        return;
    if (factoryModeOn_)
        FactoryModeOff();
}

// Connects anew for each command, and a failed connection counts as a failed command.
// lastCommandFailed_ lets StepEnded tell this apart from a reading that did not match.
bool CMultiInstSetPosSimpleDlg::SendCommand(const std::string& command) {
    int sent = 0;
    if (LINWA_Connect(monitors_) == 1) {
        sent = LINWA_SetCommandA(command.c_str());
        LINWA_Dissconnect();
    }
    lastCommandFailed_ = sent != 1;
    return sent == 1;
}

bool CMultiInstSetPosSimpleDlg::FactoryModeOn() {
    if (factoryModeExempt_)
        return true;
    const bool sent = SendCommand("FACT0001");
    if (sent)
        factoryModeOn_ = true;
    return sent;
}

// Like EndPatch and SensorMarkOff, it clears its flag even when the command failed, so the monitor
// is not sent the same command again by a later restore.
bool CMultiInstSetPosSimpleDlg::FactoryModeOff() {
    if (factoryModeExempt_)
        return true;
    const bool sent = SendCommand("FACT0104");
    factoryModeOn_ = false;
    return sent;
}

// Builds the command for the model's kind of pattern: magenta is CADP0005 on models with display
// patterns and PATC150015 on the others, with two digits each for red, green and blue. patchShown_
// is set only after a successful send, so EndPatch is not sent for a patch that never appeared.
bool CMultiInstSetPosSimpleDlg::ShowPatch(Patch patch) {
    char command[16] = {};
    if (displayPatternModel_) {
        if (patch == Patch::Black)
            return true; // the display's own patterns have no black
        const int code = patch == Patch::Cyan ? 4 : patch == Patch::Magenta ? 5 : 6;
        std::snprintf(command, sizeof command, "CADP%04d", code);
    } else {
        const int red = patch == Patch::Magenta || patch == Patch::Yellow ? 15 : 0;
        const int green = patch == Patch::Cyan || patch == Patch::Yellow ? 15 : 0;
        const int blue = patch == Patch::Cyan || patch == Patch::Magenta ? 15 : 0;
        std::snprintf(command, sizeof command, "PATC%02d%02d%02d", red, green, blue);
    }
    const bool sent = SendCommand(command);
    if (sent)
        patchShown_ = true;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::EndPatch() {
    const bool sent = SendCommand(displayPatternModel_ ? "CADP9999" : "PATC999999");
    patchShown_ = false;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::SensorMarkOn() {
    const bool sent = SendCommand("WBPD0000");
    if (sent)
        sensorMarkOn_ = true;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::SensorMarkOff() {
    const bool sent = SendCommand("WBPD9999");
    sensorMarkOn_ = false;
    return sent;
}

bool CMultiInstSetPosSimpleDlg::Going() const {
    return stopRequest_.load() == 0;
}

bool CMultiInstSetPosSimpleDlg::StartSequence() {
    // The stop request is checked between the commands, so a click takes effect after the command
    // in hand.
    return FactoryModeOn() && Going() && ShowPatch(Patch::Black) && Going() && SensorMarkOn();
}

// No calibrator, a failed measurement and a colour outside the window all give false, and each
// leads to a restart of detection.
bool CMultiInstSetPosSimpleDlg::SensorSees(Check check) {
    if (!g_pCalibrator)
        return false;
    double x = 0;
    double y = 0;
    double Y = 0;
    if (g_pCalibrator->Measure(&x, &y, &Y) != CCalibrator::kMeasureOk)
        return false;
    const ChromaticityWindow& window = check == Check::Cyan      ? kCyanWindow
                                       : check == Check::Magenta ? kMagentaWindow
                                                                 : kYellowWindow;
    // For cyan, x 0.2 and y 0.3 pass, while x exactly 0.1 fails.
    return window.xLow < x && x < window.xHigh && window.yLow < y && y < window.yHigh;
}

// Normally runs on the worker thread, so steps must not touch the window's controls. Step 1 takes
// the mark off before showing cyan, and the later patches simply replace the one before.
bool CMultiInstSetPosSimpleDlg::RunStep(int step) {
    switch (step) {
    case kStepStartSequence:
        return StartSequence();
    case 1:
        return SensorMarkOff() && Going() && ShowPatch(Patch::Cyan);
    case 2:
        return SensorSees(Check::Cyan);
    case 3:
        return ShowPatch(Patch::Magenta);
    case 4:
        return SensorSees(Check::Magenta);
    case 5:
        return ShowPatch(Patch::Yellow);
    case 6:
        return SensorSees(Check::Yellow);
    default:
        return true;
    }
}
