/*
 * Takes the dispatcher's place in tests: every call is appended to one list with its operation
 * number and arguments, then answered. The two opens return openResult and CloseLink returns 1,
 * and none of these touch the script. The send and the queries each take the next scripted answer,
 * so answers must be queued in the order of those calls, whichever operation they are for.
 */
#include "RecordingDispatcher.h"

#include <algorithm>
#include <cstring>

namespace linnowartest {

namespace {

// Building a std::string from a null pointer is undefined, and this keeps a NULL argument apart
// from an empty one.
std::optional<std::string> Optional(const char* text) {
    return text ? std::optional<std::string>(text) : std::nullopt;
}

} // namespace

// Returns copies in call order, so the result stays valid when later calls make the list grow.
std::vector<DispatcherCall> RecordingDispatcher::CallsOf(int op) const {
    std::vector<DispatcherCall> selected;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(selected),
                 [op](const DispatcherCall& call) { return call.op == op; });
    return selected;
}

DispatcherAnswer RecordingDispatcher::Next() {
    if (answers_.empty())
        return {};
    // Copied out first, because pop_front destroys the element that front() refers to.
    DispatcherAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

ZelvarinDispatcher::Handle RecordingDispatcher::OpenLinkEx(const char* interfaceName, const char* user,
                                                           const char* password, std::uint32_t flags,
                                                           const int* cancel) {
    // Fields not named here keep their defaults. The interface name is stored without a null check
    // and must not be NULL, unlike the user and password.
    calls.push_back({.op = 48,
                     .interfaceName = interfaceName,
                     .user = Optional(user),
                     .password = Optional(password),
                     .flags = flags,
                     .cancel = cancel});
    return openResult;
}

ZelvarinDispatcher::Handle RecordingDispatcher::OpenLinkNP(const char* interfaceName, const char* user,
                                                           const char* password, int newProtocol, int monitorId,
                                                           int timeoutSeconds, int retryCount, int baudRate,
                                                           std::uint32_t flags, const int* cancel) {
    calls.push_back({.op = 52,
                     .interfaceName = interfaceName,
                     .user = Optional(user),
                     .password = Optional(password),
                     .flags = flags,
                     .newProtocol = newProtocol,
                     .monitorId = monitorId,
                     .timeoutSeconds = timeoutSeconds,
                     .retryCount = retryCount,
                     .baudRate = baudRate,
                     .cancel = cancel});
    return openResult;
}

int RecordingDispatcher::CloseLink(Handle handle) {
    calls.push_back({.op = 2, .handle = handle});
    return 1;
}

int RecordingDispatcher::SendCommand(Handle handle, const char* keyword, const char* text) {
    calls.push_back({.op = 3, .handle = handle, .keyword = keyword, .text = text});
    return Next().code;
}

int RecordingDispatcher::QueryNumber(Handle handle, const char* query, int* value) {
    calls.push_back({.op = 5, .handle = handle, .text = query});
    const DispatcherAnswer answer = Next();
    // As in the two-number query, a nonzero code leaves the caller's output untouched.
    if (answer.code == 0 && value)
        *value = answer.first;
    return answer.code;
}

int RecordingDispatcher::QueryTwoNumbers(Handle handle, const char* query, int* first, int* second) {
    calls.push_back({.op = 6, .handle = handle, .text = query});
    const DispatcherAnswer answer = Next();
    if (answer.code == 0) {
        *first = answer.first;
        *second = answer.second;
    }
    return answer.code;
}

int RecordingDispatcher::QueryText(Handle handle, const char* query, char* buffer, int size) {
    calls.push_back({.op = 49, .handle = handle, .text = query, .size = size});
    const DispatcherAnswer answer = Next();
    // The text does not depend on the code, so a scripted failure can still fill the buffer. The
    // size test must come before the subtraction: a size of 0 would turn into a huge length once
    // cast.
    if (answer.reply && buffer && size > 0) {
        // With a size of 5 and a reply of 8 characters, 4 are copied and the terminator goes to
        // index 4.
        const std::size_t length = std::min(answer.reply->size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, answer.reply->data(), length);
        buffer[length] = '\0';
    }
    return answer.code;
}

} // namespace linnowartest
