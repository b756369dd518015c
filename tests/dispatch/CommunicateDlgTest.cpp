// The progress window offscreen: its bars and counter per mode, the worker's notices, Cancel, Esc and the close
// box, the search mode's plugged-in worker, and a window whose worker cannot start.

#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/dispatch/WorkerNotify.h"
#include "Stellwarden/dispatch/WorkerThread.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "platform/clock.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stdexcept>

namespace {

// A fake clock whose sleeps wait until the gate opens, so that a worker under the [Debug] switch stays in its
// pretended work while the test looks at the window.
class GateClock : public platform::FakeClock {
public:
    // The predicate lets a sleep that starts after Open pass at once, so it doesn't matter which
    // thread comes first. The lock is released before the base class sleeps, so the gate's mutex
    // is not held during that call.
    void Sleep(std::uint32_t milliseconds) override {
        std::unique_lock lock(mutex_);
        open_.wait(lock, [this] { return isOpen_; });
        lock.unlock();
        FakeClock::Sleep(milliseconds);
    }
    // Calling this again is harmless, which the fixture relies on: Run opens the gate and TearDown
    // opens it once more. It wakes every waiting thread, and the gate never closes again.
    void Open() {
        std::lock_guard lock(mutex_);
        isOpen_ = true;
        open_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable open_;
    // Read and written only under mutex_.
    bool isOpen_ = false;
};

template <class T> T* Control(QWidget* window, int id) {
    T* control = ui::FindControl<T>(window, id);
    // EXPECT is used because ASSERT can only return from void functions; a missing control is
    // reported with its id and null is handed back.
    EXPECT_NE(control, nullptr) << id;
    return control;
}

class CommunicateDlg : public ::testing::Test {
protected:
    void SetUp() override {
        theAppSettings = ST_APP_SETTINGS{};
        theAppSettings.Debug = 1; // the batch worker only waits (at the gate) and reports done
    }
    void TearDown() override {
        // Releases a worker that still sleeps when a test ended without going through Run. This
        // comes before the settings are reset, so the worker is let go first.
        gate.Open();
        theAppSettings = ST_APP_SETTINGS{};
    }

    // A batch job over count monitors with records records.
    ST_COMMAND_JOB& Job(int count, int records) {
        // Monitors are added to the fixture's list, not replaced, so a test calls this once. Ports
        // count from COM1.
        for (int i = 0; i < count; ++i)
            monitors.AddCom(i + 1, 0);
        job.recordCount = records;
        job.monitors = monitors.Array();
        return job;
    }

    // Runs the window modally; act works on it once it shows (the worker waits at the gate meanwhile), then the
    // gate opens.
    int Run(CCommunicateDlg& window, const std::function<void(CCommunicateDlg&)>& act) {
        // The timer fires only once DoModal runs its event loop, so act sees a window that is
        // already set up. Capturing by reference works because DoModal does not return before the
        // window ends, and the window as context keeps the call in its thread.
        QTimer::singleShot(0, &window, [&] {
            act(window);
            // Opened only after act has finished: the worker's done notice ends the window, so an
            // earlier opening could close it under the checks.
            gate.Open();
        });
        return window.DoModal();
    }

    // The order of these members matters: useClock refers to gate, so gate must be built before it
    // and destroyed after it. The job also outlives each window, which is local to its test.
    GateClock gate;
    platform::ScopedClock useClock{gate};
    dispatchtest::MonitorList monitors;
    ST_COMMAND_JOB job;
};

TEST_F(CommunicateDlg, OneMonitorShowsTheRecordsBarAndCounterOnly) {
    CCommunicateDlg window(CCommunicateDlg::kModeBatch, &Job(1, 3), 57344);
    const int result = Run(window, [&](CCommunicateDlg& w) {
        EXPECT_EQ(w.windowTitle(), "Quennet");
        // The window enters itself and its cancel flag into the job, which is how the batch worker
        // reaches both.
        EXPECT_EQ(job.progressWindow, &w);
        EXPECT_EQ(job.cancel, &w.CancelFlag());
        auto* records = Control<QProgressBar>(&w, CCommunicateDlg::kRecordsBarId);
        EXPECT_EQ(records->maximum(), 3);
        EXPECT_EQ(records->value(), 0);
        EXPECT_EQ(Control<QLabel>(&w, CCommunicateDlg::kRecordCounterId)->text(), "0 / 3");
        EXPECT_TRUE(Control<QLabel>(&w, CCommunicateDlg::kRecordCounterId)->isVisible());
        EXPECT_FALSE(Control<QProgressBar>(&w, CCommunicateDlg::kMonitorsBarId)->isVisible());
        EXPECT_FALSE(Control<QLabel>(&w, CCommunicateDlg::kMonitorCounterId)->isVisible());
        EXPECT_TRUE(Control<QPushButton>(&w, CCommunicateDlg::kCancelId)->isEnabled());

        // Notices as the worker posts them; an unknown code changes nothing.
        w.OnWorkerNotify(COMM_NOTIFY_COMMAND, 2);
        w.OnWorkerNotify(COMM_NOTIFY_MONITOR, 0);
        w.OnWorkerNotify(9, 1);
        EXPECT_EQ(records->value(), 2);
        EXPECT_EQ(Control<QLabel>(&w, CCommunicateDlg::kRecordCounterId)->text(), "2 / 3");
        EXPECT_FALSE(Control<QProgressBar>(&w, CCommunicateDlg::kMonitorsBarId)->isVisible());
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(result, ui::IDOK) << "the worker reported done";
    ASSERT_NE(window.GetThreadHandle(), nullptr);
    // The done notice closes the window while the thread may still be on its way out, so the exit
    // code is read only after waiting for it.
    EXPECT_TRUE(window.GetThreadHandle()->WaitFor(5000));
    EXPECT_EQ(window.GetThreadHandle()->ExitCode(), 0);
}

TEST_F(CommunicateDlg, SeveralMonitorsShowTheMonitorsBar) {
    CCommunicateDlg window(CCommunicateDlg::kModeBatch, &Job(3, 2), 65000);
    Run(window, [](CCommunicateDlg& w) {
        EXPECT_EQ(w.windowTitle(), "Communicating") << "an id without text keeps the template's caption";
        auto* bar = Control<QProgressBar>(&w, CCommunicateDlg::kMonitorsBarId);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), 3);
        w.OnWorkerNotify(COMM_NOTIFY_MONITOR, 3);
        EXPECT_EQ(bar->value(), 3);
        // A new count also restarts the bar: it stood at 3 of 3 and is now at 0 of 7.
        w.OnWorkerNotify(COMM_NOTIFY_MONITOR_COUNT, 7);
        EXPECT_EQ(bar->maximum(), 7);
        EXPECT_EQ(bar->value(), 0);
    });
}

TEST_F(CommunicateDlg, CancelSetsTheFlagOnceAndTheWindowWaitsForTheWorker) {
    CCommunicateDlg window(CCommunicateDlg::kModeBatch, &Job(1, 1), 0);
    Run(window, [](CCommunicateDlg& w) {
        auto* cancel = Control<QPushButton>(&w, CCommunicateDlg::kCancelId);
        QTest::mouseClick(cancel, Qt::LeftButton);
        EXPECT_EQ(w.CancelFlag().load(), 1);
        EXPECT_FALSE(cancel->isEnabled());
        // The button is disabled by now, so this click has no effect; the keys and the close
        // request after it must not end the window or change the flag either.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        QTest::keyClick(&w, Qt::Key_Return);
        EXPECT_EQ(w.CancelFlag().load(), 1);
        EXPECT_TRUE(w.isVisible()) << "only the worker's notice ends the window";
    });
}

TEST_F(CommunicateDlg, EscAndCloseBoxDoNothingWithoutCancel) {
    CCommunicateDlg window(CCommunicateDlg::kModeBatchNoCancel, &Job(1, 1), 0);
    const int result = Run(window, [](CCommunicateDlg& w) {
        EXPECT_FALSE(Control<QPushButton>(&w, CCommunicateDlg::kCancelId)->isEnabled());
        QTest::keyClick(&w, Qt::Key_Escape);
        w.close();
        // Called directly as well, because Esc and the close box are not the only ways to reach
        // reject.
        w.reject();
        EXPECT_EQ(w.CancelFlag().load(), 0);
        EXPECT_TRUE(w.isVisible());
    });
    EXPECT_EQ(result, ui::IDOK);
}

TEST_F(CommunicateDlg, AbortedNoticeEndsWithCancel) {
    CCommunicateDlg window(CCommunicateDlg::kModeBatch, &Job(1, 1), 0);
    // The notice arrives while the worker still waits at the gate, so the result is settled as
    // cancelled before the worker can report done.
    const int result = Run(window, [](CCommunicateDlg& w) { w.OnWorkerNotify(COMM_NOTIFY_ABORTED, 0); });
    EXPECT_EQ(result, ui::IDCANCEL);
}

// A search worker plugged into mode 1 for the test: it posts what it is told and returns the count it was given.
struct TestSearchJob {
    // Filled in through attachWindow before the worker runs; SearchProc posts its notices to it.
    QWidget* window = nullptr;
    int entries = 5;
    bool fail = false;
};

// The first two notices go out before the sleep, which holds the worker at the gate; done
// therefore follows only after the test's checks. The return value becomes the thread's exit code,
// and the exception stands for a worker that ends without any notice.
int SearchProc(void* job) {
    auto* search = static_cast<TestSearchJob*>(job);
    if (search->fail)
        throw std::runtime_error("search failed");
    ui::PostWindowMessage(search->window, WM_WORKER_NOTIFY, COMM_NOTIFY_MONITOR_COUNT, 4);
    ui::PostWindowMessage(search->window, WM_WORKER_NOTIFY, COMM_NOTIFY_COMMAND, 10);
    platform::Sleep(1);
    ui::PostWindowMessage(search->window, WM_WORKER_NOTIFY, COMM_NOTIFY_DONE, 0);
    return 2;
}

class CommunicateDlgSearch : public CommunicateDlg {
protected:
    void SetUp() override {
        CommunicateDlg::SetUp();
        CCommunicateDlg::SearchWorker worker;
        // The window knows the search job only as an untyped pointer. These functions cast it
        // back, so each window opened in search mode with this worker must be given a
        // TestSearchJob.
        worker.attachWindow = [](void* job, QWidget* window) { static_cast<TestSearchJob*>(job)->window = window; };
        worker.entryCount = [](const void* job) { return static_cast<const TestSearchJob*>(job)->entries; };
        worker.threadProc = SearchProc;
        CCommunicateDlg::SetSearchWorker(worker);
    }
    void TearDown() override {
        // The worker is set through a static function and would outlast this test; clearing it
        // keeps it away from tests that expect none.
        CCommunicateDlg::SetSearchWorker({});
        CommunicateDlg::TearDown();
    }
};

TEST_F(CommunicateDlgSearch, SearchModeRunsThePluggedInWorker) {
    TestSearchJob search;
    CCommunicateDlg window(CCommunicateDlg::kModeSearch, &search, 0);
    const int result = Run(window, [&](CCommunicateDlg& w) {
        EXPECT_EQ(search.window, &w);
        // The records bar has a fixed range of 20 in this mode, while the monitors bar starts with
        // the job's entry count, 5.
        EXPECT_EQ(Control<QProgressBar>(&w, CCommunicateDlg::kRecordsBarId)->maximum(), 20);
        EXPECT_FALSE(Control<QLabel>(&w, CCommunicateDlg::kRecordCounterId)->isVisible());
        EXPECT_FALSE(Control<QPushButton>(&w, CCommunicateDlg::kCancelId)->isEnabled());
        auto* monitorsBar = Control<QProgressBar>(&w, CCommunicateDlg::kMonitorsBarId);
        EXPECT_TRUE(monitorsBar->isVisible());
        EXPECT_EQ(monitorsBar->maximum(), 5);
        QTest::keyClick(&w, Qt::Key_Escape);
        EXPECT_EQ(w.CancelFlag().load(), 0);
    });
    EXPECT_EQ(result, ui::IDOK);
    ASSERT_NE(window.GetThreadHandle(), nullptr);
    EXPECT_TRUE(window.GetThreadHandle()->WaitFor(5000));
    EXPECT_EQ(window.GetThreadHandle()->ExitCode(), 2) << "the search's count";
    // The window object still exists after DoModal, so its bars show what the worker's notices
    // left: the count of 4 replaced the initial 5, and the records bar stands at 10.
    EXPECT_EQ(Control<QProgressBar>(&window, CCommunicateDlg::kMonitorsBarId)->maximum(), 4);
    EXPECT_EQ(Control<QProgressBar>(&window, CCommunicateDlg::kRecordsBarId)->value(), 10);
}

TEST_F(CommunicateDlgSearch, WorkerThatFailsClosesTheWindow) {
    TestSearchJob search;
    search.fail = true;
    CCommunicateDlg window(CCommunicateDlg::kModeSearch, &search, 0);
    // Run is not needed, since the worker throws before it reaches the gate. No done or aborted
    // notice is posted by SearchProc, yet the window still closes, as cancelled, and the thread's
    // exit code is 1.
    EXPECT_EQ(window.DoModal(), ui::IDCANCEL);
    ASSERT_NE(window.GetThreadHandle(), nullptr);
    EXPECT_TRUE(window.GetThreadHandle()->WaitFor(5000));
    EXPECT_EQ(window.GetThreadHandle()->ExitCode(), 1);
}

TEST_F(CommunicateDlg, WindowWithoutAWorkerClosesAtOnce) {
    // A plain int will do as the job, since without a plugged-in worker nothing casts it to a
    // search job.
    int search = 0;
    CCommunicateDlg window(CCommunicateDlg::kModeSearch, &search, 0); // no search worker plugged in
    EXPECT_EQ(window.DoModal(), ui::IDCANCEL);
    EXPECT_EQ(window.GetThreadHandle(), nullptr);
}

} // namespace
