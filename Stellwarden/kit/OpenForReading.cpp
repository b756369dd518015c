/*
 * Turns the error a failed CCsvFile open leaves behind into the right message box, or into
 * silence. A picked file brings up a box on every failure, a data file only when it is there but
 * cannot be read.
 */
#include "Stellwarden/kit/OpenForReading.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <cerrno>
#include <utility>

namespace {

constexpr int kIdsCannotOpenFile = 199;   // "Cannot open file.\r\n%s"
constexpr int kIdsFileBroken = 200;       // "This file may be broken."
constexpr int kIdsCannotReadFile = 62500; // "Cannot read file.\r\n%s"

void ShowError(int textId, std::string text, QWidget* owner) {
    ui::Prompt({textId, std::move(text), {}, ui::MB_OK | ui::MB_ICONERROR, owner});
}

} // namespace

bool OpenPickedFile(CCsvFile* file, const std::string& path, QWidget* owner) {
    if (file->OpenPicked(path.c_str())) {
        return true;
    }
    if (file->Error() == EFBIG) {
        ShowError(kIdsFileBroken, ui::LoadResString(kIdsFileBroken), owner);
    } else {
        ShowError(kIdsCannotOpenFile, ui::FormatResString(kIdsCannotOpenFile, {path}), owner);
    }
    return false;
}

bool OpenDataFile(CCsvFile* file, const std::string& path, QWidget* owner) {
    if (file->Open(true, path.c_str())) {
        return true;
    }
    // ENOTDIR means that something along the path is not a folder, so the file cannot exist either
    // and counts as missing.
    if (file->Error() != ENOENT && file->Error() != ENOTDIR) {
        ShowError(kIdsCannotReadFile, ui::FormatResString(kIdsCannotReadFile, {path}), owner);
    }
    return false;
}
