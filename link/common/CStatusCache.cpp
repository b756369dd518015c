/*
 * Writes keys to a section of an INI file in the temp folder, skipping a write when the file is
 * known to hold the value already. Remembered values count only while a descriptor kept open shows
 * the file unchanged since this object's last write.
 */
#include "link/common/CStatusCache.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "link/common/SharedFolder.h"
#include "platform/paths.h"
#include "platform/profile.h"

CStatusCache::CStatusCache(LinkKind kind) : CStatusCache(CacheSection(kind), platform::GetTempFolder()) {}

// The path is built from the member, because the parameter has been moved from.
CStatusCache::CStatusCache(std::string section, std::string tempFolder)
    : section_(std::move(section)), tempFolder_(std::move(tempFolder)),
      path_(platform::PathAppend(tempFolder_, "Caskeline.ini")) {}

std::string CStatusCache::Path() const {
    return path_;
}

CStatusCache::~CStatusCache() {
    ReleaseWrittenFile();
}

CStatusCache::Stamp CStatusCache::StampOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size),
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

bool CStatusCache::IsAsWritten() const {
    struct stat st {};
    // A file replaced or removed at the path has no link left; one changed in place has another stamp.
    return writtenFd_ >= 0 && ::fstat(writtenFd_, &st) == 0 && st.st_nlink > 0 && StampOf(st) == written_;
}

bool CStatusCache::HoldWrittenFile() {
    ReleaseWrittenFile();
    // The open descriptor keeps the inode in use, so a replacement file cannot get the same number
    // and pass for this one.
    writtenFd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (writtenFd_ < 0 || ::fstat(writtenFd_, &st) != 0) {
        ReleaseWrittenFile();
        return false;
    }
    written_ = StampOf(st);
    return true;
}

void CStatusCache::ReleaseWrittenFile() {
    if (writtenFd_ >= 0)
        ::close(writtenFd_);
    writtenFd_ = -1;
    written_ = Stamp{};
}

void CStatusCache::Write(std::string_view key, std::string_view value) {
    if (key.empty() || tempFolder_.empty())
        return;
    if (IsAsWritten()) {
        auto known = values_.find(key);
        if (known != values_.end() && known->second == value)
            return;
    } else {
        values_.clear(); // another writer changed the file: nothing is known of it
    }
    std::error_code error;
    // A failure to create the folder is not handled here; it shows when the write below fails.
    if (!std::filesystem::is_directory(tempFolder_, error))
        CreateSharedFolder(tempFolder_);
    if (!platform::WriteProfileStringInPlace(section_, key, value, path_) || !HoldWrittenFile()) {
        // What the file holds is now uncertain, so the next Write must go to the file.
        values_.clear();
        ReleaseWrittenFile();
        return;
    }
    // Recorded only once the write and the new stamp have both succeeded.
    values_[std::string(key)] = std::string(value);
}
