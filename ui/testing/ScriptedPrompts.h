// Test double of the prompt service: answers each prompt from a script and records every call. A prompt that
// was not scripted, an answer the box cannot give and answers left unused at the end fail the running test.
#pragma once

#include "ui/prompt.h"

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ui {

enum class PromptKind { Message, OpenFile, SaveFile, Folder };

const char* PromptKindName(PromptKind kind);

// One prompt as the program asked it (ids and texts resolved).
struct PromptCall {
    PromptKind kind = PromptKind::Message;
    MessageRequest message; // Message
    FileRequest file;       // OpenFile, SaveFile
    FolderRequest folder;   // Folder
    bool onGuiThread = false;

    unsigned Buttons() const { return message.type & MB_TYPEMASK; }
    unsigned Icon() const { return message.type & MB_ICONMASK; }
    unsigned DefaultButton() const { return message.type & MB_DEFMASK; }
};

class ScriptedPrompts : public PromptService {
public:
    // Installs itself as the prompt service; the destructor puts the previous one back.
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    // Queue the answer of the next prompt; prompts must come in the scripted order and kind.
    ScriptedPrompts& AnswerMessage(int answer);
    ScriptedPrompts& AnswerOpenFile(std::optional<std::string> path);
    ScriptedPrompts& AnswerSaveFile(std::optional<std::string> path);
    ScriptedPrompts& AnswerFolder(std::optional<std::string> path);

    std::vector<PromptCall> Calls() const;
    std::size_t PendingAnswers() const;

    int ShowMessage(const MessageRequest& request) override;
    std::optional<std::string> ShowOpenFile(const FileRequest& request) override;
    std::optional<std::string> ShowSaveFile(const FileRequest& request) override;
    std::optional<std::string> ShowFolder(const FolderRequest& request) override;

private:
    struct Answer {
        PromptKind kind;
        int message = 0;
        std::optional<std::string> path;
    };

    ScriptedPrompts& Queue(Answer answer);
    // Records the call and takes the next answer when it is of the call's kind.
    std::optional<Answer> Take(PromptCall call, const std::string& description);
    std::optional<std::string> TakePath(PromptCall call, const std::string& description);

    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<PromptCall> calls_;
    PromptService* previous_;
};

} // namespace ui
