#include "platform/named_lock.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace platform {

// The ownership of one name inside this process, shared by all its handles; fd holds the flock that
// stands for the ownership towards other processes.
struct NamedLock::State {
    std::string path;
    int fd = -1;
    std::mutex mutex;
    std::thread::id owner;
    unsigned count = 0;
    ~State() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

namespace {

constexpr std::uint32_t kPollMs = 5;
constexpr std::size_t kMaxPlainName = 180;

std::mutex g_registryMutex;
std::map<std::string, std::weak_ptr<NamedLock::State>> g_registry;

bool IsSafeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// A folder we may keep lock files in: a real folder (not a link) of our own user.
bool IsUsableFolder(const std::string& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

int OpenLockFile(const std::string& path) {
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

// Serialises the "already existed" check of all processes using the folder.
class FolderGuard {
public:
    explicit FolderGuard(const std::string& folder) {
        fd_ = OpenLockFile(folder + "/.guard");
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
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

private:
    int fd_ = -1;
};

} // namespace

std::string GetLockFolder() {
    const char* overrideDir = std::getenv("STELL_LOCK_DIR");
    if (overrideDir != nullptr && *overrideDir != '\0') {
        const std::string folder(overrideDir);
        return CreateDirectoryTree(folder, 0700) ? folder : std::string();
    }
    std::string folder;
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (runtimeDir != nullptr && *runtimeDir == '/') {
        folder = std::string(runtimeDir) + "/stellwarden-locks";
    } else {
        folder = "/tmp/stellwarden-locks-" + std::to_string(::geteuid());
    }
    // In a shared folder someone else could have put a folder or link of that name there first.
    if (!CreateDirectoryTree(folder, 0700) || !IsUsableFolder(folder)) {
        return {};
    }
    return folder;
}

std::string LockFileName(std::string_view name) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    for (char c : name) {
        if (IsSafeChar(c) && !(escaped.empty() && c == '.')) {
            escaped += c;
        } else {
            const auto byte = static_cast<unsigned char>(c);
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 15];
        }
    }
    if (escaped.size() > kMaxPlainName) {
        const std::uint64_t hash = Fnv1a(name);
        std::string suffix = "~";
        for (int shift = 60; shift >= 0; shift -= 4) {
            suffix += kHex[(hash >> shift) & 15];
        }
        escaped.resize(kMaxPlainName - suffix.size());
        escaped += suffix;
    }
    return escaped;
}

NamedLock::NamedLock(std::string_view name) {
    Open(name);
}

NamedLock::~NamedLock() {
    Close();
}

NamedLock::NamedLock(NamedLock&& other) noexcept
    : state_(std::move(other.state_)), presenceFd_(other.presenceFd_), alreadyExisted_(other.alreadyExisted_),
      name_(std::move(other.name_)) {
    other.presenceFd_ = -1;
}

NamedLock& NamedLock::operator=(NamedLock&& other) noexcept {
    if (this != &other) {
        Close();
        state_ = std::move(other.state_);
        presenceFd_ = other.presenceFd_;
        alreadyExisted_ = other.alreadyExisted_;
        name_ = std::move(other.name_);
        other.presenceFd_ = -1;
    }
    return *this;
}

bool NamedLock::Open(std::string_view name) {
    Close();
    if (name.empty()) {
        return false;
    }
    const std::string folder = GetLockFolder();
    if (folder.empty()) {
        return false;
    }
    const std::string base = folder + "/" + LockFileName(name);

    // Every open handle holds a shared lock on the presence file; an exclusive try finds the others.
    {
        FolderGuard guard(folder);
        if (!guard.Ok()) {
            return false;
        }
        const int probe = OpenLockFile(base + ".open");
        if (probe < 0) {
            return false;
        }
        alreadyExisted_ = ::flock(probe, LOCK_EX | LOCK_NB) != 0;
        ::close(probe);
        presenceFd_ = OpenLockFile(base + ".open");
        if (presenceFd_ < 0 || ::flock(presenceFd_, LOCK_SH) != 0) {
            Close();
            return false;
        }
    }

    const std::string path = base + ".lock";
    std::lock_guard registryLock(g_registryMutex);
    std::shared_ptr<State> state = g_registry[path].lock();
    if (!state) {
        state = std::make_shared<State>();
        state->path = path;
        state->fd = OpenLockFile(path);
        if (state->fd < 0) {
            g_registry.erase(path);
            Close();
            return false;
        }
        g_registry[path] = state;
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
    const std::thread::id self = std::this_thread::get_id();
    Clock& clock = GetClock();
    const std::uint64_t start = clock.TickCount();
    while (true) {
        {
            std::lock_guard lock(state.mutex);
            if (state.owner == self) {
                ++state.count;
                return WaitResult::Acquired;
            }
            if (state.count == 0) {
                if (::flock(state.fd, LOCK_EX | LOCK_NB) == 0) {
                    state.owner = self;
                    state.count = 1;
                    return WaitResult::Acquired;
                }
                if (errno != EWOULDBLOCK && errno != EINTR) {
                    return WaitResult::Failed;
                }
            }
        }
        if (cancelled && cancelled()) {
            return WaitResult::Cancelled;
        }
        const std::uint64_t elapsed = clock.TickCount() - start;
        if (timeoutMs != kInfinite && elapsed >= timeoutMs) {
            return WaitResult::TimedOut;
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
    std::lock_guard lock(state.mutex);
    if (state.count == 0 || state.owner != std::this_thread::get_id()) {
        return false;
    }
    if (--state.count == 0) {
        state.owner = std::thread::id();
        ::flock(state.fd, LOCK_UN);
    }
    return true;
}

bool NamedLock::IsOwnedByCurrentThread() const {
    if (!state_) {
        return false;
    }
    std::lock_guard lock(state_->mutex);
    return state_->count > 0 && state_->owner == std::this_thread::get_id();
}

} // namespace platform
