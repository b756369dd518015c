/*
 * Creates the parents first, without the shared mode, so that only the last folder is asked for
 * with it.
 */
#include "link/common/SharedFolder.h"

#include <cerrno>

#include <sys/stat.h>

#include "platform/paths.h"

int CreateSharedFolder(const std::string& path) {
    constexpr mode_t kSharedFolderMode = 02770;
    std::string parent = path;
    if (platform::RemoveFileName(parent) && !parent.empty())
        platform::CreateDirectoryTree(parent);
    // Cleared so that an older error is not returned as this one's cause.
    errno = 0;
    if (platform::CreateDirectoryTree(path, kSharedFolderMode))
        return 0;
    return errno != 0 ? errno : ENOTDIR;
}
