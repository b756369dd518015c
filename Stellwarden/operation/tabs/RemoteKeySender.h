// The remote-control keys of the simulation page on their way to the monitors. Each key goes over a link of its
// own, opened, used and closed on the sender's thread, one key at a time in the order the keys were given, so that
// the page answers while a link waits for its port and a release never overtakes its press. A key whose link
// cannot be reached holds the keys behind it until the page has asked the operator. Destroying the sender ends the
// key in hand (the link's wait is cancelled), drops the others and returns once its thread has ended.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QObject;
class WorkerThread;

class RemoteKeySender {
public:
    // What became of one key that was tried, told on the GUI thread.
    struct Outcome {
        PANEL_DATA monitor{0};   // where the key went; monitorId is the ID it was addressed to
        bool linkFailed = false; // the link, or its port at the send, could not be opened: the keys wait for Resume
        std::string lockTrouble; // with linkFailed: why the lock folder stood in the way, when it did
    };
    using Listener = std::function<void(const Outcome&)>;

    // listener hears of every key tried, through the event loop of context's thread; context outlives the sender.
    RemoteKeySender(QObject* context, Listener listener);
    ~RemoteKeySender();
    RemoteKeySender(const RemoteKeySender&) = delete;
    RemoteKeySender& operator=(const RemoteKeySender&) = delete;

    // Puts one key behind the others: keyParam to monitor over the dispatcher's NP open. Key 0 is the release of
    // the key pressed before it, sent only when that press arrived.
    void Send(const PANEL_DATA& monitor, int keyParam);
    // After a linkFailed outcome: retry sends that key again; otherwise it and every key behind it are dropped.
    void Resume(bool retry);

private:
    struct Key {
        PANEL_DATA monitor;
        int keyParam;
    };
    enum class Result { Sent, Passed, LinkFailed, Cancelled };

    void Run();
    // Opens the key's link, sends the key and closes the link; outcome gets the lock folder's trouble.
    Result SendKey(const Key& key, Outcome& outcome);
    void Tell(Outcome outcome);

    QObject* context_;
    Listener listener_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Key> keys_;  // the key in hand first
    bool held_ = false;     // the first key's link failed: nothing goes until Resume
    bool stopping_ = false; // the sender is being destroyed
    std::atomic<int> cancel_{0};
    bool pressArrived_ = false; // on the thread: the last press reached its monitor and was not yet let go
    std::unique_ptr<WorkerThread> thread_;
};
