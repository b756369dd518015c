// CMultiInstSetPosSimpleDlg: the positioning window of a run over several monitors with the monitor's own
// patterns (template 1823). It finds the sensor by itself: on a 500 ms timer the first monitor shows its sensor
// mark, then cyan, magenta and yellow, each measured with the current instrument, and the window ends with IDOK
// once every colour was seen twice. It puts the monitor back as it found it before it closes.
//
// The commands and readings of a step run on a thread of their own while the window answers; the next tick is
// timed from the step's end. "Start", "Cancel" or a close while a step runs end a waiting reading at once and keep
// the step from sending further commands (a link call under way ends by its own time-outs); the window acts on the
// request once the step is over.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

struct ST_CALIB_JOB;
class RunWorkerThread;

class CMultiInstSetPosSimpleDlg : public QDialog {
public:
    static constexpr int IDD = 1823;
    static constexpr int kGuideId = 7283;
    static constexpr int kTimerId = 1;
    static constexpr int kTickMilliseconds = 500;
    // Ticks of one full detection; the step of each tick is in the source.
    static constexpr int kTickCount = 18;

    // monitors: at least one; borrowed for the window's life. job: the run's job, or null.
    CMultiInstSetPosSimpleDlg(PanelDataArray* monitors, bool measuring, ST_CALIB_JOB* job, QWidget* parent = nullptr);
    // A window that did not end through its own steps (its loop was left from outside) waits for its step and
    // takes off what it put on the monitor, unless a command failed.
    ~CMultiInstSetPosSimpleDlg() override;

    // IDOK (detected, or "Start") or IDCANCEL.
    int DoModal();
    void OnInitDialog();
    // One tick of the detection timer; nothing while a step runs or the window ends.
    void OnTimer(int timerId);
    // "Cancel", Esc and the close box.
    void OnCancel();

    void accept() override;
    void reject() override;
    // Ends the window with result once what it put on the monitor has been taken off.
    void done(int result) override;

    // The tick interval; tests shorten it.
    void SetTickInterval(int milliseconds) { timer_.setInterval(milliseconds); }
    int StepCounter() const { return stepCounter_; }
    bool TimerActive() const { return timer_.isActive(); }
    // True while a step's commands and readings (or the closing restore) run.
    bool Busy() const { return work_ != nullptr; }

private:
    enum class Patch { Black, Cyan, Magenta, Yellow };
    enum class Check { Cyan, Magenta, Yellow };
    // What the operator asked for while a step ran.
    enum class Request { None, Cancel, End };

    // Each command goes to the first monitor over a connection of its own.
    bool SendCommand(const std::string& command);
    bool FactoryModeOn();
    bool FactoryModeOff();
    bool ShowPatch(Patch patch);
    bool EndPatch();
    bool SensorMarkOn();
    bool SensorMarkOff();
    // False once the window is to end: the step sends no further command.
    bool Going() const;
    bool StartSequence();
    bool SensorSees(Check check);
    // Runs step 0-6; true when it succeeded.
    bool RunStep(int step);
    // Takes off what the monitor shows for the window, stopping at the first failed command; nothing after a
    // failed command. Running it again sends nothing more.
    void RestoreMonitor();

    // Runs work on a worker thread (a reading there gives way to stopRequest_), then then(its result) on this
    // window's thread.
    void RunInBackground(std::function<bool()> work, std::function<void(bool)> then);
    void WorkEnded(const std::function<void(bool)>& then, bool result);
    void StepEnded(bool succeeded);
    void RestartDetection();
    void StartSequenceEnded();
    // Remembers what was asked while a step runs (the first request counts) and stops the step.
    void Postpone(Request request, int result);
    // True when a request was waiting; it has been acted on.
    bool ActOnPostponed();
    void CancelNow();
    void Finish(int result);

    PanelDataArray* monitors_;
    const PANEL_DATA* monitor_;
    bool measuring_;
    ST_CALIB_JOB* job_;
    bool displayPatternModel_ = false;
    bool factoryModeExempt_ = false;
    // What the monitor shows, so that closing undoes exactly that. Written by the step that runs.
    bool sensorMarkOn_ = false;
    bool patchShown_ = false;
    bool factoryModeOn_ = false;
    bool lastCommandFailed_ = false;
    int stepCounter_ = 0;
    bool finishing_ = false;
    bool ended_ = false;
    Request postponed_ = Request::None;
    int postponedResult_ = 0;
    // Set when the window is to end while a step runs: a waiting reading gives up, and no further command goes.
    std::atomic<int> stopRequest_{0};
    std::unique_ptr<RunWorkerThread> work_;
    QTimer timer_;
};
