/*
 * Reads and writes integers in one section of the ini file, building the file's path from the
 * app's data folder on each call instead of keeping it.
 */
#include "Stellwarden/kit/AuthoritySettings.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "platform/paths.h"
#include "platform/profile.h"

#include <QtGlobal>

std::string ConfigIniPath(CStellwardenApp& app) {
    return platform::PathAppend(app.GetDataFolder(), kConfigIniName);
}

int ReadConfigInt(CStellwardenApp& app, const char* key, int defaultValue) {
    return platform::ReadProfileInt(kConfigSection, key, defaultValue, ConfigIniPath(app));
}

bool WriteConfigInt(CStellwardenApp& app, const char* key, int value) {
    // Kept in a variable so that the log names the very path that was tried.
    const std::string path = ConfigIniPath(app);
    if (platform::WriteProfileString(kConfigSection, key, std::to_string(value), path))
        return true;
    qWarning("Cannot write [%s] %s to %s", kConfigSection, key, path.c_str());
    return false;
}
