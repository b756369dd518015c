#include "platform/named_lock.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace platform {

// The ownership of one name, shared by the handles of one process (thread ownership) or private to one
// handle. fd holds the flock that stands for the ownership towards other processes and handles; gateFd
// the flock of the first in line, which a holder must pass to take the lock again, so waiters are served.
struct NamedLock::State {
    std::string path;
    int fd = -1;
    int gateFd = -1;
    bool threadOwned = true;
    std::mutex mutex;
    std::uint64_t owner = 0; // token of the owner, 0 = none
    unsigned count = 0;
    std::uint64_t gateHolder = 0; // token of the first in line, 0 = none
    ~State() {
        if (fd >= 0) {
            ::close(fd);
        }
        if (gateFd >= 0) {
            ::close(gateFd);
        }
    }
};

namespace {

constexpr std::uint32_t kPollMs = 5;
constexpr std::uint32_t kGuardPollMs = 2;
constexpr std::uint64_t kHandleToken = 1;
constexpr mode_t kSharedFolderMode = 01777;
constexpr mode_t kLockFileMode = 0666;

std::mutex g_registryMutex;
std::map<std::string, std::weak_ptr<NamedLock::State>> g_registry;

// A token of its own for every thread, never reused (thread ids are).
std::uint64_t ThreadToken() {
    static std::atomic<std::uint64_t> next{kHandleToken + 1};
    thread_local const std::uint64_t token = next.fetch_add(1);
    return token;
}

// The thread-owned locks the calling thread holds; when the thread ends they are freed, as Windows
// frees the mutex of an ended thread (abandoned) for the next waiter.
class ThreadOwnedLocks {
public:
    // Remembers state once; the list holds each lock the thread ever took that still exists.
    void Add(const std::shared_ptr<NamedLock::State>& state) {
        bool known = false;
        std::erase_if(states_, [&](const auto& weak) {
            const auto held = weak.lock();
            known = known || held == state;
            return held == nullptr;
        });
        if (!known) {
            states_.push_back(state);
        }
    }
    ~ThreadOwnedLocks() {
        const std::uint64_t token = ThreadToken();
        for (const auto& weak : states_) {
            if (const auto state = weak.lock()) {
                std::lock_guard lock(state->mutex);
                if (state->owner == token) {
                    state->owner = 0;
                    state->count = 0;
                    ::flock(state->fd, LOCK_UN);
                }
            }
        }
    }

private:
    std::vector<std::weak_ptr<NamedLock::State>> states_;
};

// Set once the thread's list is gone: the exit handlers of the main thread run after its thread-local
// objects, and a lock taken then simply ends with the process.
thread_local bool t_ownedLocksGone = false;

void RememberOwnedByThisThread(const std::shared_ptr<NamedLock::State>& state) {
    struct Holder {
        ThreadOwnedLocks locks;
        ~Holder() { t_ownedLocksGone = true; }
    };
    if (t_ownedLocksGone) {
        return;
    }
    thread_local Holder holder;
    holder.locks.Add(state);
}

// FNV-1a over 128 bits: a lock file name that shows nothing of the lock's name (data-folder paths, monitor
// addresses), with room enough that two names never meet by chance.
unsigned __int128 Fnv1a128(std::string_view text) {
    constexpr unsigned __int128 kPrime = (static_cast<unsigned __int128>(1) << 88) + 0x13B;
    unsigned __int128 hash = (static_cast<unsigned __int128>(0x6C62272E07BB0142ull) << 64) | 0x62B821756295C58Dull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= kPrime;
    }
    return hash;
}

std::string Describe(const std::string& what, const std::string& path, int error) {
    return what + " " + path + " cannot be used: " + std::strerror(error);
}

// Opens (creating when missing) a lock file that every user may lock: never through a link, never
// anything but a plain file, and without O_CREAT on a file that exists, which a sticky folder refuses
// for another user's files. Read access is all flock needs. -1 with errno set on failure.
int OpenLockFile(const std::string& path) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kLockFileMode);
            if (fd < 0 && errno == EEXIST) {
                continue; // made by another process meanwhile: open that one
            }
            if (fd >= 0 && ::fchmod(fd, kLockFileMode) != 0) {
                // the umask took write bits that other users do not need for locking
            }
        }
        if (fd < 0) {
            return -1;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            errno = EINVAL;
            return -1;
        }
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Serialises the "already existed" check of all processes using the folder. Any process of any user can
// take the guard, so it is waited for in real time and for a bounded while only.
class FolderGuard {
public:
    explicit FolderGuard(const std::string& folder) : path_(folder + "/.guard") {
        fd_ = OpenLockFile(path_);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockFolderGuardWaitMs);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
                error_ = errno == EINTR ? EWOULDBLOCK : errno;
                ::close(fd_);
                fd_ = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(kGuardPollMs));
        }
    }
    ~FolderGuard() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;
    bool Ok() const { return fd_ >= 0; }
    // Why the guard could not be had: held by another process all the while, or the system's reason.
    std::string ErrorText() const {
        if (error_ == EWOULDBLOCK) {
            return "The lock file " + path_ + " cannot be used: another process has held it for " +
                   std::to_string(kLockFolderGuardWaitMs / 1000) + " seconds.";
        }
        return Describe("The lock file", path_, error_);
    }

private:
    std::string path_;
    int fd_ = -1;
    int error_ = 0;
};

// Makes folder (whose parent exists) a sticky folder everybody may write to. It is made under a name of
// its own and renamed into place, so nobody ever sees it half made.
bool MakeSharedFolder(const std::string& folder) {
    std::string pattern = folder + ".XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    if (::chmod(pattern.c_str(), kSharedFolderMode) != 0 ||
        ::renameat2(AT_FDCWD, pattern.c_str(), AT_FDCWD, folder.c_str(), RENAME_NOREPLACE) != 0) {
        const int error = errno;
        ::rmdir(pattern.c_str());
        errno = error;
        return error == EEXIST; // another process was first
    }
    return true;
}

} // namespace

std::string GetLockFolder(std::string* error) {
    const std::string overridden = EnvironmentFolder("STELL_LOCK_DIR");
    const std::string folder = overridden.empty() ? std::string(kMachineLockFolder) : overridden;
    auto fail = [&](int code) {
        if (error != nullptr) {
            *error = Describe("The lock folder", folder, code);
        }
        return std::string();
    };
    std::string parent = folder;
    if (RemoveFileName(parent) && !parent.empty() && !CreateDirectoryTree(parent)) {
        return fail(errno != 0 ? errno : ENOTDIR);
    }
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0) {
        if (errno != ENOENT || !MakeSharedFolder(folder) || ::lstat(folder.c_str(), &st) != 0) {
            return fail(errno);
        }
    }
    if (!S_ISDIR(st.st_mode)) {
        return fail(S_ISLNK(st.st_mode) ? ELOOP : ENOTDIR);
    }
    if ((st.st_mode & 07777) != kSharedFolderMode) {
        // Ours (made by an older program or by hand): share it; another user's folder stays as it is and
        // is used as long as its files can be locked.
        if (st.st_uid == ::geteuid() && ::chmod(folder.c_str(), kSharedFolderMode) != 0) {
            return fail(errno);
        }
    }
    if (error != nullptr) {
        error->clear();
    }
    return folder;
}

bool CheckLockFolder(std::string* error) {
    std::string text;
    const std::string folder = GetLockFolder(&text);
    if (!folder.empty()) {
        const FolderGuard guard(folder);
        if (guard.Ok()) {
            return true;
        }
        text = guard.ErrorText();
    }
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

std::string LockFileName(std::string_view name) {
    static const char kHex[] = "0123456789abcdef";
    const unsigned __int128 hash = Fnv1a128(name);
    std::string file;
    for (int shift = 124; shift >= 0; shift -= 4) {
        file += kHex[static_cast<unsigned>(hash >> shift) & 15];
    }
    return file;
}

NamedLock::NamedLock(std::string_view name, Ownership ownership) {
    Open(name, ownership);
}

NamedLock::~NamedLock() {
    Close();
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : state_(std::move(other.state_)), presenceFd_(other.presenceFd_), alreadyExisted_(other.alreadyExisted_),
      name_(std::move(other.name_)), error_(std::move(other.error_)) {
    other.presenceFd_ = -1;
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
    if (this != &other) {
        Close();
        state_ = std::move(other.state_);
        presenceFd_ = other.presenceFd_;
        alreadyExisted_ = other.alreadyExisted_;
        name_ = std::move(other.name_);
        error_ = std::move(other.error_);
        other.presenceFd_ = -1;
    }
    return *this;
}

bool NamedLock::Open(std::string_view name, Ownership ownership) {
    Close();
    error_.clear();
    if (name.empty()) {
        error_ = "A lock needs a name.";
        return false;
    }
    const std::string folder = GetLockFolder(&error_);
    if (folder.empty()) {
        return false;
    }
    const std::string base = folder + "/" + LockFileName(name);
    auto fail = [&](const std::string& path, int code) {
        Close();
        error_ = Describe("The lock file", path, code);
        return false;
    };

    // Every open handle holds a shared lock on the presence file; an exclusive try finds the others.
    {
        FolderGuard guard(folder);
        if (!guard.Ok()) {
            Close();
            error_ = guard.ErrorText();
            return false;
        }
        const int probe = OpenLockFile(base + ".open");
        if (probe < 0) {
            return fail(base + ".open", errno);
        }
        alreadyExisted_ = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        ::close(probe);
        presenceFd_ = OpenLockFile(base + ".open");
        if (presenceFd_ < 0 || ::flock(presenceFd_, LOCK_SH) != 0) {
            return fail(base + ".open", errno);
        }
    }

    const std::string path = base + ".lock";
    auto makeState = [&]() -> std::shared_ptr<State> {
        auto state = std::make_shared<State>();
        state->path = path;
        state->threadOwned = ownership == Ownership::Thread;
        state->fd = OpenLockFile(path);
        if (state->fd < 0) {
            fail(path, errno);
            return nullptr;
        }
        state->gateFd = OpenLockFile(base + ".gate");
        if (state->gateFd < 0) {
            fail(base + ".gate", errno);
            return nullptr;
        }
        return state;
    };
    std::shared_ptr<State> state;
    if (ownership == Ownership::Handle) {
        state = makeState();
    } else {
        std::lock_guard registryLock(g_registryMutex);
        state = g_registry[path].lock();
        if (!state) {
            state = makeState();
            if (state) {
                g_registry[path] = state;
            } else {
                g_registry.erase(path);
            }
        }
    }
    if (!state) {
        return false;
    }
    state_ = std::move(state);
    name_ = std::string(name);
    return true;
}

void NamedLock::Close() {
    if (state_) {
        std::lock_guard registryLock(g_registryMutex);
        const std::string path = state_->path;
        state_.reset();
        auto it = g_registry.find(path);
        if (it != g_registry.end() && it->second.expired()) {
            g_registry.erase(it);
        }
    }
    if (presenceFd_ >= 0) {
        ::close(presenceFd_);
        presenceFd_ = -1;
    }
    alreadyExisted_ = false;
    name_.clear();
}

NamedLock::WaitResult NamedLock::Acquire(std::uint32_t timeoutMs, const std::atomic<int>* cancel) {
    return Acquire(timeoutMs, [cancel] { return cancel != nullptr && cancel->load() != 0; });
}

NamedLock::WaitResult NamedLock::Acquire(std::uint32_t timeoutMs, const std::function<bool()>& cancelled) {
    if (!state_) {
        return WaitResult::Failed;
    }
    State& state = *state_;
    const std::uint64_t self = state.threadOwned ? ThreadToken() : kHandleToken;
    // Leaves the place first in line to the next waiter.
    auto leaveGate = [&state, self] {
        if (state.gateHolder == self) {
            state.gateHolder = 0;
            ::flock(state.gateFd, LOCK_UN);
        }
    };
    Clock& clock = GetClock();
    const std::uint64_t start = clock.TickCount();
    while (true) {
        {
            std::lock_guard lock(state.mutex);
            if (state.count > 0 && state.owner == self) {
                ++state.count;
                return WaitResult::Acquired;
            }
            // Only the first in line (of all processes) may take the lock, so a holder that releases and
            // takes it again queues behind the waiters.
            if (state.gateHolder == 0) {
                if (::flock(state.gateFd, LOCK_EX | LOCK_NB) == 0) {
                    state.gateHolder = self;
                } else if (errno != EWOULDBLOCK && errno != EINTR) {
                    return WaitResult::Failed;
                }
            }
            if (state.gateHolder == self && state.count == 0) {
                if (::flock(state.fd, LOCK_EX | LOCK_NB) == 0) {
                    state.owner = self;
                    state.count = 1;
                    leaveGate();
                    if (state.threadOwned) {
                        RememberOwnedByThisThread(state_);
                    }
                    return WaitResult::Acquired;
                }
                if (errno != EWOULDBLOCK && errno != EINTR) {
                    leaveGate();
                    return WaitResult::Failed;
                }
            }
        }
        const std::uint64_t elapsed = clock.TickCount() - start;
        const bool isCancelled = cancelled && cancelled();
        if (isCancelled || (timeoutMs != kInfinite && elapsed >= timeoutMs)) {
            std::lock_guard lock(state.mutex);
            leaveGate();
            return isCancelled ? WaitResult::Cancelled : WaitResult::TimedOut;
        }
        std::uint64_t pause = kPollMs;
        if (timeoutMs != kInfinite && timeoutMs - elapsed < pause) {
            pause = timeoutMs - elapsed;
        }
        clock.Sleep(static_cast<std::uint32_t>(pause));
    }
}

bool NamedLock::Release() {
    if (!state_) {
        return false;
    }
    State& state = *state_;
    const std::uint64_t self = state.threadOwned ? ThreadToken() : kHandleToken;
    std::lock_guard lock(state.mutex);
    if (state.count == 0 || state.owner != self) {
        return false;
    }
    if (--state.count == 0) {
        state.owner = 0;
        ::flock(state.fd, LOCK_UN);
    }
    return true;
}

bool NamedLock::IsOwnedByCurrentThread() const {
    if (!state_) {
        return false;
    }
    const std::uint64_t self = state_->threadOwned ? ThreadToken() : kHandleToken;
    std::lock_guard lock(state_->mutex);
    return state_->count > 0 && state_->owner == self;
}

} // namespace platform
