#pragma once
// The lock that a handle holds on its host (LAN) or port (serial) from open to close. It belongs to the
// handle, so a second handle of the same host or port waits for it even on the same thread.

#include <string>
#include <string_view>

#include "platform/named_lock.h"

// Reads the caller's cancel flag, which another thread may set at any time; NULL = never cancelled.
inline bool IsCancelSet(const int* flag) {
    return flag != nullptr && __atomic_load_n(flag, __ATOMIC_ACQUIRE) != 0;
}

class CLinkLock {
public:
    enum class Result { Held, TimedOut, Cancelled, Unusable };

    // Waits for the lock of this name in steps of up to one second, at most `waits` of them (one try
    // without waiting when waits is 0 or less), testing the cancel flag before each. Unusable: the lock
    // could not be opened or waited for at all (the lock folder or its guard); ErrorText says why.
    Result Acquire(std::string_view name, int waits, const int* cancelFlag);
    // Why the last Acquire gave Unusable.
    const std::string& ErrorText() const { return error_; }
    // Releases and closes the lock; true when none was held or the release worked.
    bool Release();
    bool IsHeld() const { return held_; }

private:
    platform::NamedLock lock_;
    bool held_ = false;
    std::string error_;
};
