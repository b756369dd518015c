/*
 * Runs a routine on its own thread, which raises an atomic flag as its last step. A waiting Join
 * can thus keep delivering queued calls until the flag is up, and only then blocks.
 */
#include "Stellwarden/calibration/pages/RunWorkerThread.h"

#include <QCoreApplication>
#include <chrono>
#include <system_error>

bool RunWorkerThread::Start(std::function<void()> routine, std::function<void()> onThrow) {
    try {
        thread_ = std::thread([routine = std::move(routine), onThrow = std::move(onThrow), done = &done_] {
            try {
                routine();
            } catch (...) {
                onThrow();
            }
            done->store(true);
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void RunWorkerThread::Join(bool answerCalls) {
    while (answerCalls && thread_.joinable() && !done_.load()) {
        // Only calls queued for the application object are delivered; other posted events stay
        // waiting.
        QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (thread_.joinable())
        thread_.join();
}
