#pragma once
// The library's log file, Brevmoor.log or Caskeline.log: one line per step or failure, shared by every
// process, the file moved to "<name>.old" once it passes its size limit. Lines are appended in one write
// each time, which keeps them whole beside other writers'; the lock shared by every process is taken only
// to move the full file, so that exactly one writer does it.
//
// During a call of the library (a CLinkLog::Batch) the lines are kept in memory and written together when
// the call ends, or earlier when the call is about to wait (FlushLinkLog): a line costs a few system calls,
// which an exchange of a few lines would otherwise pay several times over, while a call that hangs in a
// wait still shows every line up to it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "link/common/LinkKind.h"
#include "link/common/LinkSettings.h"
#include "platform/clock.h"
#include "platform/named_lock.h"

enum LinkLogLevel {
    kLogTrace = 0,
    kLogError = 1,
};

class CLinkLog {
public:
    static constexpr std::int64_t kMegabyte = 1048576;

    // What the library does when it is loaded: the path from the [Log] settings (its folder created),
    // the size limit and the log lock of the library.
    void Load(LinkKind kind, const LogSettings& settings);
    // Logs to path (empty = logging off) with the limit in bytes and the named lock given.
    void Open(const std::string& path, std::int64_t limitBytes, std::string_view lockName);
    // What the library does when it is unloaded: logging off, the lock closed.
    void Close();

    const std::string& Path() const { return path_; }
    std::int64_t Limit() const { return limit_; }

    // Appends one line (kept while a batch is open). Never fails loudly: a file that cannot be opened or
    // written loses the lines, a lock for the rotation that does not come within 10 s is done without.
    // Control characters in the text are written as "\xNN", so that no text can end the line early and
    // forge another.
    void Write(int level, std::string_view text);
    // The same for the line text prefix followed by text, without joining them first.
    void Write(int level, std::string_view prefix, std::string_view text);
    // Writes the lines kept; nothing when there are none.
    void Flush();
    bool HasPending() const { return hasPending_.load(std::memory_order_relaxed); }

    // While one is alive (in any thread) lines are kept; the last one to end writes them.
    class Batch {
    public:
        Batch();
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;
    };

    // Kept lines are written once they reach this size, batch or not.
    static constexpr std::size_t kMaxPending = 64 * 1024;

private:
    // The file stays open between lines (an open per line cost more than the rest of an exchange).
    // Opens the file at the path; true when open.
    bool OpenFile();
    // The open file, or the file at the path when the open one was replaced there (looked up at most once
    // a second); true when a file is open.
    bool OpenCurrentFile();
    bool IsStillThePath();
    // Appends the lines to the log, rotating it first when it is full; false when they are lost.
    bool WriteToFile(std::string_view lines);
    // Under the log lock: the full file at the path is moved to "<name>.old"; a file that another writer
    // rotated or removed is left. Then the file at the path is opened; false when it cannot be.
    bool RotateOrFollow();
    void CloseFile();

    std::string path_;
    std::int64_t limit_ = 5 * kMegabyte;
    platform::NamedLock lock_;
    std::mutex fileMutex_; // the open file among this process's threads
    std::mutex pendingMutex_;
    std::string pending_; // lines kept for the next Flush
    std::string writing_; // the lines Flush is writing (under fileMutex_)
    // The stamp of the last line, "yyyy/mm/dd hh:mm:ss", and its time (under pendingMutex_): lines come many
    // to a second, and the stamp is written again only when the second changes.
    std::string stamp_;
    platform::LocalTime stampTime_;
    std::atomic<bool> hasPending_{false};
    std::atomic<int> batches_{0};
    int fd_ = -1;
    std::uint64_t device_ = 0;
    std::uint64_t inode_ = 0;
    std::int64_t checkedMs_ = 0; // when the path was last looked up (CoarseNowMs)
};

// The log of this library.
CLinkLog& LinkLog();

// Appends one line to the library's log; level 0 "Trace", 1 "ERROR".
void WriteLinkLog(int level, std::string_view text);
// Appends the line prefix followed by text, as WriteLinkLog would with the two joined.
void WriteLinkLog(int level, std::string_view prefix, std::string_view text);
// Writes the lines kept: called before every wait that may last (a reply, a lock, a connect, a sleep).
void FlushLinkLog();
// printf-style shorthands of WriteLinkLog.
void LinkTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LinkError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends "yyyy/mm/dd hh:mm:ss: Trace: text" and CR LF, control characters in the text written as "\xNN".
void AppendLogLine(std::string& out, const platform::LocalTime& time, int level, std::string_view text);

// The log file chosen by the [Log] settings, its folder created: the default folder below the common
// application-data folder, Folder below that folder (FolderRelative 1) or below the program's folder
// (2), or Folder itself. Empty (no logging) when the common application-data folder is needed but
// unknown (empty).
std::string ChooseLogPath(const LogSettings& settings, std::string_view fileName, const std::string& commonDataFolder,
                          const std::string& programFolder);
