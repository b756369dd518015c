/*
 * Takes a named lock by trying in steps with a cancel test before each, and closes it again when
 * cancelled or out of tries; Release gives up a held one.
 */
#include "link/common/CLinkLock.h"

CLinkLock::Result CLinkLock::Acquire(std::string_view name, int waits, const int* cancelFlag) {
    Release();
    error_.clear();
    if (!lock_.Open(name, platform::NamedLock::Ownership::Handle)) {
        error_ = lock_.ErrorText();
        return Result::Unusable;
    }
    // A waits of 5 gives up to five tries of 1000 ms; a waits of 0 gives one try of 0 ms.
    const int tries = waits > 0 ? waits : 1;
    const std::uint32_t stepMs = waits > 0 ? 1000 : 0;
    for (int i = 0; i < tries; ++i) {
        if (IsCancelSet(cancelFlag)) {
            lock_.Close();
            return Result::Cancelled;
        }
        platform::NamedLock::WaitResult r = lock_.Acquire(stepMs);
        if (r == platform::NamedLock::WaitResult::Acquired) {
            held_ = true;
            return Result::Held;
        }
        if (r != platform::NamedLock::WaitResult::TimedOut)
            break;
    }
    lock_.Close();
    return Result::TimedOut;
}

bool CLinkLock::Release() {
    bool released = true;
    if (held_)
        released = lock_.Release();
    held_ = false;
    lock_.Close();
    return released;
}
