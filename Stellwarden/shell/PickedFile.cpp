/*
 * Opens the picked file through CCsvFile::OpenPicked and, only when that fails, turns the file's
 * error code into one error box.
 */
#include "Stellwarden/shell/PickedFile.h"

#include "Stellwarden/shell/CCsvFile.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <cerrno>

namespace {

constexpr int kIdsCannotOpenFile = 199; // "Cannot open file.\r\n%s"
constexpr int kIdsFileBroken = 200;     // "This file may be broken."

} // namespace

bool OpenPickedFile(CCsvFile* file, const std::string& path, QWidget* owner) {
    if (file->OpenPicked(path.c_str())) {
        return true;
    }
    ui::MessageRequest request;
    request.type = ui::MB_OK | ui::MB_ICONERROR;
    request.owner = owner;
    // EFBIG alone is told apart; a missing file or a denied access gets the text with the path,
    // which the operator can check.
    if (file->Error() == EFBIG) {
        request.textId = kIdsFileBroken;
        request.text = ui::LoadResString(kIdsFileBroken);
    } else {
        request.textId = kIdsCannotOpenFile;
        request.text = ui::FormatResString(kIdsCannotOpenFile, {path});
    }
    ui::Prompt(request);
    return false;
}
