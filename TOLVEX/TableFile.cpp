/*
 * Moves a table between its file and memory as one whole text, without looking at its fields.
 * Reading and writing both start with the same path check, then leave the file work to the
 * platform layer. An error number from that layer becomes a sentence in the application object's
 * last-error text, so callers get only a bool and fetch the reason there.
 */
#include "TOLVEX/TableFile.h"

#include <cerrno>
#include <system_error>

#include "TOLVEX/CTOLVEXApp.h"
#include "platform/shared_file.h"

namespace {

// The file-error text: names the file and the cause; "cannot open file - <path>" when there is no cause.
std::string FileErrorText(const std::string& path, int error) {
    if (error == 0) {
        return "cannot open file - " + path;
    }
    // Handled before the general case, because the system's own message for this number speaks of
    // a temporarily unavailable resource and not of another program.
    if (error == EWOULDBLOCK) {
        return "A sharing violation occurred while accessing " + path + ": it is in use by another program.";
    }
    return "Cannot access " + path + ": " + std::system_category().message(error) + ".";
}

// The path is stored before the file is touched, so it stays remembered even when the read or
// write then fails. An empty path leaves the earlier one in place.
bool RememberPath(const std::string& path, const char* unknownText, std::string* rememberedPath) {
    if (path.empty()) {
        GetTOLVEXApp().SetErrorText(unknownText);
        return false;
    }
    *rememberedPath = path;
    return true;
}

} // namespace

bool ReadTableText(const std::string& path, const char* unknownText, std::string* rememberedPath,
                   std::string* content) {
    if (!RememberPath(path, unknownText, rememberedPath)) {
        return false;
    }
    platform::SharedFile file;
    if (file.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting,
                  platform::FileShare::DenyWrite)) {
        if (file.ReadAll(*content)) {
            return true;
        }
    }
    // Reached when either the open or the read failed. For a missing file or folder the last-error
    // text keeps whatever it held before.
    const int error = file.Error();
    if (error != ENOENT && error != ENOTDIR) {
        GetTOLVEXApp().SetErrorText(FileErrorText(path, error));
    }
    return false;
}

bool WriteTableText(const std::string& path, const char* unknownText, std::string* rememberedPath,
                    std::string_view content) {
    if (!RememberPath(path, unknownText, rememberedPath)) {
        return false;
    }
    int error = 0;
    if (platform::WriteFileAtomic(path, content, {}, std::nullopt, &error)) {
        return true;
    }
    GetTOLVEXApp().SetErrorText(FileErrorText(path, error));
    return false;
}

// "a\r\nb" and "a\r\nb\r\n" both give 2.
size_t CountLines(std::string_view content) {
    size_t lines = 0;
    ForEachLine(content, [&lines](std::string_view) { ++lines; });
    return lines;
}
