/*
 * Displays the progress of a run that is carried out on one worker thread. OnInitDialog connects
 * the window to the jobs, sizes the bars and starts the worker; after that, posted notices reach
 * OnWorkerNotify and OnMultiCalibNotify, which update the display or end the dialog. Cancelling
 * goes the other way, through an atomic flag shared with the calibration job. On destruction the
 * worker is joined first, and then the notices still queued are delivered so that their texts are
 * taken over.
 */
#include "Stellwarden/calibration/pages/CMultiCalibrationSimpleDlg.h"

#include "Linnowar/DialogControlTable.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/pages/MultiCalibrationNotify.h"
#include "Stellwarden/calibration/pages/MultiCalibrationThreadProc.h"
#include "Stellwarden/calibration/pages/PatchScreen.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {

using Dlg = CMultiCalibrationSimpleDlg;

constexpr int kIdsCalibration = 306; // "Calibration"
constexpr int kIdsMeasurement = 307; // "Measurement"

constexpr ControlTemplate kControls[] = {
    {ControlKind::Label, Dlg::kMonitorId, "", 7, 7, 271, 10},
    {ControlKind::Label, Dlg::kStatusCaptionId, "Status: ", 7, 21, 40, 10},
    {ControlKind::Label, Dlg::kStatusId, "", 50, 21, 228, 20},
    {ControlKind::Label, Dlg::kProgressCaptionId, "Progress:", 7, 45, 60, 10},
    {ControlKind::ProgressBar, Dlg::kProgressId, "", 70, 44, 170, 12},
    {ControlKind::Label, Dlg::kPercentId, "", 245, 45, 33, 10},
    {ControlKind::Label, Dlg::kWholeCaptionId, "Whole Progress:", 7, 61, 60, 10},
    {ControlKind::ProgressBar, Dlg::kWholeProgressId, "", 70, 60, 170, 12},
    {ControlKind::Label, Dlg::kWholePercentId, "", 245, 61, 33, 10},
    {ControlKind::ReadOnlyText, Dlg::kLogId, "", 7, 78, 271, 70},
    {ControlKind::PushButton, ui::IDCANCEL, "Cancel", 228, 153, 50, 14},
};
constexpr DialogTemplate kTemplate{"Measuring", 285, 174, kControls};

// Gives a whole percentage, rounded down: 250 of 400 is 25000 / 400, shown as 62. The product is
// taken in long long so that a large value does not overflow int, and a maximum of 0 gives 0
// instead of a division by zero.
QString PercentText(int value, int maximum) {
    const int percent = maximum > 0 ? static_cast<int>(static_cast<long long>(value) * 100 / maximum) : 0;
    return QString::fromStdString(ui::FillFormat("%d %%", {percent}));
}

} // namespace

CMultiCalibrationSimpleDlg::CMultiCalibrationSimpleDlg(ST_MULTICALIB_JOB* job, bool measuring, QWidget* parent)
    : QDialog(parent), job_(job), measuring_(measuring),
      routine_([](ST_MULTICALIB_JOB* run) { return MultiCalibrationThreadProc(run); }) {
    BuildDialogControls(this, kTemplate);
    if (auto* log = ui::FindControl<QPlainTextEdit>(this, kLogId)) {
        log->setLineWrapMode(QPlainTextEdit::NoWrap);
        log->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        log->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    auto* messages = new ui::WindowMessageMap(this);
    messages->On(WM_WORKER_NOTIFY, [this](ui::WPARAM code, ui::LPARAM value) { OnWorkerNotify(code, value); });
    messages->On(WM_MULTICALIB_NOTIFY,
                 [this](ui::WPARAM code, ui::LPARAM value) { OnMultiCalibNotify(code, value); });
}

CMultiCalibrationSimpleDlg::~CMultiCalibrationSimpleDlg() {
    // The join comes first because a running worker may still post to this window and read the
    // cancel flag that is a member of it.
    worker_.Join(false);
    // Notices still queued would be dropped with the window, and their texts with them: deliver them now, while
    // the window only takes the texts over.
    closing_ = true;
    QCoreApplication::sendPostedEvents(this, ui::WindowMessageEvent::EventType());
    // The job outlives the window: it must not keep the window's own cancel flag.
    if (job_->pCalibJob && job_->pCalibJob->pCancelRequest == &ownCancelRequest_)
        job_->pCalibJob->pCancelRequest = nullptr;
}

// The event loop is not entered without a worker: accept does nothing and reject only asks for a
// cancel, so just a notice can end the window.
int CMultiCalibrationSimpleDlg::DoModal() {
    if (!OnInitDialog())
        return ui::IDCANCEL;
    return exec();
}

// Whatever the worker and its notices rely on is set before the last line starts the thread: the
// notify windows, the cancel flag and the bar ranges.
bool CMultiCalibrationSimpleDlg::OnInitDialog() {
    ST_CALIB_JOB* calib = job_->pCalibJob;
    setWindowTitle(ui::LoadResQString(calib && calib->mode != 0 ? kIdsMeasurement : kIdsCalibration));
    job_->hProgressWnd = this;
    const int monitorCount = job_->pMonitorList ? static_cast<int>(job_->pMonitorList->size()) : 0;
    if (calib) {
        calib->hNotifyWnd = this;
        // A flag supplied by the caller is kept, so the caller can still cancel through it.
        // Otherwise the window lends its own, which the destructor withdraws.
        if (!calib->pCancelRequest)
            calib->pCancelRequest = &ownCancelRequest_;
        perMonitorMax_ = std::max(calib->progressMax, 0);
    }
    // The whole bar counts steps over all monitors: a progressMax of 100 and 3 monitors give 300.
    // A null or empty monitor list gives 0.
    total_ = perMonitorMax_ * monitorCount;
    // Cancel stays greyed until a notice enables it.
    EnableCancel(false);
    KeepLabelsOnDefaultBackground(this);
    auto* bar = ui::FindControl<QProgressBar>(this, kProgressId);
    bar->setRange(0, perMonitorMax_);
    bar->setValue(0);
    stepsDone_ = 0;
    auto* whole = ui::FindControl<QProgressBar>(this, kWholeProgressId);
    whole->setRange(0, total_);
    whole->setValue(0);
    ui::FindControl<QLabel>(this, kPercentId)->setText(QStringLiteral("0 %"));
    ui::FindControl<QLabel>(this, kWholePercentId)->setText(QStringLiteral("0 %"));
    return StartWorker();
}

// The callables capture the job pointer and a copy of the routine instead of the window, so
// changing the routine after the start does not affect the running thread.
bool CMultiCalibrationSimpleDlg::StartWorker() {
    return worker_.Start([job = job_, routine = routine_] { routine(job); },
                         // The window must still end; the tab finds the log as far as it got.
                         [job = job_] { PostMultiCalibNotify(job, MULTICALIB_NOTIFY_FINISHED); });
}

// Greying the button keeps a second request from being made while one is pending. The window stays
// open until the worker reports the end.
void CMultiCalibrationSimpleDlg::OnCancel() {
    // The engine alone writes the job's verdict: it reads the request at its next check and asks the operator.
    if (job_->pCalibJob && job_->pCalibJob->pCancelRequest)
        job_->pCalibJob->pCancelRequest->store(1);
    EnableCancel(false);
}

// The window ends only when the worker has ended the run: Esc, the close box and Enter never close it.
void CMultiCalibrationSimpleDlg::accept() {}

// Esc and the close box arrive here even while the button is greyed, so its state is checked to
// hold them to the same rule as a click. The base class is not called, since it would close the
// window under a running worker.
void CMultiCalibrationSimpleDlg::reject() {
    if (auto* cancel = ui::FindControl<QPushButton>(this, ui::IDCANCEL); cancel && !cancel->isEnabled())
        return;
    OnCancel();
}

void CMultiCalibrationSimpleDlg::EnableCancel(bool enabled) {
    if (auto* cancel = ui::FindControl<QPushButton>(this, ui::IDCANCEL))
        cancel->setEnabled(enabled);
}

// QProgressBar ignores values outside its range, so without the clamp an overshooting notice would
// leave the bar at its old position instead of full.
void CMultiCalibrationSimpleDlg::ShowMonitorProgress(int value) {
    value = std::clamp(value, 0, perMonitorMax_);
    ui::FindControl<QProgressBar>(this, kProgressId)->setValue(value);
    ui::FindControl<QLabel>(this, kPercentId)->setText(PercentText(value, perMonitorMax_));
}

// The whole bar and its percentage never pass the run's total, whatever the notices add up to.
void CMultiCalibrationSimpleDlg::ShowWholeProgress(int value) {
    value = std::clamp(value, 0, total_);
    ui::FindControl<QProgressBar>(this, kWholeProgressId)->setValue(value);
    ui::FindControl<QLabel>(this, kWholePercentId)->setText(PercentText(value, total_));
}

void CMultiCalibrationSimpleDlg::OnWorkerNotify(ui::WPARAM code, ui::LPARAM value) {
    // Of the notices handled here only the status one is read as a text, so the others can be
    // dropped while closing.
    if (closing_) {
        if (code == PATTERN_NOTIFY_STATUS)
            TakePatternStatusText(value);
        return;
    }
    switch (static_cast<int>(code)) {
    case PATTERN_NOTIFY_PROGRESS: {
        // Counted in units of perMonitorMax_, which need not be 100.
        const int percent = static_cast<int>(std::clamp<ui::LPARAM>(value, 0, perMonitorMax_));
        ShowMonitorProgress(percent);
        // Adds the current monitor's position to the steps already done without changing
        // stepsDone_, so repeated notices do not add up. With 100 steps done and 40 on the second
        // of three monitors at 100 each, the bar shows 140 of 300, or 46 %.
        ShowWholeProgress(percent + stepsDone_);
        break;
    }
    case PATTERN_NOTIFY_STATUS:
        if (const auto text = TakePatternStatusText(value))
            ui::FindControl<QLabel>(this, kStatusId)->setText(ui::ToQString(*text));
        break;
    case PATTERN_NOTIFY_COLOR:
        background_ = ColorOfColorRef(static_cast<long>(value));
        // repaint calls paintEvent before it returns, so the new colour is painted before the next
        // notice is handled; update would only queue it.
        repaint();
        break;
    case PATTERN_NOTIFY_CANCELED:
        // The engine has cleared the request and goes on.
        EnableCancel(true);
        break;
    default:
        break;
    }
}

void CMultiCalibrationSimpleDlg::OnMultiCalibNotify(ui::WPARAM code, ui::LPARAM value) {
    if (closing_) {
        if (code == MULTICALIB_NOTIFY_MONITOR || code == MULTICALIB_NOTIFY_LOG)
            ui::TakePostedText(value);
        return;
    }
    switch (static_cast<int>(code)) {
    case MULTICALIB_NOTIFY_CANCELED:
        done(ui::IDCANCEL);
        break;
    // IDOK tells that the worker has ended, not that the run went well.
    case MULTICALIB_NOTIFY_FINISHED:
        done(ui::IDOK);
        break;
    case MULTICALIB_NOTIFY_ADVANCE:
        // The value is an increment, not a position. The sum is formed in long long and then
        // clamped: 250 done of 300 plus an advance of 100 gives 300.
        stepsDone_ = std::clamp<long long>(static_cast<long long>(stepsDone_) + value, 0, total_);
        ShowWholeProgress(stepsDone_);
        break;
    case MULTICALIB_NOTIFY_MONITOR:
        if (const auto text = ui::TakePostedText(value))
            ui::FindControl<QLabel>(this, kMonitorId)->setText(ui::ToQString(*text));
        break;
    // Only the monitor's bar goes back to zero; the whole bar keeps the steps added by the advance
    // notices.
    case MULTICALIB_NOTIFY_RESET:
        ShowMonitorProgress(0);
        break;
    case MULTICALIB_NOTIFY_LOG:
        if (const auto text = ui::TakePostedText(value)) {
            QString shown = ui::ToQString(*text);
            shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            // Replaces the text shown before, so each log notice has to carry the whole log and
            // not just the new lines.
            ui::FindControl<QPlainTextEdit>(this, kLogId)->setPlainText(shown);
        }
        break;
    case MULTICALIB_NOTIFY_ENABLE_CANCEL:
        EnableCancel(value == 1);
        break;
    default:
        break;
    }
}

// Until the first colour notice nothing is filled and the window keeps its normal background.
void CMultiCalibrationSimpleDlg::paintEvent(QPaintEvent*) {
    if (!background_)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), *background_);
}
