// The prompt service of the running program: QMessageBox and QFileDialog, modal to the owner window.
#pragma once

#include "ui/prompt.h"

#include <QStringList>
#include <string_view>

namespace ui {

class QtPromptService : public PromptService {
public:
    int ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> ShowOpenFile(const FileRequest& request) override;
    std::optional<std::string> ShowSaveFile(const FileRequest& request) override;
    std::optional<std::string> ShowFolder(const FolderRequest& request) override;
};

// Qt name filters from a filter of the form "Description|pattern;pattern|...||": one filter per pair,
// "Description (pattern pattern)" unless the description already ends with its patterns in brackets;
// "*.*" becomes "*" (every file, with or without a dot).
QStringList ToQtNameFilters(std::string_view filter);

} // namespace ui
