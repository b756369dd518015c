/*
 * Splits interface names by their prefix. Both parsers upper-case the whole name first, so the
 * prefix test and the returned text do not depend on the caller's case, and a name with another
 * prefix gives nullopt.
 */
#include "link/common/InterfaceName.h"

namespace {

// The decimal number at the start of text like the C library's atoi (blanks, a sign, digits), or
// nullopt when there is none or it exceeds the TCP port range.
std::optional<int> LeadingPortNumber(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    long long value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        // Digits stop being added once the value is above 65535, so a long run cannot overflow;
        // the loop still passes over them and the range test below refuses the result.
        if (value <= 65535)
            value = value * 10 + (text[i] - '0');
    }
    if (digits == 0 || negative || value > 65535)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

std::string ToUpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

std::optional<LanInterface> ParseLanInterface(std::string_view name) {
    std::string upper = ToUpperAscii(name);
    if (upper.rfind("LAN", 0) != 0)
        return std::nullopt;
    LanInterface result;
    size_t colon = upper.find(':');
    // "LAN:5" has its colon at 3, so the host is ":5" with the default port; "LANA:5" has it at 4
    // and gives host "A" and port 5.
    if (colon == std::string::npos || colon < 4) {
        result.host = upper.substr(3);
        return result;
    }
    result.host = upper.substr(3, colon - 3);
    std::optional<int> port = LeadingPortNumber(std::string_view(upper).substr(colon + 1));
    if (port && *port > 0)
        result.port = *port;
    return result;
}

std::optional<std::string> ParseComInterface(std::string_view name) {
    std::string upper = ToUpperAscii(name);
    if (upper.rfind("COM", 0) != 0)
        return std::nullopt;
    return upper;
}
