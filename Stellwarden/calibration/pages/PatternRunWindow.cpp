#include "Stellwarden/calibration/pages/PatternRunWindow.h"

#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"
#include "Stellwarden/calibration/pages/PatchScreen.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

namespace {

constexpr int kIdsCalibration = 306;        // "Calibration"
constexpr int kIdsMeasurement = 307;        // "Measurement"
constexpr int kIdsCalibrating = 7264;       // "Calibrating"
constexpr int kIdsTakingMeasurement = 7265; // "Taking measurement."

} // namespace

PatternRunWindow::PatternRunWindow(ST_CALIB_JOB* job, const PanelDataArray* monitors, bool measuring, int titleId,
                                   QWidget* parent)
    : QDialog(parent), job_(job), monitors_(monitors), measuring_(measuring), titleId_(titleId),
      routine_([](ST_CALIB_JOB* run) { return CalibrationThreadProc(run); }) {
    auto* messages = new ui::WindowMessageMap(this);
    messages->On(WM_WORKER_NOTIFY, [this](ui::WPARAM code, ui::LPARAM value) { OnWorkerNotify(code, value); });
}

PatternRunWindow::~PatternRunWindow() {
    // The worker may still ask this thread for a box after the notice that ended the window.
    worker_.Join(true);
    // Notices still queued would be dropped with the window, and a status text with them: deliver them now, while
    // the window only takes the texts over.
    closing_ = true;
    QCoreApplication::sendPostedEvents(this, ui::WindowMessageEvent::EventType());
}

int PatternRunWindow::DoModal() {
    if (!OnInitDialog())
        return ui::IDCANCEL;
    return exec();
}

bool PatternRunWindow::OnInitDialog() {
    setWindowTitle(ui::LoadResQString(measuring_ ? kIdsMeasurement : kIdsCalibration));
    if (auto* title = ui::FindControl<QLabel>(this, titleId_))
        title->setText(ui::LoadResQString(measuring_ ? kIdsTakingMeasurement : kIdsCalibrating));
    job_->hNotifyWnd = this;
    job_->pCancelRequest = &cancelRequest_;
    job_->pMonitors = monitors_;
    progressMax_ = job_->progressMax;
    KeepLabelsOnDefaultBackground(this);
    PrepareWindow();
    if (auto* bar = ui::FindControl<QProgressBar>(this, kProgressId)) {
        bar->setRange(0, std::max(progressMax_, 0));
        bar->setValue(0);
    }
    if (auto* percent = ui::FindControl<QLabel>(this, kPercentId))
        percent->setText(QStringLiteral("0 %"));
    return StartWorker();
}

bool PatternRunWindow::StartWorker() {
    const bool started = worker_.Start([job = job_, routine = routine_] { routine(job); },
                                       [job = job_] {
                                           // The window must still end, and the run count as failed.
                                           job->result = -1;
                                           PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
                                       });
    if (!started)
        job_->result = -1;
    return started;
}

void PatternRunWindow::OnCancel() {
    cancelRequest_.store(1);
    if (auto* cancel = ui::FindControl<QPushButton>(this, ui::IDCANCEL))
        cancel->setEnabled(false);
}

// The window ends only when the worker has ended the run: Esc, the close box and Enter never close it.
void PatternRunWindow::accept() {}

void PatternRunWindow::reject() {
    if (auto* cancel = ui::FindControl<QPushButton>(this, ui::IDCANCEL); cancel && !cancel->isEnabled())
        return;
    OnCancel();
}

void PatternRunWindow::ShowProgress(int percent) {
    if (auto* bar = ui::FindControl<QProgressBar>(this, kProgressId))
        bar->setValue(std::clamp(percent, bar->minimum(), bar->maximum()));
    if (auto* label = ui::FindControl<QLabel>(this, kPercentId))
        label->setText(QString::fromStdString(ui::FillFormat("%d %%", {percent})));
}

void PatternRunWindow::OnWorkerNotify(ui::WPARAM code, ui::LPARAM value) {
    if (closing_) {
        if (code == PATTERN_NOTIFY_STATUS)
            TakePatternStatusText(value);
        return;
    }
    switch (static_cast<int>(code)) {
    case PATTERN_NOTIFY_FINISHED:
        done(ui::IDOK);
        break;
    case PATTERN_NOTIFY_PROGRESS:
        ShowProgress(static_cast<int>(value));
        break;
    case PATTERN_NOTIFY_STATUS:
        if (const auto text = TakePatternStatusText(value))
            ShowStatus(*text);
        break;
    case PATTERN_NOTIFY_COLOR:
        ShowColor(static_cast<long>(value));
        break;
    case PATTERN_NOTIFY_CANCELED:
        // The worker has cleared the request and goes on; its verdict stays its own.
        if (auto* cancel = ui::FindControl<QPushButton>(this, ui::IDCANCEL))
            cancel->setEnabled(true);
        break;
    default:
        break;
    }
}
