// CMultiInstSetPosSimpleDlg: the positioning window of a run over several monitors with the monitor's own
// patterns (template 1823). It finds the sensor by itself: on a 500 ms timer the first monitor shows its sensor
// mark, then cyan, magenta and yellow, each measured with the current instrument, and the window ends with IDOK
// once every colour was seen twice. It puts the monitor back as it found it when it closes.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <QDialog>
#include <QTimer>
#include <string>

struct ST_CALIB_JOB;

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
    // Takes off what the window put on the monitor, unless a command failed.
    ~CMultiInstSetPosSimpleDlg() override;

    // IDOK (detected, or "Start") or IDCANCEL.
    int DoModal();
    void OnInitDialog();
    // One tick of the detection timer.
    void OnTimer(int timerId);
    // "Cancel" and Esc.
    void OnCancel();

    void accept() override;
    void reject() override;
    void done(int result) override;

    // The tick interval; tests shorten it.
    void SetTickInterval(int milliseconds) { timer_.setInterval(milliseconds); }
    int StepCounter() const { return stepCounter_; }
    bool TimerActive() const { return timer_.isActive(); }

private:
    enum class Patch { Black, Cyan, Magenta, Yellow };
    enum class Check { Cyan, Magenta, Yellow };

    // Each command goes to the first monitor over a connection of its own.
    bool SendCommand(const std::string& command);
    bool FactoryModeOn();
    bool FactoryModeOff();
    bool ShowPatch(Patch patch);
    bool EndPatch();
    bool SensorMarkOn();
    bool SensorMarkOff();
    bool StartSequence();
    bool SensorSees(Check check);
    // Runs step 0-6; true when it succeeded.
    bool RunStep(int step);
    void RestartDetection();

    PanelDataArray* monitors_;
    const PANEL_DATA* monitor_;
    bool measuring_;
    ST_CALIB_JOB* job_;
    bool displayPatternModel_ = false;
    bool factoryModeExempt_ = false;
    // What the monitor shows, so that closing undoes exactly that.
    bool sensorMarkOn_ = false;
    bool patchShown_ = false;
    bool factoryModeOn_ = false;
    bool lastCommandFailed_ = false;
    int stepCounter_ = 0;
    bool ended_ = false;
    QTimer timer_;
};
