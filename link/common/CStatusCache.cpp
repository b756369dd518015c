#include "link/common/CStatusCache.h"

#include <filesystem>

#include "link/common/SharedFolder.h"
#include "platform/paths.h"
#include "platform/profile.h"

CStatusCache::CStatusCache(LinkKind kind) : CStatusCache(CacheSection(kind), platform::GetTempFolder()) {}

CStatusCache::CStatusCache(std::string section, std::string tempFolder)
    : section_(std::move(section)), tempFolder_(std::move(tempFolder)) {}

std::string CStatusCache::Path() const {
    return platform::PathAppend(tempFolder_, "Caskeline.ini");
}

void CStatusCache::Write(std::string_view key, std::string_view value) const {
    if (key.empty() || tempFolder_.empty())
        return;
    std::error_code error;
    if (!std::filesystem::is_directory(tempFolder_, error))
        CreateSharedFolder(tempFolder_);
    platform::WriteProfileString(section_, key, value, Path());
}
