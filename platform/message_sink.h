#pragma once
// The hook through which libraries show message boxes. The default writes the message to stderr and
// answers with the default button; Ferrowin installs its prompt service; tests install a MessageRecorder.

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
// Answers carry the Windows IDOK..IDNO numbers.
enum class MessageAnswer { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// One message box: caption, text, icon, buttons, which button (0-based) is the default, an opaque
// owner window (nullptr = none) and whether the box stays on top of other windows.
struct MessageRequest {
    std::string caption;
    std::string text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int defaultButton = 0;
    const void* owner = nullptr;
    bool topMost = false;
};

using MessageSink = std::function<MessageAnswer(const MessageRequest&)>;

// Installs sink for the whole process (an empty sink = the default); returns the previous sink.
MessageSink SetMessageSink(MessageSink sink);
// Shows a box through the installed sink and returns its answer; callable from any thread.
MessageAnswer ShowMessage(const MessageRequest& request);
MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok);
// The answer of the default button of a box (the first button when defaultButton is out of range).
MessageAnswer DefaultAnswer(MessageButtons buttons, int defaultButton = 0);

// Test sink: records every request and answers from a queue, then with the default button.
class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    void QueueAnswer(MessageAnswer answer);
    std::vector<MessageRequest> Requests() const;
    std::size_t Count() const;
    void Clear();

private:
    MessageAnswer Record(const MessageRequest& request);
    mutable std::mutex mutex_;
    std::vector<MessageRequest> requests_;
    std::deque<MessageAnswer> answers_;
    MessageSink previous_;
};

} // namespace platform
