#pragma once
// A dispatcher double for the library's own steps: it records every call with its arguments and answers from a
// script (the handle an open gives, the code and outputs of each later call).

#include "Linnowar/ZelvarinDispatcher.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace linnowartest {

struct DispatcherCall {
    int op = 0; // 48, 52, 2, 3, 5, 6, 49
    std::string interfaceName{};
    std::optional<std::string> user{}; // nullopt: NULL was passed
    std::optional<std::string> password{};
    std::uint32_t flags = 0;
    int newProtocol = 0;
    int monitorId = 0;
    int timeoutSeconds = 0;
    int retryCount = 0;
    int baudRate = 0;
    const int* cancel = nullptr;
    ZelvarinDispatcher::Handle handle = nullptr;
    std::string keyword{}; // op 3
    std::string text{};    // op 3: the command; 5, 6, 49: the query
    int size = 0;          // op 49
};

// What one call after the open answers.
struct DispatcherAnswer {
    int code = 0;
    int first = 0;
    int second = 0;
    std::optional<std::string> reply{}; // op 49: copied into the buffer (size - 1 at most); nullopt leaves it alone
};

class RecordingDispatcher : public ZelvarinDispatcher {
public:
    // The handle an open gives (NULL = the open fails).
    Handle openResult = reinterpret_cast<Handle>(0x1234);
    std::vector<DispatcherCall> calls;

    // Answers for the calls after the open, in order; then code 0 with no output.
    void Answer(DispatcherAnswer answer) { answers_.push_back(std::move(answer)); }
    // The calls of one operation.
    std::vector<DispatcherCall> CallsOf(int op) const;

    Handle OpenLinkEx(const char* interfaceName, const char* user, const char* password, std::uint32_t flags,
                      const int* cancel) override;
    Handle OpenLinkNP(const char* interfaceName, const char* user, const char* password, int newProtocol, int monitorId,
                      int timeoutSeconds, int retryCount, int baudRate, std::uint32_t flags,
                      const int* cancel) override;
    int CloseLink(Handle handle) override;
    int SendCommand(Handle handle, const char* keyword, const char* text) override;
    int QueryNumber(Handle handle, const char* query, int* value) override;
    int QueryTwoNumbers(Handle handle, const char* query, int* first, int* second) override;
    int QueryText(Handle handle, const char* query, char* buffer, int size) override;

private:
    DispatcherAnswer Next();
    std::deque<DispatcherAnswer> answers_;
};

} // namespace linnowartest
