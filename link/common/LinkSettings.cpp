/*
 * Reads settings from the INI file afresh on each call and keeps nothing between calls. Each
 * reader starts from a struct that holds the built-in defaults and hands an integer field's
 * current value to the read as its default, so a missing key leaves that field unchanged. Keys
 * shared by both links go through two layers, and the result of the first read is the default of
 * the second.
 */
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

// As ReadOverridden, for a key whose value must be positive: 0 or less gives way to the value it overrides.
int ReadPositive(LinkKind kind, const char* key, int defaultValue, const std::string& iniPath,
                 std::vector<std::string>* rejected) {
    // The fallback is returned untested. It is positive all the same: the built-in defaults are 10
    // and 3, and the second call's fallback has already passed the first check.
    auto checked = [&](const char* section, int value, int fallback) {
        if (value > 0)
            return value;
        if (rejected != nullptr)
            rejected->push_back("[" + std::string(section) + "] " + key + "=" + std::to_string(value) +
                                " is not valid; " + std::to_string(fallback) + " is used.");
        return fallback;
    };
    // With Timeout=0 in [Common] and no key in [LAN], this check reports the 0 and gives 10; the
    // read below then gets 10 as its default, so the bad value is reported once, under its own
    // section.
    int common = checked("Common", platform::ReadProfileInt("Common", key, defaultValue, iniPath), defaultValue);
    const char* own = OverrideSection(kind);
    return checked(own, platform::ReadProfileInt(own, key, common, iniPath), common);
}

} // namespace

std::string LinkIniPath() {
    // Test seam: the full path of another settings file.
    if (const char* path = std::getenv("STELL_ZELVARIN_INI"); path != nullptr && *path != '\0')
        return path;
    return platform::PathAppend(platform::GetProgramFolder(), "Zelvarin.ini");
}

LinkSettings ReadLinkSettings(LinkKind kind, const std::string& iniPath, std::vector<std::string>* rejected) {
    LinkSettings s;
    s.timeout = ReadPositive(kind, "Timeout", s.timeout, iniPath, rejected);
    s.retry = ReadPositive(kind, "Retry", s.retry, iniPath, rejected);
    // Unlike Timeout and Retry, these two keep a value of 0 and add nothing to rejected.
    s.waitTimeout = ReadOverridden(kind, "WaitTimeout", s.waitTimeout, iniPath);
    s.openTimeout = ReadOverridden(kind, "OpenTimeout", s.openTimeout, iniPath);
    // These keys have no [Common] layer, and the fields of the other link kind keep their built-in
    // defaults.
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
