// The prompt service: the one way the program shows message boxes, questions and file and folder dialogs.
// Callers use the functions below from any thread; they resolve string ids, then run the current service on
// the GUI thread and wait for the answer. Tests install a scripted service instead of the Qt one.
#pragma once

#include "ui/prompt_flags.h"

#include <optional>
#include <string>

class QWidget;

namespace ui {

// A message box or question.
struct MessageRequest {
    int textId = 0;        // the string the text comes from; 0 for none
    std::string text;      // the text shown; when empty, LoadResString(textId)
    std::string caption;   // when empty, DefaultCaption()
    unsigned type = MB_OK; // buttons | icon | default button
    QWidget* owner = nullptr;
};

// An open-file or save-file dialog.
struct FileRequest {
    int filterId = 0;             // the string the filter comes from; 0 for none
    std::string filter;           // "Description|pattern;pattern|...||"; when empty, LoadResString(filterId)
    std::string defaultExtension; // appended (after a dot) to a name typed without one, e.g. "msf"
    std::string fileName;         // the name or path offered first
    std::string caption;          // when empty, the dialog's own title
    bool overwritePrompt = true;  // save dialog: ask before an existing file is chosen
    QWidget* owner = nullptr;
};

// A folder dialog.
struct FolderRequest {
    int titleId = 0;    // the string the title comes from; 0 for none
    std::string title;  // when empty, LoadResString(titleId)
    std::string folder; // the folder offered first
    QWidget* owner = nullptr;
};

// What shows the prompts. Its functions run on the GUI thread only.
class PromptService {
public:
    virtual ~PromptService() = default;
    // The answer (IDOK ... IDNO), 0 when no box could be shown.
    virtual int ShowMessage(const MessageRequest& request) = 0;
    // The chosen path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> ShowOpenFile(const FileRequest& request) = 0;
    virtual std::optional<std::string> ShowSaveFile(const FileRequest& request) = 0;
    virtual std::optional<std::string> ShowFolder(const FolderRequest& request) = 0;
};

// Installs service (nullptr: the Qt service) and returns the one installed before. The service must outlive
// its installation.
PromptService* SetPromptService(PromptService* service);
PromptService& CurrentPromptService();

// Installs a service for the lifetime of the object and puts the previous one back.
class ScopedPromptService {
public:
    explicit ScopedPromptService(PromptService* service) : previous_(SetPromptService(service)) {}
    ~ScopedPromptService() { SetPromptService(previous_); }
    ScopedPromptService(const ScopedPromptService&) = delete;
    ScopedPromptService& operator=(const ScopedPromptService&) = delete;

private:
    PromptService* previous_;
};

// Caption of boxes that name none: the program's title once set, else the application name.
void SetDefaultCaption(std::string caption);
std::string DefaultCaption();

// Show a prompt through the current service, from any thread (a worker waits for the GUI thread's answer).
int Prompt(MessageRequest request);
std::optional<std::string> PromptOpenFile(FileRequest request);
std::optional<std::string> PromptSaveFile(FileRequest request);
std::optional<std::string> PromptFolder(FolderRequest request);

// Short forms: a box with string id or a text, and the default caption.
int MessageBox(int textId, unsigned type = MB_OK, QWidget* owner = nullptr);
int MessageBox(const std::string& text, unsigned type = MB_OK, QWidget* owner = nullptr);
// A box with its own caption.
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type = MB_OK);

} // namespace ui
