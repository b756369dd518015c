/*
 * Picks the first printable run out of received bytes and compares prefixes by ASCII rules,
 * whatever the locale.
 */
#include "link/common/ReplyText.h"

namespace {

bool IsPrintable(char c) {
    return c >= ' ' && c <= '~';
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::string CleanReplyText(std::string_view raw) {
    return std::string(CleanReplyView(raw));
}

// The view is valid only as long as the bytes behind raw.
std::string_view CleanReplyView(std::string_view raw) {
    size_t begin = 0;
    // A NUL stops the skipping, so CR LF "OK" CR gives "OK", but a NUL before the "OK" gives an
    // empty text.
    while (begin < raw.size() && raw[begin] != '\0' && !IsPrintable(raw[begin]))
        ++begin;
    size_t end = begin;
    while (end < raw.size() && IsPrintable(raw[end]))
        ++end;
    return raw.substr(begin, end - begin);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (Lower(text[i]) != Lower(prefix[i]))
            return false;
    }
    return true;
}
