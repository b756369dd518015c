#pragma once
// Named mutexes shared between threads and processes, with the Windows semantics the callers rely on:
// owned by one thread, recursive for it, released by the owner; a lock whose owning process ended
// counts as free; "already existed" when another open handle had the name (single-instance check).
// Each name is a lock file in the lock folder, the name escaped so that no text can leave the folder.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The lock folder: $STELL_LOCK_DIR, else $XDG_RUNTIME_DIR/stellwarden-locks, else
// /tmp/stellwarden-locks-<uid>. Created (0700) when missing; empty when it cannot be used.
std::string GetLockFolder();
// The file name (without folder) that stands for a lock name: safe characters kept, others "%XX",
// long names shortened with a hash; never contains '/' and is never "." or "..".
std::string LockFileName(std::string_view name);

// One handle to a named mutex. Handles of the same name in one process share the ownership state,
// as handles of one Windows mutex do. Waits use the injectable clock (platform/clock.h).
class NamedLock {
public:
    static constexpr std::uint32_t kInfinite = 0xFFFFFFFFu;
    enum class WaitResult { Acquired, TimedOut, Cancelled, Failed };

    NamedLock() = default;
    // Opens (creating when needed) the mutex of this name; see IsValid and AlreadyExisted.
    explicit NamedLock(std::string_view name);
    ~NamedLock();
    NamedLock(NamedLock&& other) noexcept;
    NamedLock& operator=(NamedLock&& other) noexcept;
    NamedLock(const NamedLock&) = delete;
    NamedLock& operator=(const NamedLock&) = delete;

    bool Open(std::string_view name);
    void Close();
    bool IsValid() const { return state_ != nullptr; }
    // True when another handle of this name, in this or another live process, was open at Open.
    bool AlreadyExisted() const { return alreadyExisted_; }
    const std::string& Name() const { return name_; }

    // Waits until the calling thread owns the lock: timeoutMs 0 tries once, kInfinite never gives up.
    // A cancel flag (non-zero = cancel) or predicate is polled while waiting.
    WaitResult Acquire(std::uint32_t timeoutMs = kInfinite, const std::atomic<int>* cancel = nullptr);
    WaitResult Acquire(std::uint32_t timeoutMs, const std::function<bool()>& cancelled);
    bool TryAcquire() { return Acquire(0) == WaitResult::Acquired; }
    // Releases one level of ownership; false when the calling thread does not own the lock.
    bool Release();
    // True when the calling thread owns the lock.
    bool IsOwnedByCurrentThread() const;

    struct State;

private:
    std::shared_ptr<State> state_;
    int presenceFd_ = -1;
    bool alreadyExisted_ = false;
    std::string name_;
};

} // namespace platform
