/*
 * Builds command lines and takes replies apart, as text functions that keep no state and send
 * nothing. Most builders append CR LF themselves, but ClockText returns its text without it. On
 * the reply side, StripReplyId and IdFromCollectLine share one test for an ID at the end: a space
 * and three digits. LeadingNumber gives 0 for text without digits, so a 0 alone does not prove
 * that a number was there.
 */
#include "link/common/LineProtocolText.h"

#include <climits>
#include <cstdio>

#include "link/common/ReplyText.h"

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

bool IsControl(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20 without
    // this cast.
    unsigned char u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7F;
}

} // namespace

bool EndsWithReplyId(std::string_view text) {
    if (text.size() < 4)
        return false;
    std::string_view tail = text.substr(text.size() - 4);
    return tail[0] == ' ' && IsDigit(tail[1]) && IsDigit(tail[2]) && IsDigit(tail[3]);
}

namespace {

template <typename... Args> std::string Format(const char* format, Args... args) {
    char buffer[64];
    int n = std::snprintf(buffer, sizeof buffer, format, args...);
    // snprintf returns the length it wanted, which may exceed the buffer; the result is cut to the
    // 63 characters actually written, and an error gives an empty string.
    return std::string(buffer, n < 0                                    ? 0
                               : static_cast<size_t>(n) < sizeof buffer ? static_cast<size_t>(n)
                                                                        : sizeof buffer - 1);
}

} // namespace

std::string QueryLine(std::string_view command) {
    return std::string(command) + "????\r\n";
}

std::string SetLine(std::string_view command, int value, bool idLockInForce) {
    // Both forms fill four characters: 5 becomes "   5" with the ID lock in force and "  5+"
    // without it.
    return std::string(command) + Format(idLockInForce ? "%4d\r\n" : "%3d+\r\n", value);
}

std::string ZeroPaddedSetLine(std::string_view command, int value) {
    return std::string(command) + Format("%04d\r\n", value);
}

std::string IdLockLine(int id) {
    return SetLine("IDLK", id, true);
}

std::string PipPosition2Line(int x, int y) {
    return Format("MPOS%03d%03d\r\n", x, y);
}

std::string PackedInputLine(std::string_view text) {
    return "INPE" + std::string(text) + "\r\n";
}

std::string ClockText(const platform::LocalTime& time, bool idLockInForce) {
    return Format("DATE%02d%02d%02d%02d%02d", time.year % 100, time.month, time.day, time.hour, time.minute) +
           (idLockInForce ? "" : "+");
}

std::string RawLine(std::string_view text) {
    return std::string(text) + "\r\n";
}

bool HasControlCharacter(std::string_view text) {
    for (char c : text) {
        if (IsControl(c))
            return true;
    }
    return false;
}

ReplyWord ClassifyReply(std::string_view line) {
    std::string_view head = line.substr(0, 2);
    if (head == "OK")
        return ReplyWord::Ok;
    if (head == "ER")
        return ReplyWord::Err;
    if (head == "LO")
        return ReplyWord::Locked;
    if (head == "UN")
        return ReplyWord::Unselected;
    if (head == "TI")
        return ReplyWord::Timeout;
    if (head == "WA")
        return ReplyWord::Wait;
    return ReplyWord::Other;
}

std::string_view CutAtControl(std::string_view text) {
    size_t end = 0;
    while (end < text.size() && !IsControl(text[end]))
        ++end;
    return text.substr(0, end);
}

std::string_view TrimTrailingSpaces(std::string_view text) {
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

std::string StripReplyId(std::string_view reply) {
    if (!EndsWithReplyId(reply))
        return std::string(reply);
    // Control characters are cut before spaces are trimmed, so "OK \r 001" becomes "OK". A reply
    // without an ID is returned unchanged, control characters included.
    return std::string(TrimTrailingSpaces(CutAtControl(reply.substr(0, reply.size() - 4))));
}

int LeadingNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        // The limit is one above INT_MAX so that the magnitude of INT_MIN is still read exactly;
        // further digits are skipped, which keeps the value far from overflow until it is clamped
        // below.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

int IdFromCollectLine(std::string_view line, IdRule rule) {
    if (StartsWithNoCase(line, "ID:"))
        return LeadingNumber(line.substr(3, 3));
    // "OK 012" gives 12 under this rule, while the other rule takes only a bare "012"; 0 means
    // that the line holds no ID.
    if (rule == IdRule::SetAndCollect)
        return EndsWithReplyId(line) ? LeadingNumber(line.substr(line.size() - 3)) : 0;
    bool threeDigits = line.size() == 3 && IsDigit(line[0]) && IsDigit(line[1]) && IsDigit(line[2]);
    return threeDigits ? LeadingNumber(line) : 0;
}
