// CMultiCalibrationSimpleDlg: the progress window of a calibration or measurement run over several monitors
// (template 1656). It starts the run's one worker thread, shows the monitor worked on, a bar for that monitor and
// one for the whole run, the engine's status and the run's log, passes the operator's Cancel to the engine as a
// request, takes the colour of the last patch as its background, and ends when the worker reports the end.
#pragma once

#include "Stellwarden/calibration/pages/MultiCalibrationJob.h"
#include "Stellwarden/calibration/pages/RunWorkerThread.h"

#include <QColor>
#include <QDialog>
#include <atomic>
#include <functional>
#include <optional>

class CMultiCalibrationSimpleDlg : public QDialog {
public:
    using WorkerRoutine = std::function<unsigned(ST_MULTICALIB_JOB*)>;

    static constexpr int IDD = 1656;
    static constexpr int kMonitorId = 1660;
    static constexpr int kStatusCaptionId = 7501;
    static constexpr int kStatusId = 7503;
    static constexpr int kProgressCaptionId = 7504;
    static constexpr int kProgressId = 7500;
    static constexpr int kPercentId = 7505;
    static constexpr int kWholeCaptionId = 1662;
    static constexpr int kWholeProgressId = 1657;
    static constexpr int kWholePercentId = 1658;
    static constexpr int kLogId = 1774;

    // job: owned by the caller for the window's life. measuring is kept; the texts follow the calibration job's mode.
    CMultiCalibrationSimpleDlg(ST_MULTICALIB_JOB* job, bool measuring, QWidget* parent = nullptr);
    // Waits for the worker to end and takes over the texts it posted that were not read.
    ~CMultiCalibrationSimpleDlg() override;

    // IDOK when the worker reported the end of the run; IDCANCEL at once when no worker could be started.
    int DoModal();
    // Texts, the jobs' connection to this window, both bars, and the worker started; false when it could not be.
    bool OnInitDialog();
    // The "Cancel" button and Esc: the engine is asked to stop and asks the operator at its next check.
    void OnCancel();
    // Handlers of WM_WORKER_NOTIFY and WM_MULTICALIB_NOTIFY.
    void OnWorkerNotify(ui::WPARAM code, ui::LPARAM value);
    void OnMultiCalibNotify(ui::WPARAM code, ui::LPARAM value);

    // The routine run on the worker thread; MultiCalibrationThreadProc unless set before OnInitDialog.
    void SetWorkerRoutine(WorkerRoutine routine) { routine_ = std::move(routine); }

    // The background of the last patch colour; none before the first.
    const std::optional<QColor>& Background() const { return background_; }
    bool Measuring() const { return measuring_; }
    int StepsDone() const { return stepsDone_; }
    int Total() const { return total_; }

    void accept() override;
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool StartWorker();
    void EnableCancel(bool enabled);
    void ShowMonitorProgress(int value);
    void ShowWholeProgress(int value);

    ST_MULTICALIB_JOB* job_;
    bool measuring_;
    int perMonitorMax_ = 100;
    int total_ = 0;
    int stepsDone_ = 0;
    // Stands in for the calibration job's cancel request when the tab gave it none.
    std::atomic<int> ownCancelRequest_{0};
    WorkerRoutine routine_;
    RunWorkerThread worker_;
    std::optional<QColor> background_;
    bool closing_ = false;
};
