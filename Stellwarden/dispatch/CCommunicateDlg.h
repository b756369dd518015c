// CCommunicateDlg: the small modal "Communicating" window that a batch of monitor commands or the monitor search
// runs under. It starts the worker thread, shows its progress on two bars, offers Cancel, and closes when the
// worker reports its end (WM_WORKER_NOTIFY).
#pragma once

#include "ui/window_message.h"

#include <QDialog>
#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;
class WorkerThread;

class CCommunicateDlg : public QDialog {
public:
    static constexpr int kTemplateId = 154;
    static constexpr int kRecordsBarId = 1292;
    static constexpr int kRecordCounterId = 1296;
    static constexpr int kMonitorsBarId = 1293;
    static constexpr int kMonitorCounterId = 1297; // stays hidden
    static constexpr int kCancelId = 2;

    // Modes: the job is an ST_COMMAND_JOB (0, 2), the monitor search's job (1) or a routine (3).
    static constexpr int kModeBatch = 0;         // CommandBatchThreadProc, Cancel enabled
    static constexpr int kModeSearch = 1;        // the search worker, records bar of 20, no counter, no Cancel
    static constexpr int kModeBatchNoCancel = 2; // as 0 without Cancel
    // A routine of the caller's: the job is a std::function<int()> whose result is the thread's exit code; no
    // Cancel, no counters.
    static constexpr int kModeWork = 3;
    static constexpr int kSearchRecordTotal = 20;

    // What mode 1 needs of the monitor search, which plugs its worker in: write the window into the job, the
    // number of entries to search, and the worker routine (its result is the thread's exit code).
    struct SearchWorker {
        void (*attachWindow)(void* job, QWidget* window) = nullptr;
        int (*entryCount)(const void* job) = nullptr;
        int (*threadProc)(void* job) = nullptr;
    };
    static void SetSearchWorker(const SearchWorker& worker);

    CCommunicateDlg(int mode, void* job, int titleStringId, QWidget* parent = nullptr);
    // Waits for the worker thread, without a time limit, when one was started.
    ~CCommunicateDlg() override;

    // Runs the window modally until the worker reports its end: IDOK (done) or IDCANCEL (aborted, or no worker
    // could be started).
    int DoModal();
    // The worker thread; nullptr when none was started.
    WorkerThread* GetThreadHandle() const { return worker_.get(); }

    void OnInitDialog();
    void OnWorkerNotify(ui::WPARAM code, ui::LPARAM value);
    // The Cancel button and Esc: sets the cancel flag once and disables Cancel; the window stays until the worker
    // reports. Does nothing while Cancel is disabled.
    void OnCancel();

    int Mode() const { return mode_; }
    const std::atomic<int>& CancelFlag() const { return cancel_; }

    // Esc and the close box go to OnCancel; the Enter key ends nothing.
    void accept() override;
    void reject() override;

private:
    void SetBarRange(QProgressBar* bar, int total);
    void ShowMonitorsBarOnce();

    int mode_;
    void* job_;
    int titleStringId_;
    int recordTotal_ = 0;
    int monitorTotal_ = 0;
    bool monitorsBarShown_ = false;
    bool showRecordCounter_ = false;
    std::atomic<int> cancel_{0};
    std::unique_ptr<WorkerThread> worker_;

    QProgressBar* recordsBar_;
    QLabel* recordCounter_;
    QProgressBar* monitorsBar_;
    QLabel* monitorCounter_;
    QPushButton* cancelButton_;
};
