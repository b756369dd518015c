// The progress window of a run over several monitors, offscreen, under workers that post what a run posts (and
// what a faulty one might): the bars stay within their totals, the texts it shows are its own copies, Cancel
// follows the run, and the window closes only when the worker says so.
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/pages/CMultiCalibrationSimpleDlg.h"
#include "Stellwarden/calibration/pages/MultiCalibrationNotify.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Dlg = CMultiCalibrationSimpleDlg;

std::string LabelText(QWidget* window, int id) {
    return ui::ToStdString(ui::FindControl<QLabel>(window, id)->text());
}

QPushButton* CancelButton(QWidget* window) {
    return ui::FindControl<QPushButton>(window, ui::IDCANCEL);
}

// Waits (really) until condition holds; the GUI thread goes on meanwhile.
void WaitUntil(const std::function<bool()>& condition) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

class MultiCalibrationWindowTest : public ::testing::Test {
protected:
    MultiCalibrationWindowTest() {
        calib.progressMax = 100;
        calib.pCancelRequest = &cancel;
        multi.pCalibJob = &calib;
        multi.pMonitorList = &monitors;
        multi.pQuitAllFlag = &quitAll;
        for (int i = 0; i < 3; ++i)
            monitors.push_back(&panels.emplace_back(kPanelKindMonitor));
    }

    // Runs the window with routine as its worker and records every value the two bars took.
    int Run(Dlg& window, Dlg::WorkerRoutine routine) {
        window.SetWorkerRoutine(std::move(routine));
        auto* whole = ui::FindControl<QProgressBar>(&window, Dlg::kWholeProgressId);
        auto* bar = ui::FindControl<QProgressBar>(&window, Dlg::kProgressId);
        QObject::connect(whole, &QProgressBar::valueChanged, [this](int value) { wholeValues.push_back(value); });
        QObject::connect(bar, &QProgressBar::valueChanged, [this](int value) { monitorValues.push_back(value); });
        return window.DoModal();
    }

    std::deque<PANEL_DATA> panels;
    PanelDataArray monitors;
    std::atomic<int> cancel{0};
    std::atomic<int> quitAll{0};
    ST_CALIB_JOB calib;
    ST_MULTICALIB_JOB multi;
    std::vector<int> wholeValues;
    std::vector<int> monitorValues;
};

TEST_F(MultiCalibrationWindowTest, TheWholeBarNeverPassesItsTotalWhateverTheWorkerPosts) {
    Dlg window(&multi, false);
    // A start-of-monitor advance by the monitor's index, and engine percentages past the bar's end.
    const int answer = Run(window, [](ST_MULTICALIB_JOB* job) {
        for (int i = 0; i < 3; ++i) {
            PostMultiCalibNotify(job, MULTICALIB_NOTIFY_RESET);
            PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ADVANCE, i);
            PostPatternNotify(job->pCalibJob, PATTERN_NOTIFY_PROGRESS, 60);
            PostPatternNotify(job->pCalibJob, PATTERN_NOTIFY_PROGRESS, 150);
            PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ADVANCE, 100);
        }
        PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ADVANCE, 1000);
        PostMultiCalibNotify(job, MULTICALIB_NOTIFY_FINISHED);
        return 0u;
    });
    EXPECT_EQ(answer, ui::IDOK);
    EXPECT_EQ(window.Total(), 300);
    ASSERT_FALSE(wholeValues.empty());
    EXPECT_LE(*std::max_element(wholeValues.begin(), wholeValues.end()), 300);
    EXPECT_LE(*std::max_element(monitorValues.begin(), monitorValues.end()), 100);
    EXPECT_EQ(wholeValues.back(), 300);
    EXPECT_EQ(LabelText(&window, Dlg::kWholePercentId), "100 %");
    EXPECT_EQ(LabelText(&window, Dlg::kPercentId), "100 %");
}

TEST_F(MultiCalibrationWindowTest, ShowsItsOwnCopiesOfTheTextsTheWorkerPostedAndChangedAtOnce) {
    calib.mode = 1;
    Dlg window(&multi, false);
    const int answer = Run(window, [](ST_MULTICALIB_JOB* job) {
        std::string monitor = "Measuring monitor [002].";
        PostMultiCalibText(job, MULTICALIB_NOTIFY_MONITOR, monitor);
        monitor.assign(40, 'x');
        job->logText = "[001] OK : first\r\n[002] CANCEL\r\n";
        PostMultiCalibText(job, MULTICALIB_NOTIFY_LOG, job->logText);
        // The worker goes on with its log before the window has read the notice.
        job->logText.assign(5000, '#');
        job->logText.shrink_to_fit();
        PostPatternStatus(job->pCalibJob, "Displaying color RGB=255 0 0");
        PostPatternNotify(job->pCalibJob, PATTERN_NOTIFY_COLOR, PatternColor(0, 0, 255));
        PostMultiCalibNotify(job, MULTICALIB_NOTIFY_FINISHED);
        return 0u;
    });
    EXPECT_EQ(answer, ui::IDOK);
    EXPECT_EQ(ui::ToStdString(window.windowTitle()), "Measurement") << "the calibration job's mode decides";
    EXPECT_EQ(LabelText(&window, Dlg::kMonitorId), "Measuring monitor [002].");
    EXPECT_EQ(ui::ToStdString(ui::FindControl<QPlainTextEdit>(&window, Dlg::kLogId)->toPlainText()),
              "[001] OK : first\n[002] CANCEL\n");
    EXPECT_EQ(LabelText(&window, Dlg::kStatusId), "Displaying color RGB=255 0 0");
    ASSERT_TRUE(window.Background().has_value());
    const QImage picture = window.grab().toImage();
    EXPECT_EQ(picture.pixelColor(picture.width() - 2, picture.height() - 2), QColor(0, 0, 255));
}

TEST_F(MultiCalibrationWindowTest, CancelIsOfferedOnlyWhileTheEngineRunsAndAsksItToStop) {
    Dlg window(&multi, false);
    std::atomic<int> step{0};
    std::vector<bool> enabledSeen;
    auto look = [&] { enabledSeen.push_back(CancelButton(&window)->isEnabled()); };
    // The operator: looks at Cancel whenever the worker waits for a step, and presses it once it is offered. The
    // worker's notices reach the window through its message queue: after one, the operator waits until the window
    // shows it (a window that never does leaves the worker waiting out its bound, and the run fails).
    dispatchtest::WhenReady atStart([&] { return step.load() == 1; }, [&] {
        look();
        QTest::keyClick(&window, Qt::Key_Escape); // Esc does nothing while Cancel is not offered
        step = 2;
    });
    const auto cancelOffered = [&] { return CancelButton(&window)->isEnabled(); };
    dispatchtest::WhenReady whileRunning([&] { return step.load() == 3 && cancelOffered(); }, [&] {
        look();
        QTest::mouseClick(CancelButton(&window), Qt::LeftButton);
        look();
        step = 4;
    });
    dispatchtest::WhenReady afterGoingOn([&] { return step.load() == 5 && cancelOffered(); }, [&] {
        look();
        step = 6;
    });
    int cancelSeenByWorker = -1;
    const int answer = Run(window, [&](ST_MULTICALIB_JOB* job) {
        step = 1;
        WaitUntil([&] { return step.load() == 2; });
        const int beforeRun = job->pCalibJob->pCancelRequest->load();
        PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ENABLE_CANCEL, 1);
        step = 3;
        WaitUntil([&] { return step.load() == 4; });
        cancelSeenByWorker = beforeRun * 10 + job->pCalibJob->pCancelRequest->load();
        // The operator chose to go on: the engine clears the request and says so.
        job->pCalibJob->pCancelRequest->store(0);
        PostPatternNotify(job->pCalibJob, PATTERN_NOTIFY_CANCELED);
        step = 5;
        WaitUntil([&] { return step.load() == 6; });
        PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ENABLE_CANCEL, 0);
        PostMultiCalibNotify(job, MULTICALIB_NOTIFY_FINISHED);
        return 0u;
    });
    EXPECT_EQ(answer, ui::IDOK);
    EXPECT_EQ(cancelSeenByWorker, 1) << "no request before the press, one after it";
    EXPECT_EQ(enabledSeen, (std::vector<bool>{false, true, false, true}));
    EXPECT_FALSE(CancelButton(&window)->isEnabled());
    EXPECT_EQ(calib.result, 0) << "the verdict stays the engine's";
}

TEST_F(MultiCalibrationWindowTest, WithoutACancelFlagOfTheTabsCancelStillReachesTheEngine) {
    calib.pCancelRequest = nullptr;
    int seen = -1;
    {
        Dlg window(&multi, false);
        std::atomic<bool> pressed = false;
        dispatchtest::WhenReady press([&] { return CancelButton(&window)->isEnabled(); }, [&] {
            QTest::mouseClick(CancelButton(&window), Qt::LeftButton);
            pressed = true;
        });
        EXPECT_EQ(Run(window, [&](ST_MULTICALIB_JOB* job) {
                      PostMultiCalibNotify(job, MULTICALIB_NOTIFY_ENABLE_CANCEL, 1);
                      WaitUntil([&] { return pressed.load(); });
                      seen = job->pCalibJob->pCancelRequest ? job->pCalibJob->pCancelRequest->load() : -1;
                      PostMultiCalibNotify(job, MULTICALIB_NOTIFY_FINISHED);
                      return 0u;
                  }),
                  ui::IDOK);
    }
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(calib.pCancelRequest, nullptr) << "no pointer into the closed window is left in the job";
}

TEST_F(MultiCalibrationWindowTest, ARunWithoutMonitorsClosesAtOnceWithAnEmptyLog) {
    monitors.clear();
    multi.logText = "left from before";
    Dlg window(&multi, false);
    EXPECT_EQ(window.DoModal(), ui::IDOK);
    EXPECT_EQ(multi.logText, "");
    EXPECT_EQ(window.Total(), 0);
    EXPECT_EQ(multi.hProgressWnd, static_cast<QObject*>(&window));
    EXPECT_EQ(calib.hNotifyWnd, static_cast<QObject*>(&window));
    EXPECT_EQ(ui::ToStdString(window.windowTitle()), "Calibration");
}

} // namespace
