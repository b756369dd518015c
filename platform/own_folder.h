#pragma once
// The folders of the program's own files (the data folder and every folder below it, the program's, log and lock
// folders), reached so that no symbolic link another user could plant leads the program elsewhere. Each level of a
// path is opened without following a link; a link is followed only where it stands in a folder that nobody but its
// owner may change, or, in a sticky folder such as /tmp, where it belongs to us or to the folder's owner (as the
// system itself allows). A link in a folder that the group or others may write, as the group-shared data folder
// and every folder the program makes in it are, is refused with ELOOP, at any depth.

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// The mode of a folder made in a group-shared (set-group-ID) folder, such as the data folder and every folder below
// it: shared with the group as the folder it is made in, so that every operator of the group can save there.
inline constexpr mode_t kGroupSharedFolderMode = 02770;

// An open folder (a path descriptor for the *at calls); closes itself.
class OwnFolder {
public:
    OwnFolder() = default;
    ~OwnFolder();
    OwnFolder(OwnFolder&& other) noexcept;
    OwnFolder& operator=(OwnFolder&& other) noexcept;
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    // Opens folder (the current folder when empty). With create, every missing level is made on the way: a new
    // folder gets newMode exactly when given (the set-group-ID bit included); else one made in a group-shared
    // folder gets kGroupSharedFolderMode exactly, any other 0777 less the umask. False, with Error() set (ELOOP a
    // refused link, ENOTDIR a level that is no folder, ENOENT a missing one), on failure.
    bool Open(const std::string& folder, bool create = false, std::optional<mode_t> newMode = std::nullopt);
    // Opens the folder of the file path as Open does (making nothing) and gives the file's name in it.
    bool OpenFolderOf(const std::string& path, std::string* name);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int Error() const { return error_; }
    // Whether the folder shares what is made in it with its group (set-group-ID, as the data folder is).
    bool IsGroupShared() const;
    // The folder's path as the system resolved it; empty when it cannot tell.
    std::string ResolvedPath() const;
    // The names of everything in the folder ("." and ".." left out), in no particular order; none when it cannot
    // be read.
    std::vector<std::string> Names() const;
    // The type bits (S_IFREG, S_IFDIR, S_IFLNK, ...) of the entry name of the folder, a link taken as itself;
    // nothing when there is no such entry.
    std::optional<mode_t> EntryType(const std::string& name) const;
    // Removes the entry name of the folder (a link itself, never what it leads to; never a folder). True when
    // nothing of that name is left, also when there was none; false with Error() otherwise.
    bool Remove(const std::string& name);

private:
    // Opens the level name below the open folder (making it first with create); replaces the open folder by it.
    bool Descend(const std::string& name, bool create, std::optional<mode_t> newMode);

    int fd_ = -1;
    int error_ = 0;
};

} // namespace platform
