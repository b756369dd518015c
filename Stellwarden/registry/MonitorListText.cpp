/*
 * Fills the placeholders of message strings and shows the result in an error box; the cannot-open
 * message goes through both steps.
 */
#include "Stellwarden/registry/MonitorListText.h"

#include "Stellwarden/registry/MonitorListFile.h"

#include "ui/prompt.h"
#include "ui/strings.h"

std::string FillTextPlaceholders(std::string text, std::initializer_list<std::string_view> values) {
    size_t from = 0;
    for (const std::string_view value : values) {
        size_t at = from;
        // Passes over a "%" that starts no placeholder, as in "50% of"; one that ends the text
        // stops the filling.
        while ((at = text.find('%', at)) != std::string::npos && at + 1 < text.size() && text[at + 1] != 's' &&
               text[at + 1] != 'd') {
            ++at;
        }
        if (at == std::string::npos || at + 1 >= text.size()) {
            break;
        }
        text.replace(at, 2, value);
        // The search resumes behind the inserted value, so a path holding "%s" is not filled by
        // the next value.
        from = at + value.size();
    }
    return text;
}

void ShowMonitorListError(QWidget* owner, int textId, const std::string& text) {
    ui::MessageRequest request;
    request.textId = textId;
    request.text = text;
    request.type = ui::MB_OK | ui::MB_ICONERROR;
    request.owner = owner;
    ui::Prompt(request);
}

void ShowCannotOpenFile(QWidget* owner, const std::string& path) {
    ShowMonitorListError(owner, kIdsCannotOpenFile,
                         FillTextPlaceholders(ui::LoadResString(kIdsCannotOpenFile), {path}));
}

std::string FileNameOf(const std::string& path) {
    // A path ending in "/" gives an empty name.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
