/*
 * Fills in the missing texts of a request on the calling thread, then runs the current service on
 * the GUI thread and returns its answer. The installed service is an atomic pointer and the
 * default caption sits behind a mutex, because callers may be on different threads. While no
 * service is installed, a Qt service created on first use answers.
 */
#include "ui/prompt.h"

#include "ui/QtPromptService.h"
#include "ui/gui_thread.h"
#include "ui/strings.h"
#include "ui/text.h"

#include <QCoreApplication>
#include <atomic>
#include <mutex>

namespace ui {

namespace {

std::atomic<PromptService*> installedService{nullptr};

std::mutex captionMutex;
std::string defaultCaption;

QtPromptService& QtService() {
    static QtPromptService service;
    return service;
}

} // namespace

PromptService* SetPromptService(PromptService* service) {
    // The swap is one atomic step, so the returned pointer is exactly the service that was
    // replaced.
    return installedService.exchange(service);
}

PromptService& CurrentPromptService() {
    PromptService* service = installedService.load();
    return service ? *service : QtService();
}

void SetDefaultCaption(std::string caption) {
    std::lock_guard lock(captionMutex);
    defaultCaption = std::move(caption);
}

std::string DefaultCaption() {
    {
        // The caption is copied under the lock, which is released before Qt is asked for the
        // application name.
        std::lock_guard lock(captionMutex);
        if (!defaultCaption.empty())
            return defaultCaption;
    }
    return QCoreApplication::instance() ? ToStdString(QCoreApplication::applicationName()) : std::string();
}

int Prompt(MessageRequest request) {
    // A given text wins over the id; the string table is read only for an empty text with a
    // nonzero id.
    if (request.text.empty() && request.textId != 0)
        request.text = LoadResString(request.textId);
    if (request.caption.empty())
        request.caption = DefaultCaption();
    // The service is fetched inside the lambda, so the one installed when the GUI thread reaches
    // the request answers it. Capturing request by reference works because the caller waits.
    return CallOnGuiThread([&] { return CurrentPromptService().ShowMessage(request); });
}

namespace {

void Resolve(FileRequest& request) {
    if (request.filter.empty() && request.filterId != 0)
        request.filter = LoadResString(request.filterId);
}

} // namespace

std::optional<std::string> PromptOpenFile(FileRequest request) {
    Resolve(request);
    return CallOnGuiThread([&] { return CurrentPromptService().ShowOpenFile(request); });
}

std::optional<std::string> PromptSaveFile(FileRequest request) {
    Resolve(request);
    return CallOnGuiThread([&] { return CurrentPromptService().ShowSaveFile(request); });
}

std::optional<std::string> PromptFolder(FolderRequest request) {
    if (request.title.empty() && request.titleId != 0)
        request.title = LoadResString(request.titleId);
    return CallOnGuiThread([&] { return CurrentPromptService().ShowFolder(request); });
}

int MessageBox(int textId, unsigned type, QWidget* owner) {
    return Prompt({.textId = textId, .text = {}, .caption = {}, .type = type, .owner = owner});
}

int MessageBox(const std::string& text, unsigned type, QWidget* owner) {
    return Prompt({.textId = 0, .text = text, .caption = {}, .type = type, .owner = owner});
}

int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, unsigned type) {
    return Prompt({.textId = 0, .text = text, .caption = caption, .type = type, .owner = owner});
}

} // namespace ui
