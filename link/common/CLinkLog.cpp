#include "link/common/CLinkLog.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/common/SharedFolder.h"
#include "platform/paths.h"

namespace {

constexpr std::uint32_t kLogLockWaitMs = 10000;
constexpr mode_t kSharedFileMode = 0660;
constexpr std::int64_t kPathCheckPeriodMs = 1000;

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

// A monotonic time in milliseconds, from the clock of the last tick: a few milliseconds coarse, but read
// without asking the hardware, which matters once per batch of lines.
std::int64_t CoarseNowMs() {
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

struct FileState {
    std::int64_t size = 0;
    std::uint64_t links = 0;
};

// The size and link count of the open file, and nothing else: asking for the file's times would make the
// kernel give the next write a fine-grained time stamp, and so an inode update that costs more than the write.
bool ReadFileState(int fd, FileState& state) {
    struct statx st {};
    constexpr unsigned kWanted = STATX_SIZE | STATX_NLINK;
    if (::statx(fd, "", AT_EMPTY_PATH, kWanted, &st) == 0 && (st.stx_mask & kWanted) == kWanted) {
        state = {static_cast<std::int64_t>(st.stx_size), st.stx_nlink};
        return true;
    }
    struct stat fallback {};
    if (::fstat(fd, &fallback) != 0)
        return false;
    state = {static_cast<std::int64_t>(fallback.st_size), static_cast<std::uint64_t>(fallback.st_nlink)};
    return true;
}

void WriteFormatted(int level, const char* format, va_list args) {
    if (LinkLog().Path().empty())
        return;
    va_list copy;
    va_copy(copy, args);
    char small[512];
    int length = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (length < 0)
        return;
    if (static_cast<size_t>(length) < sizeof small) {
        WriteLinkLog(level, std::string_view(small, static_cast<size_t>(length)));
        return;
    }
    std::vector<char> large(static_cast<size_t>(length) + 1);
    std::vsnprintf(large.data(), large.size(), format, args);
    WriteLinkLog(level, std::string_view(large.data(), static_cast<size_t>(length)));
}

// Appends value as "%0*d" does with the width given, without the cost of a format.
void AppendDigits(std::string& out, int value, int width) {
    char text[16];
    int limit = 1;
    for (int i = 0; i < width; ++i)
        limit *= 10;
    if (value < 0 || value >= limit) {
        int length = std::snprintf(text, sizeof text, "%0*d", width, value);
        out.append(text, static_cast<size_t>(std::max(length, 0)));
        return;
    }
    for (int i = width - 1; i >= 0; --i) {
        text[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(text, static_cast<size_t>(width));
}

// Appends the text with every control character (below space, and DEL) written as "\xNN".
void AppendEscapedLogText(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789ABCDEF";
    size_t plain = 0; // start of the run of printable characters not yet appended
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != 0x7F)
            continue;
        out.append(text.substr(plain, i - plain));
        const char escaped[] = {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
        out.append(escaped, sizeof escaped);
        plain = i + 1;
    }
    out.append(text.substr(plain));
}

// Appends "yyyy/mm/dd hh:mm:ss" ("%04d/%02d/%02d %02d:%02d:%02d"), written digit by digit.
void AppendStamp(std::string& out, const platform::LocalTime& time) {
    AppendDigits(out, time.year, 4);
    out += '/';
    AppendDigits(out, time.month, 2);
    out += '/';
    AppendDigits(out, time.day, 2);
    out += ' ';
    AppendDigits(out, time.hour, 2);
    out += ':';
    AppendDigits(out, time.minute, 2);
    out += ':';
    AppendDigits(out, time.second, 2);
}

// Appends what follows the stamp: ": Trace: " or ": ERROR: ", the escaped prefix and text, CR LF.
void AppendLineBody(std::string& out, int level, std::string_view prefix, std::string_view text) {
    out += level == kLogTrace ? ": Trace: " : ": ERROR: ";
    AppendEscapedLogText(out, prefix);
    AppendEscapedLogText(out, text);
    out += "\r\n";
}

bool IsSameSecond(const platform::LocalTime& a, const platform::LocalTime& b) {
    return a.second == b.second && a.minute == b.minute && a.hour == b.hour && a.day == b.day &&
           a.month == b.month && a.year == b.year;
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
    // Not through a link at the log's name: in the group-shared log folder it could make every line go to any file
    // the operator may write.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kSharedFileMode);
    if (fd_ < 0)
        return false;
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0) {
        CloseFile();
        return false;
    }
    device_ = opened.st_dev;
    inode_ = opened.st_ino;
    checkedMs_ = CoarseNowMs();
    if (opened.st_size == 0)
        ::fchmod(fd_, kSharedFileMode); // a new file: writable by the group like its folder, whatever the umask
    return true;
}

bool CLinkLog::IsStillThePath() {
    struct stat named {};
    checkedMs_ = CoarseNowMs();
    return ::stat(path_.c_str(), &named) == 0 && named.st_dev == device_ && named.st_ino == inode_;
}

bool CLinkLog::OpenCurrentFile() {
    if (fd_ < 0)
        return OpenFile();
    // The path is looked up now and then only: a file that another writer rotated is found by its size
    // (WriteToFile), one that was removed by its link count.
    if (CoarseNowMs() - checkedMs_ >= kPathCheckPeriodMs && !IsStillThePath())
        return OpenFile();
    return true;
}

bool CLinkLog::RotateOrFollow() {
    // Under the log lock, so that of two writers that find the log full only one moves it: the other would
    // move the new log over the first one's ".old". A lock that does not come within 10 s is done without.
    bool locked = lock_.IsValid() && lock_.Acquire(kLogLockWaitMs) == platform::NamedLock::WaitResult::Acquired;
    FileState opened;
    if (ReadFileState(fd_, opened) && opened.links > 0 && opened.size > limit_ && IsStillThePath()) {
        CloseFile();
        std::string old = path_ + ".old";
        std::error_code ignored;
        std::filesystem::remove(old, ignored);
        std::filesystem::rename(path_, old, ignored);
    }
    // Rotated just now, or earlier by another writer, or removed: the file at the path is the log.
    bool open = OpenFile();
    if (locked)
        lock_.Release();
    return open;
}

bool CLinkLog::WriteToFile(std::string_view lines) {
    if (!OpenCurrentFile())
        return false;
    FileState opened;
    if (!ReadFileState(fd_, opened))
        return false;
    // A file past the limit is full, or was rotated by another writer (it is ".old" now); a removed one has
    // no links left.
    if ((opened.links == 0 || opened.size > limit_) && !RotateOrFollow())
        return false;
    // One append of whole lines: the kernel keeps appends to one file apart, so the lines of other writers
    // never land inside these.
    return WriteAll(fd_, lines);
}

void CLinkLog::Write(int level, std::string_view text) {
    Write(level, {}, text);
}

void CLinkLog::Write(int level, std::string_view prefix, std::string_view text) {
    if (path_.empty())
        return;
    platform::LocalTime now = platform::GetLocalTime();
    bool full = false;
    {
        std::lock_guard<std::mutex> guard(pendingMutex_);
        if (stamp_.empty() || !IsSameSecond(now, stampTime_)) {
            stamp_.clear();
            AppendStamp(stamp_, now);
            stampTime_ = now;
        }
        pending_ += stamp_;
        AppendLineBody(pending_, level, prefix, text);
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
    {
        // The two buffers trade places and keep their room, so that a call's lines cost no allocation.
        std::lock_guard<std::mutex> pendingGuard(pendingMutex_);
        writing_.swap(pending_);
        hasPending_ = false;
    }
    if (!writing_.empty() && !path_.empty())
        WriteToFile(writing_);
    writing_.clear();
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

CLinkLog& LinkLog() {
    static CLinkLog log;
    return log;
}

void WriteLinkLog(int level, std::string_view text) {
    LinkLog().Write(level, text);
}

void WriteLinkLog(int level, std::string_view prefix, std::string_view text) {
    LinkLog().Write(level, prefix, text);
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

void AppendLogLine(std::string& out, const platform::LocalTime& time, int level, std::string_view text) {
    AppendStamp(out, time);
    AppendLineBody(out, level, {}, text);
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
