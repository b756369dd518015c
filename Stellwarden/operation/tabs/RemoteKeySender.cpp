#include "Stellwarden/operation/tabs/RemoteKeySender.h"

#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/dispatch/WorkerThread.h"
#include "link/common/TpxTypes.h"
#include "outside/Zelvarin/Zelvarin.h"

#include <QMetaObject>
#include <QObject>
#include <utility>

RemoteKeySender::RemoteKeySender(QObject* context, Listener listener)
    : context_(context), listener_(std::move(listener)) {}

RemoteKeySender::~RemoteKeySender() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        keys_.clear();
    }
    // The link's wait for its lock or port sees the flag within its next second.
    cancel_.store(1);
    wake_.notify_all();
    thread_.reset();
}

void RemoteKeySender::Send(const PANEL_DATA& monitor, int keyParam) {
    {
        const std::lock_guard lock(mutex_);
        keys_.push_back({monitor, keyParam});
    }
    // The thread starts with the first key; it waits for the next one until the sender goes.
    if (!thread_)
        thread_ = WorkerThread::Start([this] {
            Run();
            return 0;
        });
    wake_.notify_all();
}

void RemoteKeySender::Resume(bool retry) {
    {
        const std::lock_guard lock(mutex_);
        if (!held_)
            return;
        held_ = false;
        if (!retry)
            keys_.clear();
    }
    wake_.notify_all();
}

void RemoteKeySender::Run() {
    for (;;) {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return stopping_ || (!held_ && !keys_.empty()); });
        if (stopping_)
            return;
        const Key key = keys_.front();
        lock.unlock();
        Outcome outcome;
        outcome.monitor = key.monitor;
        const Result result = SendKey(key, outcome);
        lock.lock();
        if (stopping_ || result == Result::Cancelled)
            return;
        if (result == Result::LinkFailed)
            held_ = true;
        else
            keys_.pop_front();
        lock.unlock();
        if (result != Result::Passed)
            Tell(std::move(outcome));
    }
}

RemoteKeySender::Result RemoteKeySender::SendKey(const Key& key, Outcome& outcome) {
    const bool release = key.keyParam == 0;
    if (release && !pressArrived_)
        return Result::Passed;
    // A new press: its release waits for it, whatever became of the press before.
    if (!release)
        pressArrived_ = false;
    const bool useNewProtocolOpen = true;
    ZLV_HANDLE handle = TryOpenMonitorConnection(key.monitor, &cancel_, 0, useNewProtocolOpen);
    if (cancel_.load() != 0) {
        if (handle)
            ZLV_CloseLink(handle);
        return Result::Cancelled;
    }
    if (!handle) {
        outcome.linkFailed = true;
        outcome.lockTrouble = LockFolderTrouble();
        return Result::LinkFailed;
    }
    const int code = ZLV_SendCommand(handle, "remocon", std::to_string(key.keyParam).c_str(), 0, 0, 0);
    ZLV_CloseLink(handle);
    // The open only took the link's lock; the port itself opens at the send. A port that cannot be opened (another
    // program holds it) is the failure the open reports. Any other result is not looked at.
    if (code == TPX_CANNOT_OPEN && cancel_.load() == 0) {
        outcome.linkFailed = true;
        return Result::LinkFailed;
    }
    pressArrived_ = !release;
    return Result::Sent;
}

void RemoteKeySender::Tell(Outcome outcome) {
    // Queued to the context's thread: the event goes with the context, which outlives this sender.
    QMetaObject::invokeMethod(
        context_, [this, outcome = std::move(outcome)] { listener_(outcome); }, Qt::QueuedConnection);
}
