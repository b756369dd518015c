#include "Stellwarden/app/PasswordFile.h"

#include "Stellwarden/kit/CStellwardenApp.h"
#include "TOLVEX/StoredText.h"
#include "platform/file_text.h"
#include "platform/paths.h"
#include "platform/shared_file.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>

std::string PasswordFilePath(CStellwardenApp& app) {
    return platform::PathAppend(app.GetDataFolder(), kPasswordFileName);
}

PasswordFileState ReadPasswordFile(const std::string& path, Passwords& passwords) {
    std::string content;
    int error = 0;
    // Opened like every file of the program: shared with nobody, waiting while another user holds it.
    if (!platform::ReadSharedFile(path, content, platform::FileShare::Exclusive, {}, &error))
        return error == ENOENT || error == ENOTDIR ? PasswordFileState::Missing : PasswordFileState::Unreadable;
    std::vector<std::string> lines;
    platform::ForEachTextLine(platform::SkipUtf8Bom(content),
                              [&lines](std::string_view line) { lines.emplace_back(line); });
    // A line that does not decode would open its level to anybody: the whole file counts as unreadable.
    Passwords read = passwords;
    for (std::size_t i = 0; i < read.size() && i < lines.size(); ++i) {
        if (!DecodeStoredText(lines[i].c_str(), &read[i]))
            return PasswordFileState::Unreadable;
    }
    passwords = read;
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
    // In the group-shared data folder the file is the group's (every operator logs on with it); elsewhere
    // a new file is its owner's only.
    if (!platform::WriteFileAtomic(path, content, {}, kStoredTextFileMode, &error)) {
        qWarning("Cannot write the password file %s: %s", path.c_str(), std::strerror(error));
        return false;
    }
    return true;
}
