/*
 * A modal progress window that runs one job on a worker thread and closes when that thread says
 * so. The mode picks the routine: a registered search, a plain function or a command batch. The
 * worker never touches the widgets; it posts notices, which OnWorkerNotify handles on the window's
 * thread to move the bars or end the dialog. Cancelling only raises a flag, and the window stays
 * open until the worker's closing notice arrives.
 */
#include "Stellwarden/dispatch/CCommunicateDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/dispatch/WorkerNotify.h"
#include "Stellwarden/dispatch/WorkerThread.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>
#include <functional>
#include <mutex>

namespace {

// Guards the registered search callbacks, which are copied out under the lock so that they are
// later called without holding it.
std::mutex searchWorkerMutex;
CCommunicateDlg::SearchWorker searchWorker;

CCommunicateDlg::SearchWorker CurrentSearchWorker() {
    std::lock_guard lock(searchWorkerMutex);
    return searchWorker;
}

constexpr ControlTemplate kControls[] = {
    {ControlKind::ProgressBar, CCommunicateDlg::kRecordsBarId, "", 7, 7, 140, 10},
    {ControlKind::Label, CCommunicateDlg::kRecordCounterId, "m / n", 152, 8, 41, 8},
    {ControlKind::ProgressBar, CCommunicateDlg::kMonitorsBarId, "", 7, 22, 140, 10},
    {ControlKind::Label, CCommunicateDlg::kMonitorCounterId, "m / n", 152, 23, 41, 8},
    {ControlKind::PushButton, CCommunicateDlg::kCancelId, "Cancel", 75, 40, 50, 14},
};
constexpr DialogTemplate kTemplate{"Communicating", 200, 61, kControls};

QString CounterText(long position, int total) {
    return QStringLiteral("%1 / %2").arg(position).arg(total);
}

} // namespace

void CCommunicateDlg::SetSearchWorker(const SearchWorker& worker) {
    std::lock_guard lock(searchWorkerMutex);
    searchWorker = worker;
}

CCommunicateDlg::CCommunicateDlg(int mode, void* job, int titleStringId, QWidget* parent)
    : QDialog(parent), mode_(mode), job_(job), titleStringId_(titleStringId) {
    BuildDialogControls(this, kTemplate);
    setModal(true);
    recordsBar_ = ui::FindControl<QProgressBar>(this, kRecordsBarId);
    recordCounter_ = ui::FindControl<QLabel>(this, kRecordCounterId);
    monitorsBar_ = ui::FindControl<QProgressBar>(this, kMonitorsBarId);
    monitorCounter_ = ui::FindControl<QLabel>(this, kMonitorCounterId);
    cancelButton_ = ui::FindControl<QPushButton>(this, kCancelId);
    monitorsBar_->hide();
    monitorCounter_->hide();

    // Has to be in place before the worker starts, since progress and the end of the job reach the
    // window only through this handler.
    auto* messages = new ui::WindowMessageMap(this);
    messages->On(WM_WORKER_NOTIFY, [this](ui::WPARAM code, ui::LPARAM value) { OnWorkerNotify(code, value); });
}

CCommunicateDlg::~CCommunicateDlg() {
    worker_.reset(); // waits for the thread, which may still post to this window until it ends
}

int CCommunicateDlg::DoModal() {
    // The worker may start and post before exec() runs; its notices wait in the queue until the
    // event loop picks them up.
    OnInitDialog();
    return exec();
}

void CCommunicateDlg::OnInitDialog() {
    const std::string title = titleStringId_ != 0 ? ui::LoadResString(titleStringId_) : std::string();
    if (!title.empty())
        setWindowTitle(QString::fromStdString(title));

    std::function<int()> routine;
    if (mode_ == kModeSearch) {
        const SearchWorker search = CurrentSearchWorker();
        recordTotal_ = kSearchRecordTotal;
        showRecordCounter_ = false;
        // Without a job or a thread procedure the routine stays empty, and the window then closes
        // as failed.
        if (job_ && search.threadProc) {
            // The job learns its window before the thread starts, so it has a target for its first
            // notice.
            if (search.attachWindow)
                search.attachWindow(job_, this);
            monitorTotal_ = search.entryCount ? search.entryCount(job_) : 0;
            routine = [job = job_, proc = search.threadProc] { return proc(job); };
        }
        monitorsBarShown_ = true;
    } else if (mode_ == kModeWork) {
        if (job_) {
            // The function is copied into the routine, then followed by the closing notice. The
            // window closes with OK whatever code the work returns; only an exception ends it as
            // cancelled.
            routine = [this, work = *static_cast<const std::function<int()>*>(job_)] {
                const int code = work();
                ui::PostWindowMessage(this, WM_WORKER_NOTIFY, COMM_NOTIFY_DONE, 0);
                return code;
            };
        }
    } else if (job_) {
        // The job now points at this window and its cancel flag. Both outlive the batch because
        // the destructor waits for the thread.
        auto* job = static_cast<ST_COMMAND_JOB*>(job_);
        job->progressWindow = this;
        job->cancel = &cancel_;
        recordTotal_ = job->recordCount;
        showRecordCounter_ = true;
        monitorTotal_ = job->monitors ? static_cast<int>(job->monitors->size()) : 0;
        routine = [job] { return CommandBatchThreadProc(job); };
    }
    // The disabled button also makes OnCancel ignore Esc and the window's close box, so these
    // modes run to their end.
    if (mode_ == kModeSearch || mode_ == kModeBatchNoCancel || mode_ == kModeWork)
        cancelButton_->setEnabled(false);

    SetBarRange(recordsBar_, recordTotal_);
    SetBarRange(monitorsBar_, monitorTotal_);
    // The search mode has already asked for the bar whatever its count. Otherwise one monitor
    // leaves it hidden and three show it.
    if (monitorTotal_ > 1)
        monitorsBarShown_ = true;
    monitorsBar_->setVisible(monitorsBarShown_);
    recordCounter_->setText(CounterText(0, recordTotal_));
    recordCounter_->setVisible(showRecordCounter_);

    if (routine) {
        worker_ = WorkerThread::Start([this, routine] {
            try {
                return routine();
            } catch (...) {
                // The window must not wait for notices that will never come.
                ui::PostWindowMessage(this, WM_WORKER_NOTIFY, COMM_NOTIFY_ABORTED, 0);
                return 1;
            }
        });
    }
    // Without a worker the window closes at once, as failed.
    if (!worker_)
        ui::PostWindowMessage(this, WM_WORKER_NOTIFY, COMM_NOTIFY_ABORTED, 0);
}

void CCommunicateDlg::OnWorkerNotify(ui::WPARAM code, ui::LPARAM value) {
    switch (static_cast<int>(code)) {
    case COMM_NOTIFY_ABORTED:
        // done() is called directly because accept() and reject() are overridden and do not close
        // the window.
        done(ui::IDCANCEL);
        break;
    case COMM_NOTIFY_MONITOR:
        ShowMonitorsBarOnce();
        monitorsBar_->setValue(static_cast<int>(value));
        break;
    case COMM_NOTIFY_COMMAND:
        ShowMonitorsBarOnce();
        recordsBar_->setValue(static_cast<int>(value));
        recordCounter_->setText(CounterText(value, recordTotal_));
        break;
    case COMM_NOTIFY_DONE:
        done(ui::IDOK);
        break;
    case COMM_NOTIFY_MONITOR_COUNT:
        // The worker can correct the total while it runs, which also sets the bar back to 0. If
        // the total rises from 1 to 4, the hidden bar appears with the next monitor or command
        // notice.
        monitorTotal_ = static_cast<int>(value);
        SetBarRange(monitorsBar_, monitorTotal_);
        break;
    default:
        break;
    }
}

void CCommunicateDlg::OnCancel() {
    if (!cancelButton_->isEnabled())
        return;
    // The batch sees this through job->cancel. Disabling the button makes a second request do
    // nothing.
    cancel_.store(1);
    cancelButton_->setEnabled(false);
}

// Left empty so that Enter cannot close the window while the worker runs.
void CCommunicateDlg::accept() {}

// Qt calls this for Esc and for the close box, so both become a cancel request and leave the
// window open.
void CCommunicateDlg::reject() {
    OnCancel();
}

void CCommunicateDlg::SetBarRange(QProgressBar* bar, int total) {
    // A range of 0 to 0 would make Qt's bar a busy indicator; an empty bar is meant.
    bar->setRange(0, std::max(total, 1));
    bar->setValue(0);
}

// Called on each progress notice; once the bar has been shown, the flag makes later calls return
// at once.
void CCommunicateDlg::ShowMonitorsBarOnce() {
    if (monitorsBarShown_)
        return;
    if (monitorTotal_ > 1) {
        monitorsBarShown_ = true;
        monitorsBar_->show();
    }
}
