#include "platform/shared_file.h"

#include "platform/clock.h"
#include "platform/fault_point.h"
#include "platform/own_folder.h"
#include "platform/paths.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// How many times an open follows a file that was replaced between its open and its lock.
constexpr int kReplacedFileTries = 100;

int LockFor(FileAccess access, FileShare share) {
    if (share == FileShare::Exclusive || (share == FileShare::DenyWrite && access != FileAccess::Read)) {
        return LOCK_EX;
    }
    return share == FileShare::DenyWrite ? LOCK_SH : 0;
}

// Whether the open file fd is the one that name in folder (AT_FDCWD for a whole path) names now.
bool SameFile(int fd, int folder, const std::string& name, bool followName) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 &&
           ::fstatat(folder, name.c_str(), &named, followName ? 0 : AT_SYMLINK_NOFOLLOW) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Only plain files are data files; anything else sets errno (EISDIR for a folder, else EINVAL).
bool IsPlainFile(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    return true;
}

bool WriteAllTo(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

constexpr mode_t kGroupSharedFileMode = 0660;
constexpr std::size_t kTempSuffixLength = 6; // as the XXXXXX of mkstemp
constexpr int kTempNameTries = 100;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : path.substr(0, slash));
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a new empty file ".<name>.XXXXXX" (six random letters and digits) in folder, only for the owner, never
// through a link; its name goes to tempName. -1 with errno when none can be made.
int MakeTemporaryFile(int folder, const std::string& name, std::string* tempName) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int tries = 0; tries < kTempNameTries; ++tries) {
        std::string candidate = "." + name + ".";
        for (std::size_t i = 0; i < kTempSuffixLength; ++i) {
            candidate += kLetters[pick(random)];
        }
        const int fd =
            ::openat(folder, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            *tempName = std::move(candidate);
            return fd;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Deletes the temporary files that saves of name killed before their rename left in folder. Only the
// holder of the file's lock calls it, and every save takes that lock before it makes its temporary file,
// so none of them belongs to a save in progress.
void RemoveLeftovers(const OwnFolder& folder, const std::string& name) {
    for (const std::string& entry : folder.Names()) {
        if (SavedNameOfTemporary(entry) != name) {
            continue;
        }
        struct stat st {};
        if (::fstatat(folder.Fd(), entry.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
            ::unlinkat(folder.Fd(), entry.c_str(), 0);
        }
    }
}

} // namespace

SharedFile::~SharedFile() {
    Close();
}

SharedFile::SharedFile(SharedFile&& other) noexcept : fd_(other.fd_), error_(other.error_), attempts_(other.attempts_) {
    other.fd_ = -1;
}

SharedFile& SharedFile::operator=(SharedFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        error_ = other.error_;
        attempts_ = other.attempts_;
        other.fd_ = -1;
    }
    return *this;
}

bool SharedFile::Open(const std::string& path, FileAccess access, FileCreation creation, FileShare share,
                      SharingRetry retry, FileLinks links) {
    if (links == FileLinks::Follow) {
        return OpenAt(AT_FDCWD, path, true, access, creation, share, retry);
    }
    OwnFolder folder;
    if (!folder.Open(FolderOf(path))) {
        Close();
        error_ = folder.Error();
        attempts_ = 0;
        return false;
    }
    return OpenIn(folder, BaseName(path), access, creation, share, retry);
}

bool SharedFile::OpenIn(const OwnFolder& folder, const std::string& name, FileAccess access, FileCreation creation,
                        FileShare share, SharingRetry retry) {
    return OpenAt(folder.Fd(), name, false, access, creation, share, retry);
}

bool SharedFile::OpenAt(int folder, const std::string& name, bool followName, FileAccess access, FileCreation creation,
                        FileShare share, SharingRetry retry) {
    Close();
    error_ = 0;
    attempts_ = 0;
    // Non-blocking, so that a FIFO or device at the path fails at once instead of waiting for a peer.
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (!followName) {
        flags |= O_NOFOLLOW; // a link at the name fails with ELOOP, one that leads nowhere is not created through
    }
    flags |= access == FileAccess::Read ? O_RDONLY : (access == FileAccess::Write ? O_WRONLY : O_RDWR);
    if (creation != FileCreation::OpenExisting) {
        flags |= O_CREAT;
    }
    const int lock = LockFor(access, share);
    int replaced = 0;
    while (true) {
        ++attempts_;
        const int fd = ::openat(folder, name.c_str(), flags, 0666);
        if (fd < 0) {
            error_ = errno;
            return false;
        }
        if (!IsPlainFile(fd) || ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
            error_ = errno;
            ::close(fd);
            return false;
        }
        if (lock == 0 || ::flock(fd, lock | LOCK_NB) == 0) {
            // A file renamed over the name meanwhile is not the one asked for: open the new one.
            if (lock != 0 && !SameFile(fd, folder, name, followName) && ++replaced < kReplacedFileTries) {
                ::close(fd);
                --attempts_;
                continue;
            }
            if (creation == FileCreation::CreateAlways && ::ftruncate(fd, 0) != 0) {
                error_ = errno;
                ::close(fd);
                return false;
            }
            fd_ = fd;
            return true;
        }
        error_ = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        if (error_ != EWOULDBLOCK || attempts_ > retry.retries) {
            return false;
        }
        GetClock().Sleep(retry.delayMs);
    }
}

void SharedFile::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool SharedFile::IsSharingViolation() const {
    return error_ == EWOULDBLOCK;
}

bool SharedFile::ReadAll(std::string& out) {
    out.clear();
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    const std::int64_t size = Size();
    if (size < 0) {
        return false;
    }
    if (size > kMaxDataFileSize) {
        error_ = EFBIG;
        return false;
    }
    if (::lseek(fd_, 0, SEEK_SET) < 0) {
        error_ = errno;
        return false;
    }
    out.reserve(static_cast<std::size_t>(size));
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error_ = errno;
            out.clear();
            return false;
        }
        if (got == 0) {
            return true;
        }
        out.append(buffer, static_cast<std::size_t>(got));
        if (out.size() > static_cast<std::size_t>(kMaxDataFileSize)) { // written to while being read
            error_ = EFBIG;
            out.clear();
            return false;
        }
    }
}

bool SharedFile::Write(std::string_view data) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (!WriteAllTo(fd_, data)) {
        error_ = errno;
        return false;
    }
    return true;
}

bool SharedFile::SeekToEnd() {
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_END) < 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

bool SharedFile::ReplaceContent(std::string_view data) {
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) < 0 || ::ftruncate(fd_, 0) != 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return false;
    }
    return Write(data);
}

std::int64_t SharedFile::Size() {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) {
        error_ = fd_ < 0 ? EBADF : errno;
        return -1;
    }
    return static_cast<std::int64_t>(st.st_size);
}

bool ReadSharedFile(const std::string& path, std::string& out, FileShare share, SharingRetry retry, int* error) {
    SharedFile file;
    const bool ok = file.Open(path, FileAccess::Read, FileCreation::OpenExisting, share, retry) && file.ReadAll(out);
    if (error != nullptr) {
        *error = ok ? 0 : file.Error();
    }
    return ok;
}

AtomicFile::~AtomicFile() {
    Abort();
}

bool AtomicFile::LockTarget(const std::string& path, SharingRetry retry, FileLinks links, bool rewrite) {
    Abort();
    error_ = 0;
    writeFailed_ = false;
    // A file the operator picked is saved where his links lead.
    const std::string target = links == FileLinks::Follow ? ResolvePickedPath(path) : path;
    if (!folder_.Open(FolderOf(target))) {
        error_ = folder_.Error();
        return false;
    }
    name_ = BaseName(target);
    // A missing target is not created to be locked (a killed save would leave an empty file where there
    // was none): the lock of its name stands in for it until the new file is renamed into place.
    for (int tries = 0; tries < kReplacedFileTries; ++tries) {
        struct stat before {};
        if (::fstatat(folder_.Fd(), name_.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0) {
            // A link (even one that leads nowhere, which the rename would replace) is never saved through.
            if (!S_ISREG(before.st_mode)) {
                return Fail(S_ISLNK(before.st_mode) ? ELOOP : (S_ISDIR(before.st_mode) ? EISDIR : EINVAL));
            }
            // A read-only file is not rewritten, as Windows refuses to open it for writing.
            if (rewrite && (before.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
                return Fail(EACCES);
            }
            if (target_.OpenIn(folder_, name_, rewrite ? FileAccess::ReadWrite : FileAccess::Read,
                               FileCreation::OpenExisting, FileShare::Exclusive, retry)) {
                return true;
            }
            if (target_.Error() == ENOENT) {
                continue; // deleted meanwhile
            }
            return Fail(target_.Error());
        }
        if (!LockMissingTarget(retry)) {
            return Fail(error_);
        }
        struct stat after {};
        if (::fstatat(folder_.Fd(), name_.c_str(), &after, AT_SYMLINK_NOFOLLOW) != 0) {
            return true; // still missing, and ours to create
        }
        nameLock_.Close(); // made by someone else meanwhile: lock that file instead
    }
    return Fail(EBUSY);
}

bool AtomicFile::Fail(int error) {
    Abort();
    error_ = error;
    return false;
}

bool AtomicFile::Open(const std::string& path, SharingRetry retry, std::optional<mode_t> newFileMode, FileLinks links) {
    if (!LockTarget(path, retry, links, true)) {
        return false;
    }
    struct stat current {};
    if (target_.IsOpen() && ::fstat(target_.Fd(), &current) != 0) {
        return Fail(errno);
    }
    createdTarget_ = !target_.IsOpen();
    RemoveLeftovers(folder_, name_);
    // The temporary file lies beside the target (same file system, so the rename is atomic): ".<name>.XXXXXX".
    tempFd_ = MakeTemporaryFile(folder_.Fd(), name_, &tempName_);
    if (tempFd_ < 0) {
        return Fail(errno);
    }
    mode_t mode = current.st_mode & 07777;
    if (folder_.IsGroupShared()) {
        // Every operator of the group may save what another one wrote.
        mode = kGroupSharedFileMode;
    } else if (createdTarget_) {
        mode = newFileMode ? *newFileMode : 0666 & ~CurrentUmask();
    }
    if (!createdTarget_ && (current.st_uid != ::geteuid() || current.st_gid != ::getegid())) {
        // Keep the owner of a file that someone else's program also rewrites; fails harmlessly when not allowed.
        if (::fchown(tempFd_, current.st_uid, current.st_gid) != 0) {
            // not permitted: the file becomes ours (with the folder's group in a group-shared folder)
        }
    }
    if (::fchmod(tempFd_, mode) != 0) {
        return Fail(errno);
    }
    return true;
}

bool AtomicFile::Delete(const std::string& path, SharingRetry retry) {
    if (!LockTarget(path, retry, FileLinks::Refuse, false)) {
        return false;
    }
    RemoveLeftovers(folder_, name_);
    const bool existed = target_.IsOpen();
    const bool deleted = !existed || ::unlinkat(folder_.Fd(), name_.c_str(), 0) == 0 || errno == ENOENT;
    const int error = deleted ? 0 : errno;
    Abort();
    error_ = error;
    return deleted;
}

bool AtomicFile::LockMissingTarget(SharingRetry retry) {
    // The lock stands for the name in the folder as the system resolved it, so that every process meets it.
    std::string folder = folder_.ResolvedPath();
    if (folder.empty()) {
        folder = ".";
    }
    if (!nameLock_.Open("File " + PathAppend(folder, name_), NamedLock::Ownership::Handle)) {
        // No usable lock folder (the store lock has said so already): the new file is still written
        // whole and renamed into place; only two first saves at the same moment are not ordered.
        return true;
    }
    for (int attempt = 0; attempt <= retry.retries; ++attempt) {
        if (attempt > 0) {
            GetClock().Sleep(retry.delayMs);
        }
        if (nameLock_.Acquire(0) == NamedLock::WaitResult::Acquired) {
            return true;
        }
    }
    nameLock_.Close();
    error_ = EWOULDBLOCK;
    return false;
}

bool AtomicFile::ReadOriginal(std::string& out) {
    if (createdTarget_ && tempFd_ >= 0) {
        out.clear(); // there is no file yet
        return true;
    }
    if (!target_.ReadAll(out)) {
        error_ = target_.Error();
        return false;
    }
    return true;
}

bool AtomicFile::Write(std::string_view data) {
    if (tempFd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (!WriteAllTo(tempFd_, data)) {
        error_ = errno;
        writeFailed_ = true;
        return false;
    }
    return true;
}

bool AtomicFile::MakeReadOnly() {
    struct stat st {};
    if (tempFd_ < 0 || ::fstat(tempFd_, &st) != 0 ||
        ::fchmod(tempFd_, st.st_mode & 07777 & ~(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
        error_ = tempFd_ < 0 ? EBADF : errno;
        return false;
    }
    return true;
}

bool AtomicFile::FinishTemporary() {
    if (tempFd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (writeFailed_) {
        Abort();
        return false;
    }
    const bool synced = ::fsync(tempFd_) == 0;
    const int syncError = errno;
    const bool closed = ::close(tempFd_) == 0;
    tempFd_ = -1;
    if (!synced || !closed) {
        error_ = synced ? errno : syncError;
        Abort();
        return false;
    }
    FaultPoint("atomic-file-written");
    return true;
}

bool AtomicFile::Stage(const std::string& stagedPath) {
    if (staged_) {
        error_ = EBADF;
        return false;
    }
    if (!FinishTemporary()) {
        return false;
    }
    const std::string stagedName = BaseName(stagedPath);
    if (::renameat(folder_.Fd(), tempName_.c_str(), folder_.Fd(), stagedName.c_str()) != 0) {
        error_ = errno;
        Abort();
        return false;
    }
    tempName_ = stagedName;
    staged_ = true;
    return true;
}

bool AtomicFile::Commit() {
    if (!staged_ && !FinishTemporary()) {
        return false;
    }
    if (::renameat(folder_.Fd(), tempName_.c_str(), folder_.Fd(), name_.c_str()) != 0) {
        error_ = errno;
        if (!staged_) {
            Abort();
        }
        return false;
    }
    tempName_.clear();
    staged_ = false;
    createdTarget_ = false;
    target_.Close();
    nameLock_.Close();
    folder_.Close();
    return true;
}

void AtomicFile::Abort() {
    if (tempFd_ >= 0) {
        ::close(tempFd_);
        tempFd_ = -1;
    }
    if (!tempName_.empty() && folder_.IsOpen()) {
        ::unlinkat(folder_.Fd(), tempName_.c_str(), 0);
    }
    tempName_.clear();
    staged_ = false;
    createdTarget_ = false;
    target_.Close();
    nameLock_.Close();
    folder_.Close();
}

std::string SavedNameOfTemporary(std::string_view name) {
    // "." + the name + "." + the six letters
    if (name.size() < kTempSuffixLength + 3 || name.front() != '.' ||
        name[name.size() - kTempSuffixLength - 1] != '.') {
        return {};
    }
    return std::string(name.substr(1, name.size() - kTempSuffixLength - 2));
}

void RemoveSaveLeftovers(const std::string& path) {
    OwnFolder folder;
    if (folder.Open(FolderOf(path))) {
        RemoveLeftovers(folder, BaseName(path));
    }
}

bool WriteFileAtomic(const std::string& path, std::string_view data, SharingRetry retry,
                     std::optional<mode_t> newFileMode, int* error, FileLinks links) {
    AtomicFile file;
    const bool ok = file.Open(path, retry, newFileMode, links) && file.Write(data) && file.Commit();
    if (error != nullptr) {
        *error = ok ? 0 : file.Error();
    }
    return ok;
}

} // namespace platform
