#pragma once
// Named mutexes shared between threads and processes of every user of the machine, with the Windows
// semantics the callers rely on: owned by one thread, recursive for it, released by the owner; a lock
// whose owning thread or process ended counts as free; "already existed" when another open handle had
// the name (single-instance check). Each name is a lock file in the machine-wide lock folder, named by a
// hash of the name, so that no text can leave the folder and no path or address is shown to the other
// users of the machine. Waits are fair: a waiter is served before a holder that releases and takes the
// lock again.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The machine-wide lock folder, the same for every user and environment.
inline constexpr char kMachineLockFolder[] = "/tmp/.stellwarden-locks";

// The lock folder: $STELL_LOCK_DIR when set (tests keep their locks apart with it), else
// kMachineLockFolder. Created when missing as a sticky folder everybody may write to (mode 01777), like
// the X11 socket folder; an existing one of ours gets that mode, one of another user is used as it is.
// Empty, with a text naming the folder and the cause in error, when it is no real folder (a link, a
// file) or cannot be made.
std::string GetLockFolder(std::string* error = nullptr);
// The file name (without folder) that stands for a lock name: 32 hexadecimal digits of its hash.
std::string LockFileName(std::string_view name);

// How long an open waits for the folder's guard (".guard"), which every open holds for a moment only: a
// process that keeps it (stopped, or on purpose) makes the open fail with the guard's path after this.
inline constexpr std::uint32_t kLockFolderGuardWaitMs = 2000;

// Whether the lock folder lets a named lock be opened now: the folder can be used and its guard can be had
// within kLockFolderGuardWaitMs. False, with the text a NamedLock's open would give (naming the folder or the
// guard), when not. Callers whose open failed use it to tell the operator what stands in the way.
bool CheckLockFolder(std::string* error);

// One handle to a named mutex. Waits use the injectable clock (platform/clock.h).
class NamedLock {
public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
    enum class WaitResult { Acquired, TimedOut, Cancelled, Failed };
    // Thread: handles of the same name in one process share one ownership, which belongs to the thread
    // that took it (the Windows mutex). Handle: the ownership belongs to this handle, so a second handle
    // of the name waits even on the thread that holds the first; any thread may release it.
    enum class Ownership { Thread, Handle };

    NamedLock() = default;
    // Opens (creating when needed) the mutex of this name; see IsValid, AlreadyExisted and ErrorText.
    explicit NamedLock(std::string_view name, Ownership ownership = Ownership::Thread);
    ~NamedLock();
    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&& other) noexcept;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    bool Open(std::string_view name, Ownership ownership = Ownership::Thread);
    void Close();
    bool IsValid() const { return state_ != nullptr; }
    // True when another handle of this name, in this or another live process, was open at Open.
    bool AlreadyExisted() const { return alreadyExisted_; }
    const std::string& Name() const { return name_; }
    // Why the last Open failed, naming the folder or file; empty after a successful Open.
    const std::string& ErrorText() const { return error_; }

    // Waits until the lock is owned: timeoutMs 0 tries once, kInfinite never gives up. A cancel flag
    // (non-zero = cancel) or predicate is polled while waiting.
    WaitResult Acquire(std::uint32_t timeoutMs = kInfinite, const std::atomic<int>* cancel = nullptr);
    WaitResult Acquire(std::uint32_t timeoutMs, const std::function<bool()>& cancelled);
    bool TryAcquire() { return Acquire(0) == WaitResult::Acquired; }
    // Releases one level of ownership; false when the caller does not own the lock.
    bool Release();
    // True when the caller (the calling thread, or this handle) owns the lock.
    bool IsOwnedByCurrentThread() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    int presenceFd_ = -1;
    bool alreadyExisted_ = false;
    std::string name_;
    std::string error_;
};

} // namespace platform
