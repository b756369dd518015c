/*
 * Routes message box requests to one process-wide sink, or to stderr when none is installed. Both
 * ShowMessage forms end in the same call, which copies the sink under the mutex and runs the copy
 * afterwards. A MessageRecorder installs itself as the sink for its lifetime and then puts the
 * earlier one back. DefaultAnswer supplies the reply on the stderr path and when the recorder's
 * queue is empty.
 */
#include "platform/message_sink.h"

#include <array>
#include <cstdio>

namespace platform {
namespace {

std::mutex g_sinkMutex;
MessageSink g_sink;

const char* IconName(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return "information";
    case MessageIcon::Warning:
        return "warning";
    case MessageIcon::Error:
        return "error";
    case MessageIcon::Question:
        return "question";
    case MessageIcon::None:
        break;
    }
    return "message";
}

MessageAnswer WriteToStderr(const MessageRequest& request) {
    std::fprintf(stderr, "[%s] %s: %s\n", IconName(request.icon), request.caption.c_str(), request.text.c_str());
    return DefaultAnswer(request.buttons, request.defaultButton);
}

} // namespace

MessageSink SetMessageSink(MessageSink sink) {
    std::lock_guard lock(g_sinkMutex);
    MessageSink previous = std::move(g_sink);
    g_sink = std::move(sink);
    return previous;
}

MessageAnswer ShowMessage(const MessageRequest& request) {
    MessageSink sink;
    {
        // The lock covers the copy only: a sink that itself calls ShowMessage or SetMessageSink
        // would deadlock if this non-recursive mutex were still held.
        std::lock_guard lock(g_sinkMutex);
        sink = g_sink;
    }
    return sink ? sink(request) : WriteToStderr(request);
}

MessageAnswer ShowMessage(const std::string& caption, const std::string& text, MessageIcon icon,
                          MessageButtons buttons) {
    MessageRequest request;
    request.caption = caption;
    request.text = text;
    request.icon = icon;
    request.buttons = buttons;
    return ShowMessage(request);
}

MessageAnswer DefaultAnswer(MessageButtons buttons, int defaultButton) {
    using A = MessageAnswer;
    // Slots from count onwards are padding. For YesNo, defaultButton 1 gives No, while 2 fails the
    // check against count and gives Yes, the first button.
    std::array<A, 3> order{A::Ok, A::Ok, A::Ok};
    int count = 1;
    switch (buttons) {
    case MessageButtons::Ok:
        break;
    case MessageButtons::OkCancel:
        order = {A::Ok, A::Cancel, A::Cancel};
        count = 2;
        break;
    case MessageButtons::YesNo:
        order = {A::Yes, A::No, A::No};
        count = 2;
        break;
    case MessageButtons::YesNoCancel:
        order = {A::Yes, A::No, A::Cancel};
        count = 3;
        break;
    case MessageButtons::RetryCancel:
        order = {A::Retry, A::Cancel, A::Cancel};
        count = 2;
        break;
    case MessageButtons::AbortRetryIgnore:
        order = {A::Abort, A::Retry, A::Ignore};
        count = 3;
        break;
    }
    return (defaultButton >= 0 && defaultButton < count) ? order[static_cast<std::size_t>(defaultButton)] : order[0];
}

// previous_ is declared last in the class, so the mutex and both containers exist before the sink
// is installed and another thread can reach Record.
MessageRecorder::MessageRecorder()
    : previous_(SetMessageSink([this](const MessageRequest& request) { return Record(request); })) {}

MessageRecorder::~MessageRecorder() {
    // Puts back the sink found at construction, so nested recorders must end in reverse order.
    SetMessageSink(std::move(previous_));
}

void MessageRecorder::QueueAnswer(MessageAnswer answer) {
    std::lock_guard lock(mutex_);
    answers_.push_back(answer);
}

std::vector<MessageRequest> MessageRecorder::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::size_t MessageRecorder::Count() const {
    std::lock_guard lock(mutex_);
    return requests_.size();
}

void MessageRecorder::Clear() {
    std::lock_guard lock(mutex_);
    requests_.clear();
    answers_.clear();
}

MessageAnswer MessageRecorder::Record(const MessageRequest& request) {
    std::lock_guard lock(mutex_);
    // Stored before the answer is chosen, so requests without a queued answer count too. Queued
    // answers are not checked against request.buttons.
    requests_.push_back(request);
    if (answers_.empty()) {
        return DefaultAnswer(request.buttons, request.defaultButton);
    }
    const MessageAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

} // namespace platform
