#include "ui/gui_thread.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

bool OnAppThread() {
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs body on a worker thread while the GUI thread keeps its event loop turning, and waits for the end.
template <class Body> void RunWorker(Body body) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        body();
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.load(); }, 5000));
    worker.join();
}

TEST(CallOnGuiThread, OnTheGuiThreadCallsDirectly) {
    EXPECT_TRUE(ui::IsGuiThread());
    bool ran = false;
    // No event is processed here, so only a direct call can have run it.
    EXPECT_EQ(ui::CallOnGuiThread([&] {
                  ran = true;
                  return 42;
              }),
              42);
    EXPECT_TRUE(ran);
}

TEST(CallOnGuiThread, WorkerGetsTheResultComputedOnTheGuiThread) {
    RunWorker([] {
        EXPECT_FALSE(ui::IsGuiThread());
        const auto result = ui::CallOnGuiThread([] { return std::make_unique<bool>(OnAppThread()); });
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(*result);

        bool ranOnGui = false;
        ui::CallOnGuiThread([&] { ranOnGui = OnAppThread(); });
        EXPECT_TRUE(ranOnGui);
    });
}

TEST(CallOnGuiThread, WorkerWaitsUntilTheGuiThreadRunsIt) {
    std::atomic<bool> ran{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        ui::CallOnGuiThread([&] { ran = true; });
        returned = true;
    });
    // The GUI thread does not turn its event loop yet: the worker must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(ran);
    EXPECT_FALSE(returned);
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 5000));
    worker.join();
    EXPECT_TRUE(ran);
}

TEST(CallOnGuiThread, ExceptionReachesTheWorker) {
    RunWorker([] {
        EXPECT_THROW(ui::CallOnGuiThread([]() -> int { throw std::runtime_error("no"); }), std::runtime_error);
        EXPECT_THROW(ui::CallOnGuiThread([] { throw std::logic_error("no"); }), std::logic_error);
    });
}

} // namespace
