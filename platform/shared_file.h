#pragma once
// Files opened with Windows sharing modes, emulated with advisory flock: Exclusive and any writing
// take an exclusive lock, reading with DenyWrite a shared one, DenyNone none. Only plain files open: a
// folder fails with EISDIR, a FIFO or device at once with EINVAL, a symbolic link at the file's own name,
// or one at a folder of its path that another user may have planted (OwnFolder), with ELOOP unless the
// caller follows links. An open that meets a sharing violation waits and tries
// again (100 ms, 101 more tries by default) through the injectable clock. Whole-file reads stop at
// kMaxDataFileSize. AtomicFile rewrites a file through a temporary file beside it and a rename.

#include "platform/named_lock.h"
#include "platform/own_folder.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

enum class FileAccess { Read, Write, ReadWrite };
// OpenExisting fails on a missing file; CreateAlways creates or empties it; OpenAlways creates it when missing.
enum class FileCreation { OpenExisting, CreateAlways, OpenAlways };
// What others may do meanwhile.
enum class FileShare { DenyNone, DenyWrite, Exclusive };

// How often and how long an open waits on a sharing violation.
struct SharingRetry {
    int retries = 101;
    std::uint32_t delayMs = 100;
};
constexpr SharingRetry kNoSharingRetry{0, 0};

// Whether an open follows symbolic links. The program's own files are opened under their own name only, and
// their folders by the rule of OwnFolder: in the group-shared data folder a link planted by another member
// would make the program read, and save again where the group can read it, any file that the link names, or
// write its files into any folder of the operator's. A file the operator picked in a file dialog may be a link
// of his choice, and is read and saved where it leads.
enum class FileLinks { Refuse, Follow };

// The program's files are kilobytes: a whole-file read refuses anything larger than this (EFBIG) before
// it reads a byte, so that a file picked by mistake, or planted, costs neither time nor memory.
constexpr std::int64_t kMaxDataFileSize = 16 * 1024 * 1024;

// An open file with its sharing lock; Error() is the errno of the last failure (EWOULDBLOCK = the
// sharing violation of Windows).
class SharedFile {
public:
    SharedFile() = default;
    ~SharedFile();
    SharedFile(SharedFile&& other) noexcept;
    SharedFile& operator=(SharedFile&& other) noexcept;
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;

    bool Open(const std::string& path, FileAccess access, FileCreation creation, FileShare share,
              SharingRetry retry = {}, FileLinks links = FileLinks::Refuse);
    // Opens the file name of an open folder, never through a link at the name.
    bool OpenIn(const OwnFolder& folder, const std::string& name, FileAccess access, FileCreation creation,
                FileShare share, SharingRetry retry = {});
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    int Fd() const { return fd_; }
    int Error() const { return error_; }
    bool IsSharingViolation() const;
    // Number of opens tried by the last Open (1 when the first succeeded).
    int Attempts() const { return attempts_; }

    // Reads the whole file from its start; false with EFBIG, and nothing read, when it is larger than
    // kMaxDataFileSize (or grows past it while being read).
    bool ReadAll(std::string& out);
    // Writes data at the current position.
    bool Write(std::string_view data);
    bool SeekToEnd();
    // Replaces the whole content in place (truncated, then written from the start), without a sync: for
    // files whose loss in a crash costs nothing.
    bool ReplaceContent(std::string_view data);
    // Size in bytes, -1 on failure.
    std::int64_t Size();

private:
    // Opens name in the folder descriptor folder (AT_FDCWD: name is a whole path), following a link at the name
    // only with followName.
    bool OpenAt(int folder, const std::string& name, bool followName, FileAccess access, FileCreation creation,
                FileShare share, SharingRetry retry);

    int fd_ = -1;
    int error_ = 0;
    int attempts_ = 0;
};

// Reads a whole file under its sharing lock (for example Read + DenyWrite), neither through a link nor
// above kMaxDataFileSize.
bool ReadSharedFile(const std::string& path, std::string& out, FileShare share = FileShare::DenyWrite,
                    SharingRetry retry = {}, int* error = nullptr);

// Rewrites one file: Open locks the target exclusively (with sharing retries; a missing target through
// a named lock of its path, so that nothing is created before the new content is complete); the new
// content goes to a temporary file ".<name>.XXXXXX" in the same folder; Commit renames it over the
// target. Until Commit succeeds the old file stays whole; a failure leaves no temporary file, and the
// next save of a file removes the temporary files that a killed save of it left. A target without
// write bits (read-only) cannot be opened (EACCES), nor a link at its name (ELOOP) unless the operator
// picked the file (FileLinks::Follow): then the file the link leads to is rewritten and the link stays.
// In a group-shared (set-group-ID) folder every file written is 0660, so every member of the group can
// save it again; elsewhere the new file keeps the old one's mode and owner, and a new target gets
// newFileMode exactly when given, else 0666 less the umask.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    bool Open(const std::string& path, SharingRetry retry = {}, std::optional<mode_t> newFileMode = std::nullopt,
              FileLinks links = FileLinks::Refuse);
    // The target's current content (empty when it did not exist), read under the lock.
    bool ReadOriginal(std::string& out);
    bool Write(std::string_view data);
    // Takes every write bit off the new file, so that it is read-only from the moment it takes its name.
    bool MakeReadOnly();
    // The first half of a commit, for saves of several files that must take effect together: syncs the new
    // content and gives it the name stagedPath (beside the target; a file of that name is replaced), where
    // the caller can find it again after a crash. Commit then renames it over the target; Abort removes it. A
    // Commit of a staged file that fails keeps it until Abort, so that the caller can first undo what marks it.
    bool Stage(const std::string& stagedPath);
    bool Commit();
    // Drops the new content; the target stays as it was.
    void Abort();
    // Deletes the file path, and the temporary files that killed saves of it left, under the lock that every
    // save of it takes, so that a save running elsewhere ends first and its temporary file is never taken.
    // True when nothing of the file is left (also when it was missing); false with Error(): EWOULDBLOCK while
    // a save of it still runs after the retries, else why it could not be deleted.
    bool Delete(const std::string& path, SharingRetry retry = {});
    bool IsOpen() const { return target_.IsOpen(); }
    int Error() const { return error_; }

private:
    // Opens the target's folder and takes the lock of the target's saves: the target itself, opened for a
    // rewrite (or for reading only), or the lock of its name while it does not exist. False, aborted, with
    // Error() on failure.
    bool LockTarget(const std::string& path, SharingRetry retry, FileLinks links, bool rewrite);
    bool LockMissingTarget(SharingRetry retry);
    // Syncs and closes the temporary file; false (and aborted) when writing or syncing failed.
    bool FinishTemporary();
    // Aborts with error; false.
    bool Fail(int error);

    OwnFolder folder_; // the target's folder while the file is open
    std::string name_; // the target's name in it
    SharedFile target_;
    NamedLock nameLock_;   // held instead of target_ while the target does not exist yet
    std::string tempName_; // the temporary (or staged) file in the folder
    int tempFd_ = -1;
    int error_ = 0;
    bool createdTarget_ = false;
    bool writeFailed_ = false;
    bool staged_ = false; // tempPath_ names the staged file, complete and closed
};

// The name of the file whose save makes the temporary file name (".<name>.XXXXXX"); empty for any other name.
std::string SavedNameOfTemporary(std::string_view name);

// Deletes the temporary files ".<name>.XXXXXX" that saves of path killed before their rename left beside
// it. Only for a caller that holds the lock under which every save of path makes its temporary file.
void RemoveSaveLeftovers(const std::string& path);

// Writes data as the whole new content of path with AtomicFile.
bool WriteFileAtomic(const std::string& path, std::string_view data, SharingRetry retry = {},
                     std::optional<mode_t> newFileMode = std::nullopt, int* error = nullptr,
                     FileLinks links = FileLinks::Refuse);

} // namespace platform
