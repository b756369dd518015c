#pragma once
// The library's log file, Brevmoor.log or Caskeline.log: one line per step or failure, each written
// under a lock shared by every process, the file moved to "<name>.old" once it passes its size limit.

#include <cstdint>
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

    // Appends one line. Never fails loudly: a lock that does not come within 10 s is done without, a
    // file held by another writer loses the line.
    void Write(int level, std::string_view text);

private:
    std::string path_;
    std::int64_t limit_ = 5 * kMegabyte;
    platform::NamedLock lock_;
};

// The log of this library.
CLinkLog& LinkLog();

// Appends one line to the library's log; level 0 "Trace", 1 "ERROR".
void WriteLinkLog(int level, std::string_view text);
// printf-style shorthands of WriteLinkLog.
void LinkTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LinkError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// "yyyy/mm/dd hh:mm:ss: Trace: text" and CR LF.
std::string FormatLogLine(const platform::LocalTime& time, int level, std::string_view text);

// The log file chosen by the [Log] settings, its folder created: the default folder below the common
// application-data folder, Folder below that folder (FolderRelative 1) or below the program's folder
// (2), or Folder itself. Empty (no logging) when the common application-data folder is needed but
// unknown (empty).
std::string ChooseLogPath(const LogSettings& settings, std::string_view fileName, const std::string& commonDataFolder,
                          const std::string& programFolder);
