#include "link/common/LinkSettings.h"

#include <cstdlib>

#include "platform/paths.h"
#include "platform/profile.h"

namespace {

// [Common] key, then the library's own section with the [Common] value as its default.
int ReadOverridden(LinkKind kind, const char* key, int defaultValue, const std::string& iniPath) {
    int common = platform::ReadProfileInt("Common", key, defaultValue, iniPath);
    return platform::ReadProfileInt(OverrideSection(kind), key, common, iniPath);
}

} // namespace

std::string LinkIniPath() {
    // Test seam: the full path of another settings file.
    if (const char* path = std::getenv("STELL_ZELVARIN_INI"); path != nullptr && *path != '\0')
        return path;
    return platform::PathAppend(platform::GetProgramFolder(), "Zelvarin.ini");
}

LinkSettings ReadLinkSettings(LinkKind kind, const std::string& iniPath) {
    LinkSettings s;
    s.timeout = ReadOverridden(kind, "Timeout", s.timeout, iniPath);
    s.retry = ReadOverridden(kind, "Retry", s.retry, iniPath);
    s.waitTimeout = ReadOverridden(kind, "WaitTimeout", s.waitTimeout, iniPath);
    s.openTimeout = ReadOverridden(kind, "OpenTimeout", s.openTimeout, iniPath);
    if (kind == LinkKind::Lan) {
        s.loginTimeout = platform::ReadProfileInt("LAN", "LoginTimeout", s.loginTimeout, iniPath);
        s.logoutTimeout = platform::ReadProfileInt("LAN", "LogoutTimeout", s.logoutTimeout, iniPath);
        s.tlMode = platform::ReadProfileInt("LAN", "TLMode", s.tlMode, iniPath);
    } else {
        s.baudRate = platform::ReadProfileInt("COM", "BaudRate", s.baudRate, iniPath);
    }
    return s;
}

DiscoverySettings ReadDiscoverySettings(const std::string& iniPath) {
    DiscoverySettings s;
    s.broadcast = platform::ReadProfileString("LAN", "Broadcast", s.broadcast, iniPath, 260);
    s.findTimeout = platform::ReadProfileInt("LAN", "FindTimeout", s.findTimeout, iniPath);
    s.findRetry = platform::ReadProfileInt("LAN", "FindRetry", s.findRetry, iniPath);
    return s;
}

LogSettings ReadLogSettings(const std::string& iniPath) {
    LogSettings s;
    s.folder = platform::ReadProfileString("Log", "Folder", "", iniPath);
    s.folderRelative = platform::ReadProfileInt("Log", "FolderRelative", s.folderRelative, iniPath);
    s.maxSize = platform::ReadProfileInt("Log", "MaxSize", s.maxSize, iniPath);
    return s;
}
