/*
 * Checks that window messages posted from one thread reach their handlers through Qt's event queue
 * on the GUI thread. The fixture registers a handler for two codes, and each call is recorded in
 * received_. Tests post first, then turn the event loop, then look at the records.
 */
#include "ui/window_message.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr unsigned kWmFirst = ui::WM_USER + 500;
constexpr unsigned kWmSecond = ui::WM_USER + 501;

struct Received {
    unsigned message;
    ui::WPARAM wParam;
    ui::LPARAM lParam;
    // Taken inside the handler, the only place where the handling thread can be seen.
    bool onGuiThread;
};

class WindowMessages : public ::testing::Test {
protected:
    WindowMessages() : map_(new ui::WindowMessageMap(&window_)) {
        for (unsigned message : {kWmFirst, kWmSecond}) {
            map_->On(message, [this, message](ui::WPARAM w, ui::LPARAM l) {
                received_.push_back({message, w, l, QThread::currentThread() == qApp->thread()});
            });
        }
    }

    QObject window_;
    ui::WindowMessageMap* map_;
    std::vector<Received> received_;
};

TEST_F(WindowMessages, PostedFromAWorkerArriveInOrderOnTheGuiThread) {
    std::thread worker([this] {
        ui::PostWindowMessage(&window_, kWmFirst, 1, -1);
        // The extreme values show that both parameters keep their full width and sign.
        ui::PostWindowMessage(&window_, kWmSecond, UINTPTR_MAX, INTPTR_MIN);
        ui::PostWindowMessage(&window_, ui::WM_USER + 7, 3, 3); // no handler: ignored
        ui::PostWindowMessage(&window_, kWmFirst, 4, 4);
    });
    // After the join all four messages are posted, so an empty list below means that they wait for
    // the loop.
    worker.join();
    // Posting returns at once; nothing is handled before the GUI thread's loop turns.
    EXPECT_TRUE(received_.empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return received_.size() == 3; }, 5000));
    // One more turn, so that a surplus message would still show up in the count.
    QCoreApplication::processEvents();
    ASSERT_EQ(received_.size(), 3u);
    EXPECT_EQ(std::tie(received_[0].message, received_[0].wParam, received_[0].lParam),
              std::make_tuple(kWmFirst, ui::WPARAM{1}, ui::LPARAM{-1}));
    EXPECT_EQ(std::tie(received_[1].message, received_[1].wParam, received_[1].lParam),
              std::make_tuple(kWmSecond, ui::WPARAM{UINTPTR_MAX}, ui::LPARAM{INTPTR_MIN}));
    EXPECT_EQ(received_[2].wParam, 4u);
    for (const auto& r : received_)
        EXPECT_TRUE(r.onGuiThread);
}

TEST_F(WindowMessages, RemovedHandlerAndOtherEventsPassBy) {
    // An empty handler removes the one registered by the fixture.
    map_->On(kWmSecond, nullptr);
    ui::PostWindowMessage(&window_, kWmSecond, 1, 1);
    ui::PostWindowMessage(&window_, kWmFirst, 2, 2);
    // A plain user event carries no message and must not reach a handler.
    QCoreApplication::postEvent(&window_, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    ASSERT_EQ(received_.size(), 1u);
    EXPECT_EQ(received_[0].message, kWmFirst);
}

TEST(WindowMessage, MessagesToADestroyedWindowAreDropped) {
    int handled = 0;
    auto* window = new QObject;
    auto* map = new ui::WindowMessageMap(window);
    map->On(kWmFirst, [&](ui::WPARAM, ui::LPARAM) { ++handled; });
    ui::PostWindowMessage(window, kWmFirst);
    // Qt discards the events still queued for an object when it is destroyed, so the handler,
    // which refers to a local counter, does not run.
    delete window;
    QCoreApplication::processEvents();
    EXPECT_EQ(handled, 0);
    ui::PostWindowMessage(nullptr, kWmFirst); // nothing to post to: nothing happens
}

TEST(WindowMessage, EventCarriesCodeAndParameters) {
    const ui::WindowMessageEvent event(kWmSecond, 7, -7);
    EXPECT_EQ(event.type(), ui::WindowMessageEvent::EventType());
    EXPECT_GE(event.type(), QEvent::User);
    EXPECT_EQ(event.Message(), kWmSecond);
    EXPECT_EQ(event.WParam(), 7u);
    EXPECT_EQ(event.LParam(), -7);
}

} // namespace
