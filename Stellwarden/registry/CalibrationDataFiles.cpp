#include "Stellwarden/registry/CalibrationDataFiles.h"

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "platform/own_folder.h"

#include <QtGlobal>
#include <fcntl.h>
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
void MakeWritable(int folder, const std::string& name) {
    const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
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
void DeleteFileNamed(const platform::OwnFolder& folder, const std::string& name) {
    struct stat info {};
    if (::fstatat(folder.Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || S_ISDIR(info.st_mode)) {
        return;
    }
    if (S_ISREG(info.st_mode)) {
        MakeWritable(folder.Fd(), name);
    }
    if (::unlinkat(folder.Fd(), name.c_str(), 0) != 0) {
        qWarning("Cannot delete the calibration data file %s", name.c_str());
    }
}

} // namespace

void DeleteCalibrationFiles(const std::string& folderPath, const PANEL_DATA* monitor) {
    // The folder itself is reached by the rule of the program's own folders: a link planted in its place must
    // not make this delete files of another folder.
    platform::OwnFolder folder;
    if (!folder.Open(folderPath)) {
        return;
    }
    std::vector<std::string> names;
    if (monitor != nullptr) {
        names = CalibrationDataFileNames(monitor->modelName.Str(), monitor->serialNo.Str());
    } else {
        // The names first, so that deleting does not disturb the folder listing.
        for (std::string& name : folder.Names()) {
            if (EndsWithIni(name) && !IsMonitorStateFileName(name)) {
                names.push_back(std::move(name));
            }
        }
    }
    for (const std::string& name : names) {
        DeleteFileNamed(folder, name);
    }
}
