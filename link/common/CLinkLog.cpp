#include "link/common/CLinkLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <sys/stat.h>

#include "link/common/SharedFolder.h"
#include "platform/paths.h"
#include "platform/shared_file.h"

namespace {

constexpr std::uint32_t kLogLockWaitMs = 10000;
constexpr mode_t kSharedFileMode = 0660;

// Opens the log for appending while keeping other writers out; false when another writer has it. size receives
// the file's size.
bool OpenLogFile(platform::SharedFile& file, const std::string& path, std::int64_t& size) {
    if (!file.Open(path, platform::FileAccess::ReadWrite, platform::FileCreation::OpenAlways,
                   platform::FileShare::DenyWrite, platform::kNoSharingRetry))
        return false;
    size = file.Size();
    if (size == 0)
        ::fchmod(file.Fd(), kSharedFileMode); // a new file: writable by the group like its folder
    return true;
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
    path_ = path;
    limit_ = limitBytes;
    lock_.Close();
    if (!path_.empty())
        lock_.Open(lockName);
}

void CLinkLog::Close() {
    path_.clear();
    lock_.Close();
}

void CLinkLog::Write(int level, std::string_view text) {
    if (path_.empty())
        return;
    bool locked = lock_.IsValid() && lock_.Acquire(kLogLockWaitMs) == platform::NamedLock::WaitResult::Acquired;
    platform::SharedFile file;
    std::int64_t size = 0;
    if (OpenLogFile(file, path_, size)) {
        if (size > limit_) {
            file.Close();
            std::string old = path_ + ".old";
            std::error_code ignored;
            std::filesystem::remove(old, ignored);
            std::filesystem::rename(path_, old, ignored);
            OpenLogFile(file, path_, size);
        }
        if (file.IsOpen() && file.SeekToEnd())
            file.Write(FormatLogLine(platform::GetLocalTime(), level, text));
    }
    if (locked)
        lock_.Release();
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
