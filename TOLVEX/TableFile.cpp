#include "TOLVEX/TableFile.h"

#include <cerrno>
#include <system_error>

#include "platform/shared_file.h"

namespace {

// The file-error text: names the file and the cause; "cannot open file - <path>" when there is no cause.
std::string FileErrorText(const std::string& path, int error) {
    if (error == 0) {
        return "cannot open file - " + path;
    }
    if (error == EWOULDBLOCK) {
        return "A sharing violation occurred while accessing " + path + ": it is in use by another program.";
    }
    return "Cannot access " + path + ": " + std::system_category().message(error) + ".";
}

} // namespace

bool ReadTableFile(const std::string& path, std::string* content, std::string* error) {
    error->clear();
    int code = 0;
    if (platform::ReadSharedFile(path, *content, platform::FileShare::DenyWrite, {}, &code)) {
        return true;
    }
    if (code != ENOENT && code != ENOTDIR) {
        *error = FileErrorText(path, code);
    }
    return false;
}

bool WriteTableFile(const std::string& path, std::string_view content, std::string* error) {
    error->clear();
    int code = 0;
    if (platform::WriteFileAtomic(path, content, {}, std::nullopt, &code)) {
        return true;
    }
    *error = FileErrorText(path, code);
    return false;
}

std::vector<std::string_view> SplitLines(std::string_view content) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        const size_t next = end == std::string_view::npos ? content.size() : end + 1;
        if (end == std::string_view::npos) {
            end = content.size();
        }
        std::string_view line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        start = next;
    }
    return lines;
}
