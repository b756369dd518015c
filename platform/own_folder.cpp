/*
 * Walks a folder path one level at a time and keeps a single descriptor that moves down with it.
 * Open starts at "/" or the current folder and hands the names on the way to Descend, which opens
 * the next level without following a link, makes it if asked, or judges the link found there. The
 * later calls work relative to that descriptor, so they stay with the folder reached even if its
 * path is renamed. A failure in Open closes the descriptor but keeps the error number for Error().
 */
#include "platform/own_folder.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// O_PATH needs no read permission on the folder itself. Such a descriptor serves the *at calls and
// fstat, but can neither be listed nor have its mode changed, so Names and SetExactMode open a
// second one.
constexpr int kLevelFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;

// Whether a link that stands in folder may be followed: nobody but the folder's owner can have put it there, or
// the folder is sticky and the link is ours or the owner's, the rule by which the system itself follows links in
// sticky folders.
bool MayFollowLinkIn(const struct stat& folder, const struct stat& link) {
    // 0755 passes here at once; 02770 has the group's write bit and no sticky bit, so the line
    // below refuses it; 01777 leaves the decision to the link's owner.
    if ((folder.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return (folder.st_mode & S_ISVTX) != 0 && (link.st_uid == ::geteuid() || link.st_uid == folder.st_uid);
}

// Gives the folder name of folder, just made, exactly mode, whatever the umask took off; on that folder itself,
// never through a link that replaced it meanwhile.
bool SetExactMode(int folder, const std::string& name, mode_t mode) {
    const int made = ::openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (made < 0) {
        return false;
    }
    const bool changed = ::fchmod(made, mode) == 0;
    // close may overwrite errno, which Descend reads after a failure.
    const int error = errno;
    ::close(made);
    errno = error;
    return changed;
}

} // namespace

OwnFolder::~OwnFolder() {
    Close();
}

OwnFolder::OwnFolder(OwnFolder&& other) noexcept : fd_(other.fd_), error_(other.error_) {
    other.fd_ = -1;
}

OwnFolder& OwnFolder::operator=(OwnFolder&& other) noexcept {
    // Without this test, assigning an object to itself would close the descriptor it is about to
    // keep.
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        error_ = other.error_;
        other.fd_ = -1;
    }
    return *this;
}

void OwnFolder::Close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

bool OwnFolder::Open(const std::string& folder, bool create, std::optional<mode_t> newMode) {
    Close();
    error_ = 0;
    fd_ = ::open(!folder.empty() && folder[0] == '/' ? "/" : ".", kLevelFlags);
    if (fd_ < 0) {
        error_ = errno;
        return false;
    }
    std::string_view rest(folder);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view level = rest.substr(0, slash);
        // "a//b/" gives the levels "a", "" and "b"; the last slash leaves rest empty, which ends
        // the loop.
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        if (level.empty() || level == ".") {
            continue;
        }
        // Close leaves error_ alone, so the reason set by Descend survives it.
        if (!Descend(std::string(level), create, newMode)) {
            Close();
            return false;
        }
    }
    return true;
}

bool OwnFolder::OpenFolderOf(const std::string& path, std::string* name) {
    const std::size_t slash = path.rfind('/');
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "name" opens the current folder, "/name" the root and "/a/name" the folder "/a".
    return Open(slash == std::string::npos ? std::string() : (slash == 0 ? std::string("/") : path.substr(0, slash)));
}

bool OwnFolder::Descend(const std::string& name, bool create, std::optional<mode_t> newMode) {
    int next = ::openat(fd_, name.c_str(), kLevelFlags | O_NOFOLLOW);
    if (next < 0 && errno == ENOENT && create) {
        // A folder made in a group-shared folder is the group's as well, at every level made.
        if (!newMode && IsGroupShared()) {
            newMode = kGroupSharedFolderMode;
        }
        if (::mkdirat(fd_, name.c_str(), newMode ? *newMode : 0777) == 0) {
            // mkdirat applies the umask and does not reliably take the set-group-ID bit from its
            // mode, so the mode is set again on the folder made.
            if (newMode && !SetExactMode(fd_, name, *newMode)) {
                error_ = errno;
                return false;
            }
        } else if (errno != EEXIST) { // made by someone else meanwhile: it keeps its mode
            error_ = errno;
            return false;
        }
        // Whatever stands at the name now, perhaps a link made by someone else, goes through the
        // same checks as a level found at once.
        next = ::openat(fd_, name.c_str(), kLevelFlags | O_NOFOLLOW);
    }
    // Either error can mean a link, and ENOTDIR also a plain file, so the entry itself is
    // examined.
    if (next < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        struct stat link {};
        struct stat here {};
        if (::fstatat(fd_, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || ::fstat(fd_, &here) != 0) {
            error_ = errno;
            return false;
        }
        if (!S_ISLNK(link.st_mode)) {
            error_ = ENOTDIR;
            return false;
        }
        if (!MayFollowLinkIn(here, link)) {
            error_ = ELOOP;
            return false;
        }
        // A permitted link that leads nowhere fails here with ENOENT, even with create.
        next = ::openat(fd_, name.c_str(), kLevelFlags);
    }
    if (next < 0) {
        error_ = errno;
        return false;
    }
    ::close(fd_);
    // The old level is given up only once the next one is open.
    fd_ = next;
    return true;
}

bool OwnFolder::IsGroupShared() const {
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && (st.st_mode & S_ISGID) != 0;
}

std::vector<std::string> OwnFolder::Names() const {
    std::vector<std::string> names;
    const int listing = fd_ >= 0 ? ::openat(fd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
    // fdopendir takes over listing, and closedir then closes it; only when fdopendir fails must it
    // be closed by hand.
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0) {
            ::close(listing);
        }
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name != "." && name != "..") {
            names.emplace_back(name);
        }
    }
    ::closedir(dir);
    return names;
}

std::optional<mode_t> OwnFolder::EntryType(const std::string& name) const {
    struct stat st {};
    if (fd_ < 0 || ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
    }
    return st.st_mode & S_IFMT;
}

bool OwnFolder::Remove(const std::string& name) {
    if (fd_ < 0) {
        error_ = EBADF;
        return false;
    }
    if (::unlinkat(fd_, name.c_str(), 0) == 0 || errno == ENOENT) {
        return true;
    }
    error_ = errno;
    return false;
}

std::string OwnFolder::ResolvedPath() const {
    if (fd_ < 0) {
        return {};
    }
    char buffer[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    const ssize_t length = ::readlink(self.c_str(), buffer, sizeof buffer);
    // readlink adds no terminator and cuts a long path silently, so a completely filled buffer
    // counts as cut.
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        return {};
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

} // namespace platform
