// PatternRunWindow: what the two pattern windows share. A modal window that owns one run of the calibration
// worker: it starts the worker on a thread of its own, shows the progress and status the worker posts, passes the
// operator's Cancel to the worker as a request, and ends when the worker reports the end of the run. The worker
// alone writes the job's verdict.
#pragma once

#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/pages/RunWorkerThread.h"
#include "ui/window_message.h"

#include <QDialog>
#include <atomic>
#include <functional>
#include <string>

class QLabel;
class QProgressBar;
class QPushButton;

class PatternRunWindow : public QDialog {
public:
    using WorkerRoutine = std::function<unsigned(ST_CALIB_JOB*)>;

    // Controls both windows have.
    static constexpr int kProgressId = 7500;
    static constexpr int kStatusId = 7503;
    static constexpr int kPercentId = 7505;

    // Waits for the worker to end and takes over what it posted that was not read.
    ~PatternRunWindow() override;

    // Runs the worker in the window. IDOK when the worker reported its end (the verdict is the job's result);
    // IDCANCEL without a run when no worker thread could be started (the job's result is then -1).
    int DoModal();
    // Texts, the job's connection to this window, the progress range, the worker started; false when the worker
    // could not be started.
    bool OnInitDialog();
    // The "Cancel" button and Esc: the worker is asked to stop and Cancel waits for its answer.
    void OnCancel();
    // Handler of WM_WORKER_NOTIFY.
    void OnWorkerNotify(ui::WPARAM code, ui::LPARAM value);

    // The routine run on the worker thread; CalibrationThreadProc unless set before OnInitDialog.
    void SetWorkerRoutine(WorkerRoutine routine) { routine_ = std::move(routine); }
    bool CancelRequested() const { return cancelRequest_.load() != 0; }

    void accept() override;
    void reject() override;

protected:
    // titleId: the control that shows "Calibrating" or "Taking measurement.".
    PatternRunWindow(ST_CALIB_JOB* job, const PanelDataArray* monitors, bool measuring, int titleId, QWidget* parent);

    // What each window does when the run starts, and how it shows a status text and a patch colour.
    virtual void PrepareWindow() {}
    virtual void ShowStatus(const std::string& text) = 0;
    virtual void ShowColor(long color) = 0;

    bool Measuring() const { return measuring_; }

private:
    bool StartWorker();
    void ShowProgress(int percent);

    ST_CALIB_JOB* job_;
    const PanelDataArray* monitors_;
    bool measuring_;
    int titleId_;
    int progressMax_ = 100;
    std::atomic<int> cancelRequest_{0};
    WorkerRoutine routine_;
    RunWorkerThread worker_;
    bool closing_ = false;
};
