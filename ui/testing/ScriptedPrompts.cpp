/*
 * Answers prompts from a queue and logs each one, failing the running test through GoogleTest when
 * prompt and script disagree. The test queues answers; each prompt then goes through Take, which
 * logs the call and removes the front answer if its kind fits. Queue and log share one mutex,
 * because the test may use them on another thread than the GUI thread that answers. The object is
 * the current service from construction to destruction.
 */
#include "ui/testing/ScriptedPrompts.h"

#include "ui/gui_thread.h"

#include <charconv>
#include <gtest/gtest.h>

namespace ui {

namespace {

std::string Describe(const MessageRequest& request) {
    char type[16];
    // to_chars writes no terminating NUL, so the text is built from the range up to end. Type 0x24
    // gives the digits "24".
    const auto end = std::to_chars(type, type + sizeof type, request.type, 16).ptr;
    return "message box id " + std::to_string(request.textId) + " \"" + request.text + "\" caption \"" +
           request.caption + "\" type 0x" + std::string(type, end);
}

std::string Describe(PromptKind kind, const FileRequest& request) {
    return std::string(PromptKindName(kind)) + " dialog filter \"" + request.filter + "\" name \"" + request.fileName +
           "\"";
}

} // namespace

const char* PromptKindName(PromptKind kind) {
    switch (kind) {
    case PromptKind::Message:
        return "message";
    case PromptKind::OpenFile:
        return "open-file";
    case PromptKind::SaveFile:
        return "save-file";
    case PromptKind::Folder:
        return "folder";
    }
    return "?";
}

ScriptedPrompts::ScriptedPrompts() : previous_(SetPromptService(this)) {}

ScriptedPrompts::~ScriptedPrompts() {
    // Scripts that overlap must be destroyed in reverse order of construction, since each one
    // reinstalls the service it found.
    SetPromptService(previous_);
    for (const Answer& answer : answers_)
        ADD_FAILURE() << "scripted " << PromptKindName(answer.kind) << " answer was never asked for";
}

// Returns the object so that answers can be chained in the order the prompts will come.
ScriptedPrompts& ScriptedPrompts::Queue(Answer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(answer));
    return *this;
}

ScriptedPrompts& ScriptedPrompts::AnswerMessage(int answer) {
    return Queue({PromptKind::Message, answer, std::nullopt});
}

// An empty optional scripts a cancelled dialog.
ScriptedPrompts& ScriptedPrompts::AnswerOpenFile(std::optional<std::string> path) {
    return Queue({PromptKind::OpenFile, 0, std::move(path)});
}

ScriptedPrompts& ScriptedPrompts::AnswerSaveFile(std::optional<std::string> path) {
    return Queue({PromptKind::SaveFile, 0, std::move(path)});
}

ScriptedPrompts& ScriptedPrompts::AnswerFolder(std::optional<std::string> path) {
    return Queue({PromptKind::Folder, 0, std::move(path)});
}

// Returns a copy, so the caller can go through it without the lock while more prompts arrive.
std::vector<PromptCall> ScriptedPrompts::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::size_t ScriptedPrompts::PendingAnswers() const {
    std::lock_guard lock(mutex_);
    return answers_.size();
}

std::optional<ScriptedPrompts::Answer> ScriptedPrompts::Take(PromptCall call, const std::string& description) {
    call.onGuiThread = IsGuiThread();
    // kind is kept because call is moved into the log before the comparison.
    const PromptKind kind = call.kind;
    std::lock_guard lock(mutex_);
    // Logged before the checks, so an unscripted prompt also shows up in Calls().
    calls_.push_back(std::move(call));
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted " << description;
        return std::nullopt;
    }
    // An answer of the wrong kind stays at the front. If a message comes while an open-file answer
    // is next, the message gets none, and that answer waits for an open-file prompt or is reported
    // by the destructor.
    if (answers_.front().kind != kind) {
        ADD_FAILURE() << "unscripted " << description << " (the script expects a "
                      << PromptKindName(answers_.front().kind) << " prompt next)";
        return std::nullopt;
    }
    Answer answer = std::move(answers_.front());
    answers_.pop_front();
    return answer;
}

int ScriptedPrompts::ShowMessage(const MessageRequest& request) {
    const std::string description = Describe(request);
    const auto answer = Take({.kind = PromptKind::Message, .message = request, .file = {}, .folder = {}}, description);
    if (!answer)
        return 0;
    // Scripting IDOK for an MB_YESNO box fails here. The answer has already left the queue, so the
    // destructor does not report it again.
    if (!IsAnswerOf(request.type, answer->message)) {
        ADD_FAILURE() << "scripted answer " << answer->message << " is not a button of the " << description;
        return 0;
    }
    return answer->message;
}

std::optional<std::string> ScriptedPrompts::TakePath(PromptCall call, const std::string& description) {
    const auto answer = Take(std::move(call), description);
    // An unscripted dialog and a scripted cancel both return nothing; only the first has failed
    // the test, inside Take.
    return answer ? answer->path : std::nullopt;
}

std::optional<std::string> ScriptedPrompts::ShowOpenFile(const FileRequest& request) {
    return TakePath({.kind = PromptKind::OpenFile, .message = {}, .file = request, .folder = {}},
                    Describe(PromptKind::OpenFile, request));
}

std::optional<std::string> ScriptedPrompts::ShowSaveFile(const FileRequest& request) {
    return TakePath({.kind = PromptKind::SaveFile, .message = {}, .file = request, .folder = {}},
                    Describe(PromptKind::SaveFile, request));
}

std::optional<std::string> ScriptedPrompts::ShowFolder(const FolderRequest& request) {
    return TakePath({.kind = PromptKind::Folder, .message = {}, .file = {}, .folder = request},
                    "folder dialog \"" + request.title + "\"");
}

} // namespace ui
