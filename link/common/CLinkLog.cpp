#include "link/common/CLinkLog.h"

#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/common/SharedFolder.h"
#include "platform/paths.h"

namespace {

constexpr std::uint32_t kLogLockWaitMs = 10000;
constexpr mode_t kSharedFileMode = 0660;
constexpr std::chrono::seconds kPathCheckPeriod{1};

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Holds the open log file against other writers for one line (the sharing mode that lets others read but
// not write); false when another writer has it.
bool HoldFile(int fd) {
    return fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

std::string FormatV(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return {};
    if (static_cast<size_t>(length) < sizeof small)
        return std::string(small, static_cast<size_t>(length));
    std::vector<char> large(static_cast<size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, args);
    return std::string(large.data(), static_cast<size_t>(length));
}

void WriteFormatted(int level, const char* format, va_list args) {
    if (!LinkLog().Path().empty())
        WriteLinkLog(level, FormatV(format, args));
}

} // namespace

void CLinkLog::Load(LinkKind kind, const LogSettings& settings) {
    bool needsCommon = settings.folder.empty() || settings.folderRelative == 1;
    std::string common = needsCommon ? platform::GetCommonAppDataFolder(true) : std::string();
    std::string path = ChooseLogPath(settings, LogFileName(kind), common, platform::GetProgramFolder());
    Open(path, static_cast<std::int64_t>(settings.maxSize) * kMegabyte, LogLockName(kind));
}

void CLinkLog::Open(const std::string& path, std::int64_t limitBytes, std::string_view lockName) {
    Flush();
    {
        std::lock_guard<std::mutex> guard(fileMutex_);
        CloseFile();
        path_ = path;
        limit_ = limitBytes;
    }
    lock_.Close();
    if (!path_.empty())
        lock_.Open(lockName);
}

void CLinkLog::Close() {
    Flush();
    {
        std::lock_guard<std::mutex> guard(fileMutex_);
        CloseFile();
        path_.clear();
    }
    lock_.Close();
}

void CLinkLog::CloseFile() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool CLinkLog::OpenFile() {
    CloseFile();
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, kSharedFileMode);
    if (fd_ < 0)
        return false;
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) {
        CloseFile();
        return false;
    }
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    checked_ = std::chrono::steady_clock::now();
    if (opened.st_size == 0)
        ::fchmod(fd_, kSharedFileMode); // a new file: writable by the group like its folder, whatever the umask
    return true;
}

bool CLinkLog::IsStillThePath() {
    struct stat named {};
    checked_ = std::chrono::steady_clock::now();
    return ::stat(path_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
}

bool CLinkLog::OpenCurrentFile() {
    if (fd_ < 0)
        return OpenFile();
    // The path is looked up now and then only: a file that another writer rotated is found by its size
    // (PrepareHeldFile), one that was removed by its link count.
    if (std::chrono::steady_clock::now() - checked_ >= kPathCheckPeriod && !IsStillThePath())
        return OpenFile();
    return true;
}

bool CLinkLog::PrepareHeldFile() {
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0)
        return false;
    if (opened.st_nlink > 0 && opened.st_size <= limit_)
        return true;
    if (opened.st_nlink > 0 && IsStillThePath()) {
        // Past the limit: this writer rotates.
        CloseFile(); // lets the file go, with the hold on it
        std::string old = path_ + ".old";
        std::error_code ignored;
        std::filesystem::remove(old, ignored);
        std::filesystem::rename(path_, old, ignored);
    }
    // Rotated or removed by another writer, or rotated just now: the file at the path is the log.
    return OpenFile() && HoldFile(fd_);
}

void CLinkLog::Write(int level, std::string_view text) {
    if (path_.empty())
        return;
    std::string line = FormatLogLine(platform::GetLocalTime(), level, EscapeLogText(text));
    bool full = false;
    {
        std::lock_guard<std::mutex> guard(pendingMutex_);
        pending_ += line;
        hasPending_ = true;
        full = pending_.size() >= kMaxPending;
    }
    if (full || batches_.load() == 0)
        Flush();
}

void CLinkLog::Flush() {
    if (!HasPending())
        return;
    // One writer at a time, so that the lines of this process reach the file in the order they were made.
    std::lock_guard<std::mutex> guard(fileMutex_);
    std::string lines;
    {
        std::lock_guard<std::mutex> pendingGuard(pendingMutex_);
        lines.swap(pending_);
        hasPending_ = false;
    }
    if (lines.empty() || path_.empty())
        return;
    bool locked = lock_.IsValid() && lock_.Acquire(kLogLockWaitMs) == platform::NamedLock::WaitResult::Acquired;
    if (OpenCurrentFile() && HoldFile(fd_)) {
        if (PrepareHeldFile())
            WriteAll(fd_, lines);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_UN);
    }
    if (locked)
        lock_.Release();
}

CLinkLog::Batch::Batch() {
    ++LinkLog().batches_;
}

CLinkLog::Batch::~Batch() {
    if (--LinkLog().batches_ == 0) {
        try {
            LinkLog().Flush();
        } catch (...) {
            // the lines are lost, as a line that cannot be written is
        }
    }
}

void FlushLinkLog() {
    LinkLog().Flush();
}

std::string EscapeLogText(std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
            continue;
        }
        escaped += "\\x";
        escaped += kHex[byte >> 4];
        escaped += kHex[byte & 15];
    }
    return escaped;
}

CLinkLog& LinkLog() {
    static CLinkLog log;
    return log;
}

void WriteLinkLog(int level, std::string_view text) {
    LinkLog().Write(level, text);
}

void LinkTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(kLogTrace, format, args);
    va_end(args);
}

void LinkError(const char* format, ...) {
    va_list args;
    va_start(args, format);
    WriteFormatted(kLogError, format, args);
    va_end(args);
}

std::string FormatLogLine(const platform::LocalTime& time, int level, std::string_view text) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d: %s: ", time.year, time.month, time.day,
                  time.hour, time.minute, time.second, level == kLogTrace ? "Trace" : "ERROR");
    std::string line = stamp;
    line.append(text);
    line.append("\r\n");
    return line;
}

std::string ChooseLogPath(const LogSettings& settings, std::string_view fileName, const std::string& commonDataFolder,
                          const std::string& programFolder) {
    std::string folder;
    if (settings.folder.empty()) {
        if (commonDataFolder.empty())
            return {};
        folder = platform::PathAppend(commonDataFolder, platform::NativeSeparators("Vantrel\\Zelvarin\\Log"));
    } else if (settings.folderRelative == 1) {
        if (commonDataFolder.empty())
            return {};
        folder = platform::PathAppend(commonDataFolder, settings.folder);
    } else if (settings.folderRelative == 2) {
        folder = platform::PathAppend(programFolder, settings.folder);
    } else {
        folder = settings.folder;
    }
    CreateSharedFolder(folder);
    return platform::PathAppend(folder, fileName);
}
