/*
 * Builds and cuts path texts, finds the standard folders from the environment and /proc, and
 * creates folders or changes file modes. The text functions work without touching the disk.
 * CreateDirectoryTree and SetReadOnly go through OwnFolder, so its rule for links holds there, and
 * they pass its error on in errno. ResolvePickedPath does follow links, to turn a path the
 * operator chose into one those stricter functions accept.
 */
#include "platform/paths.h"

#include "platform/own_folder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Unset and empty become the same, and the copy stays valid if the environment changes later.
std::string EnvOrEmpty(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// Stops at one character, so "/" and "//" both end as "/" and not as an empty text.
std::string WithoutTrailingSeparators(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// Symbolic links followed at most at one name, as the system follows them in a path.
constexpr int kMaxLinksAtName = 40;

// The folder of path, "." for a bare name.
std::string FolderOf(std::string path) {
    // RemoveFileName shortens path in place and must run before path is tested: "/a/b" gives "/a",
    // while "b" is cleared and gives ".".
    return RemoveFileName(path) && !path.empty() ? path : std::string(".");
}

// The file that path names once the symbolic links at its name are followed (its folders stay as they are); a
// link that leads nowhere gives the name it leads to. path itself when it is no link.
std::string FollowLinksAtName(std::string path) {
    // The bound ends a circle of links, such as a leading to b and b back to a.
    for (int links = 0; links < kMaxLinksAtName; ++links) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return path;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
            return path;
        }
        // Not empty after the check above, so its first character may be read. "/d/cur" leading to
        // "v2/x" becomes "/d/v2/x", which the next round examines in turn.
        const std::string leadsTo(target, static_cast<std::size_t>(length));
        // A relative link leads from the folder that holds it.
        path = leadsTo[0] == '/' ? leadsTo : PathAppend(FolderOf(path), leadsTo);
    }
    return path; // still a link: the open refuses it
}

} // namespace

std::string GetProgramPath() {
    std::string buffer(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // A filled buffer may hold a cut path, so it counts as a failure like an error does.
    if (length <= 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    buffer.resize(static_cast<std::size_t>(length));
    return buffer;
}

std::string GetProgramFolder() {
    std::string path = GetProgramPath();
    RemoveFileName(path);
    return path;
}

std::string GetCommonAppDataFolder(bool create) {
    std::string folder = EnvOrEmpty("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is passed over as if unset; otherwise the folder would depend on
    // the current one.
    if (folder.empty() || folder[0] != '/') {
        const std::string home = EnvOrEmpty("HOME");
        if (home.empty()) {
            return {};
        }
        folder = PathAppend(home, ".local/share");
    }
    folder = WithoutTrailingSeparators(folder);
    if (create && !CreateDirectoryTree(folder)) {
        return {};
    }
    return folder;
}

std::string EnvironmentFolder(const char* variable) {
    return EnvOrEmpty(variable);
}

std::string GetTempFolder() {
    const std::string folder = EnvOrEmpty("TMPDIR");
    return folder.empty() ? std::string("/tmp") : WithoutTrailingSeparators(folder);
}

std::string PathAppend(std::string_view base, std::string_view more) {
    // Leading slashes go, so an absolute second part still lands below base: "/a/" and "/b" give
    // "/a/b". With an empty base, "/b" gives "b".
    while (!more.empty() && more.front() == '/') {
        more.remove_prefix(1);
    }
    std::string result(base);
    if (more.empty()) {
        return result;
    }
    if (result.empty()) {
        return std::string(more);
    }
    // The root keeps its one slash, and the test after the loop then adds no second one: "/" and
    // "b" give "/b".
    while (result.size() > 1 && result.back() == '/') {
        result.pop_back();
    }
    if (result.back() != '/') {
        result += '/';
    }
    result += more;
    return result;
}

std::string NativeSeparators(std::string_view fixedText) {
    std::string result(fixedText);
    for (char& c : result) {
        if (c == '\\') {
            c = '/';
        }
    }
    return result;
}

mode_t CurrentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Umask:", 0) == 0) {
            // The value is octal: "Umask:" followed by a tab and "0022" gives 022. strtoul skips
            // the tab.
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    // Used when /proc cannot be read or has no such line: write access is then withheld from group
    // and others.
    return 022;
}

bool RemoveFileName(std::string& path) {
    if (path.empty() || path == "/") {
        return false;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        path.clear();
    } else if (slash == 0) {
        path = "/";
    } else {
        path.resize(slash);
    }
    return true;
}

std::string HiddenPathBeside(std::string_view path, std::string_view suffix) {
    const std::size_t slash = path.rfind('/');
    // The folder keeps its slash, so the parts join without another one; a bare "x" with ".next"
    // gives ".x.next".
    const std::string_view folder = slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
    return std::string(folder) + "." + std::string(path.substr(folder.size())) + std::string(suffix);
}

std::string ResolvePickedPath(const std::string& path) {
    // Links at the name come first because they may lead to another folder. Only that folder goes
    // to realpath, which would fail on a file that does not exist yet.
    const std::string target = FollowLinksAtName(path);
    char* folder = ::realpath(FolderOf(target).c_str(), nullptr);
    if (folder == nullptr) {
        return path;
    }
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, so the whole target is taken as
    // the name.
    const std::string resolved = PathAppend(folder, target.substr(target.rfind('/') + 1));
    std::free(folder);
    return resolved;
}

bool CreateDirectoryTree(std::string_view path, std::optional<mode_t> mode) {
    // Open takes an empty path as the current folder and would report success.
    if (path.empty()) {
        return false;
    }
    OwnFolder folder;
    if (!folder.Open(std::string(path), true, mode)) {
        errno = folder.Error();
        return false;
    }
    return true;
}

std::string MakeGlobalObjectName(std::string_view name) {
    std::string result = "Global\\";
    result += name;
    return result;
}

bool MakeGlobalObjectName(int size, const char* name, char* out) {
    if (name == nullptr || out == nullptr || size <= 0) {
        return false;
    }
    const std::string result = MakeGlobalObjectName(std::string_view(name));
    // The prefix has 7 characters, so "abc" needs a size of at least 11 with the terminator.
    if (result.size() + 1 > static_cast<std::size_t>(size)) {
        return false;
    }
    std::memcpy(out, result.c_str(), result.size() + 1);
    return true;
}

bool IsReadOnly(const std::string& path) {
    struct stat st {};
    // Follows links and looks only at the mode bits, not at whether this user may write. A file
    // that cannot be examined is not read-only.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

bool SetReadOnly(const std::string& path, bool readOnly) {
    // The mode changes on the file itself, opened without following a link at its name or one planted at a folder
    // of its path, so that no link has the mode of a file elsewhere changed.
    OwnFolder folder;
    std::string name;
    if (!folder.OpenFolderOf(path, &name)) {
        errno = folder.Error();
        return false;
    }
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer, and O_NOCTTY keeps a
    // terminal from becoming the controlling one.
    const int fd = ::openat(folder.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return false;
    }
    // fchmod replaces the whole mode, so the set-ID and sticky bits are carried along.
    mode_t mode = st.st_mode & 07777;
    if (readOnly) {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode_t add = S_IWUSR;
        if ((mode & S_IRGRP) != 0) {
            add |= S_IWGRP;
        }
        // 0440 under umask 022 becomes 0640, under 002 it becomes 0660. The next line grants the
        // owner's bit whatever the umask says, since otherwise clearing could leave the file
        // read-only.
        mode |= add & ~CurrentUmask();
        mode |= S_IWUSR;
    }
    const bool changed = ::fchmod(fd, mode) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return changed;
}

namespace {

bool IsGroupSharedFolder(const std::string& folder) {
    struct stat st {};
    // An empty folder means the current one, matching what RemoveFileName leaves of a bare name.
    return ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_mode & S_ISGID) != 0;
}

} // namespace

std::optional<mode_t> NewFileModeIn(const std::string& folder) {
    // No value tells the caller to leave the mode to the umask.
    return IsGroupSharedFolder(folder) ? std::optional<mode_t>(0660) : std::nullopt;
}

std::optional<mode_t> NewFolderModeIn(const std::string& folder) {
    return IsGroupSharedFolder(folder) ? std::optional<mode_t>(kGroupSharedFolderMode) : std::nullopt;
}

} // namespace platform
