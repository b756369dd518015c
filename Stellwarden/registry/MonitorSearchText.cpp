/*
 * Stateless text helpers for the search and the registration queries: they build the open flags
 * and turn a monitor's replies into numbers, a MAC address or text fit for file names. Replies in
 * an unexpected form give an empty or shortened result, not an error.
 */
#include "Stellwarden/registry/MonitorSearchText.h"

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "link/common/TPX.h"
#include "platform/number_text.h"

#include <cctype>
#include <cstring>

namespace {

constexpr std::uint32_t kSearchRetries = 2;
constexpr int kSearchTimeoutSeconds = 3;
constexpr std::size_t kMacDigits = 12;

bool IsUnsafeFileNameChar(unsigned char c) {
    // strchr would also match the terminating zero, but the first test has already caught that
    // byte. Bytes from 0x80 up are kept.
    return c < 0x20 || c == 0x7F || std::strchr("/\\*?[]", c) != nullptr;
}

} // namespace

std::uint32_t SearchOpenFlags(const PANEL_DATA& monitor) {
    // The shift binds tighter than the "|", so only the retry count is moved.
    return MonitorOpenFlags(monitor, kSearchTimeoutSeconds) | kSearchRetries << kTpxRetryShift;
}

void FormatMacAddress(std::string* out, const char* reply) {
    out->clear();
    const std::string_view digits = reply ? reply : "";
    if (digits.size() != kMacDigits) {
        return;
    }
    for (const char c : digits) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return;
        }
    }
    for (std::size_t i = 0; i < kMacDigits; i += 2) {
        if (i > 0) {
            out->push_back('-');
        }
        out->append(digits.substr(i, 2));
    }
}

// Called in a loop until it returns false. For "3,,7" it gives 3, then skips the empty place and
// gives 7, then finds nothing.
bool ParseNextListNumber(int* value, const char** cursor) {
    const char* p = *cursor;
    while (*p != '\0' && !std::isdigit(static_cast<unsigned char>(*p))) {
        ++p;
    }
    const char* begin = p;
    while (*p != '\0' && *p != ',') {
        ++p;
    }
    const std::string_view taken(begin, static_cast<std::size_t>(p - begin));
    if (*p == ',') {
        ++p;
    }
    *cursor = p;
    if (taken.empty()) {
        return false;
    }
    *value = platform::ParseLeadingInt(taken);
    return true;
}

std::string MakeFileNameSafe(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        if (IsUnsafeFileNameChar(static_cast<unsigned char>(c))) {
            c = '_';
        }
    }
    for (std::size_t i = 0; i < safe.size();) {
        std::size_t end = i;
        while (end < safe.size() && safe[end] == '.') {
            ++end;
        }
        if (end - i >= 2) {
            // Replaces the run by as many "_", so the length and end stay valid: "a..b.c" becomes
            // "a__b.c".
            safe.replace(i, end - i, end - i, '_');
        }
        i = end == i ? i + 1 : end;
    }
    return safe;
}
