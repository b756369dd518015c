#pragma once
// Texts as they come from the program's files: the byte-order marks and UTF-16 that Windows editors
// write, the three kinds of line end, cutting a text on a character boundary, and the ASCII comparison
// without regard to case that INI names and keywords use.

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// The text without a UTF-8 byte-order mark at its start.
std::string_view SkipUtf8Bom(std::string_view text);

// The bytes of a file as UTF-8 text: a UTF-8 byte-order mark is dropped; UTF-16 with its byte-order mark
// (little or big endian) is converted, as Windows reads such INI files. Anything else stays as it is.
std::string DecodeFileText(std::string_view bytes);

// Calls onLine(line) for each line of text without its line end; LF, CR LF and a CR alone each end a
// line, a last line without an end counts, an empty text has none.
template <typename OnLine> void ForEachTextLine(std::string_view text, OnLine&& onLine) {
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        onLine(text.substr(0, end));
        if (end == std::string_view::npos) {
            break;
        }
        const std::size_t next =
            text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
}

// The longest start of text of at most maxBytes bytes that does not end inside a UTF-8 character.
std::string_view CutOnCharacter(std::string_view text, std::size_t maxBytes);

// True when a and b are equal with ASCII letters compared without regard to case.
bool EqualNoCase(std::string_view a, std::string_view b);

// True when the UTF-8 text holds a control character: one below 0x20 (line breaks, TAB, BEL, ESC and the rest),
// DEL, or one of the C1 controls U+0080-U+009F.
bool HasControlCharacter(std::string_view text);

} // namespace platform
