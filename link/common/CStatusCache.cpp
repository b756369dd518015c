#include "link/common/CStatusCache.h"

#include <filesystem>

#include <sys/stat.h>

#include "link/common/SharedFolder.h"
#include "platform/paths.h"
#include "platform/profile.h"

CStatusCache::CStatusCache(LinkKind kind) : CStatusCache(CacheSection(kind), platform::GetTempFolder()) {}

CStatusCache::CStatusCache(std::string section, std::string tempFolder)
    : section_(std::move(section)), tempFolder_(std::move(tempFolder)),
      path_(platform::PathAppend(tempFolder_, "Caskeline.ini")) {}

std::string CStatusCache::Path() const {
    return path_;
}

bool CStatusCache::ReadStamp(Stamp& stamp) const {
    struct stat st {};
    if (::stat(path_.c_str(), &st) != 0)
        return false;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

void CStatusCache::Write(std::string_view key, std::string_view value) {
    if (key.empty() || tempFolder_.empty())
        return;
    Stamp now;
    bool exists = ReadStamp(now);
    if (exists && now == written_) {
        auto known = values_.find(key);
        if (known != values_.end() && known->second == value)
            return;
    } else {
        values_.clear(); // another writer changed the file: nothing is known of it
    }
    std::error_code error;
    if (!exists && !std::filesystem::is_directory(tempFolder_, error))
        CreateSharedFolder(tempFolder_);
    if (!platform::WriteProfileStringInPlace(section_, key, value, path_) || !ReadStamp(written_)) {
        values_.clear();
        written_ = Stamp{};
        return;
    }
    values_[std::string(key)] = std::string(value);
}
