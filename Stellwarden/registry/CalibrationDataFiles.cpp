#include "Stellwarden/registry/CalibrationDataFiles.h"

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "platform/paths.h"

#include <QtGlobal>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view kExtension = ".ini";

bool EndsWithIni(std::string_view name) {
    return name.size() >= kExtension.size() &&
           ::strncasecmp(name.data() + name.size() - kExtension.size(), kExtension.data(), kExtension.size()) == 0;
}

// Clears the read-only state of a regular file before it is deleted. It works on a descriptor opened without
// following links: a link (or a second name of another file) left under a calibration name in the shared folder
// must never make the file behind it writable.
void MakeWritable(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return; // deleting needs no right to the file itself
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 1) {
        ::fchmod(fd, (info.st_mode & 07777) | S_IWUSR);
    }
    ::close(fd);
}

// Deletes one name of the folder: a file, or a link itself (never what it points to); a folder stays.
void DeleteFileNamed(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        return;
    }
    if (S_ISREG(info.st_mode)) {
        MakeWritable(path);
    }
    if (::unlink(path.c_str()) != 0) {
        qWarning("Cannot delete the calibration data file %s", path.c_str());
    }
}

} // namespace

void DeleteCalibrationFiles(const std::string& folder, const PANEL_DATA* monitor) {
    std::vector<std::string> names;
    if (monitor != nullptr) {
        names = CalibrationDataFileNames(monitor->modelName.Str(), monitor->serialNo.Str());
    } else {
        // The names first, so that deleting does not disturb the folder listing.
        const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), ::closedir);
        if (!dir) {
            return;
        }
        while (const dirent* entry = ::readdir(dir.get())) {
            const std::string_view name = entry->d_name;
            if (EndsWithIni(name) && !IsMonitorStateFileName(name)) {
                names.emplace_back(name);
            }
        }
    }
    for (const std::string& name : names) {
        DeleteFileNamed(platform::PathAppend(folder, name));
    }
}
