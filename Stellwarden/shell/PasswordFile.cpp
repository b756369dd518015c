/*
 * Keeps the program's passwords in one file of the data folder, one encoded line for each entry of
 * Passwords, in that order. Reading tells a missing file from one that cannot be read. Writing
 * replaces the file as a whole and then checks its permissions.
 */
#include "Stellwarden/shell/PasswordFile.h"

#include "Stellwarden/shell/CStellwardenApp.h"
#include "Stellwarden/shell/StoredText.h"
#include "platform/paths.h"
#include "platform/shared_file.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr mode_t kPasswordFileMode = 0600;

} // namespace

std::string PasswordFilePath(CStellwardenApp& app) {
    return platform::PathAppend(app.GetDataFolder(), kPasswordFileName);
}

PasswordFileState ReadPasswordFile(const std::string& path, Passwords& passwords) {
    std::string content;
    int error = 0;
    // Opened like every file of the program: shared with nobody, waiting while another user holds it.
    if (!platform::ReadSharedFile(path, content, platform::FileShare::Exclusive, {}, &error))
        return error == ENOENT || error == ENOTDIR ? PasswordFileState::Missing : PasswordFileState::Unreadable;
    std::size_t start = 0;
    for (std::string& password : passwords) {
        // A file with fewer lines than there are passwords leaves the remaining entries as the
        // caller passed them in.
        if (start >= content.size())
            break;
        std::size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line that cannot be decoded empties its own password only; the lines after it keep
        // their places.
        if (!DecodeStoredText(line.c_str(), &password))
            password.clear();
        start = end + 1;
    }
    return PasswordFileState::Read;
}

bool WritePasswordFile(const std::string& path, const Passwords& passwords) {
    std::string content;
    for (const std::string& password : passwords) {
        std::string stored;
        EncodeStoredText(password.c_str(), &stored);
        content += stored;
        content += "\r\n";
    }
    int error = 0;
    if (!platform::WriteFileAtomic(path, content, {}, kPasswordFileMode, &error)) {
        qWarning("Cannot write the password file %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    // A file that an older program left readable by others becomes owner-only too.
    struct stat written {};
    // The mask also covers the set-id and sticky bits: a mode of 0644 differs from 0600 and is
    // changed. A failure here is only logged, because the passwords themselves are already
    // written.
    if (::stat(path.c_str(), &written) == 0 && (written.st_mode & 07777) != kPasswordFileMode &&
        ::chmod(path.c_str(), kPasswordFileMode) != 0)
        qWarning("Cannot make the password file %s owner-only: %s", path.c_str(), std::strerror(errno));
    return true;
}
