/*
 * Lends the window tests two fake clocks and an automatic operator. Each clock's Sleep hands
 * control to a test callback on the GUI thread, and an empty callback is skipped. The operator is
 * a 5 ms timer that looks through the top-level windows for a visible cancel question and clicks
 * its answer, so it needs a running event loop.
 */
#include "tests/calibration-windows/WindowTestSupport.h"

#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "ui/control_id.h"
#include "ui/gui_thread.h"

#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTest>
#include <chrono>
#include <future>
#include <memory>

namespace windowtest {

void SamplingClock::Sleep(std::uint32_t milliseconds) {
    FakeClock::Sleep(milliseconds);
    if (std::this_thread::get_id() == worker.load() && onWorkerWait)
        ui::CallOnGuiThread([this] { onWorkerWait(); });
}

void PaintingClock::Sleep(std::uint32_t milliseconds) {
    FakeClock::Sleep(milliseconds);
    if (ui::IsGuiThread() || !onWait)
        return;
    // Shared with the queued call because the wait below gives up after two seconds; the callback
    // may run later and still needs a promise to set.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> ran = done->get_future();
    QMetaObject::invokeMethod(
        qApp,
        [this, done] {
            onWait();
            done->set_value();
        },
        Qt::QueuedConnection);
    ran.wait_for(std::chrono::seconds(2));
}

CancelAnswerer::CancelAnswerer() {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

void CancelAnswerer::Poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* question = dynamic_cast<CMultiCalibrationCancelDlg*>(widget);
        if (!question || !question->isVisible() || question->property("answered").toBool())
            continue;
        // Marked before whileShown runs, so that a timer tick during the callback does not answer
        // the same question twice.
        question->setProperty("answered", true);
        ++asked;
        if (whileShown)
            whileShown();
        const int id = answers.empty() ? CMultiCalibrationCancelDlg::kOkId : answers.front();
        if (!answers.empty())
            answers.pop_front();
        QTest::mouseClick(ui::FindControl<QPushButton>(question, id), Qt::LeftButton);
    }
}

} // namespace windowtest
