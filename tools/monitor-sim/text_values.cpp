/*
 * Turns text from switches and configuration values into bools, integers, lists and raw bytes,
 * without keeping state between calls. Bad input comes back as nullopt or false, so a caller can
 * keep its old value; AssignBool and AssignInt do just that on top of ParseBool and ParseInt.
 * ParseCodeList builds on Split, and UnescapeC hands the digits of \xNN to ParseHexBytes.
 */
#include "tools/monitor-sim/text_values.h"

#include <cctype>
#include <charconv>

namespace sim {

std::string Lower(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for a negative char, so bytes from 0x80 up must pass through
    // unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return Lower(a) == Lower(b);
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::optional<bool> ParseBool(std::string_view text) {
    std::string v = Lower(TrimBlanks(text));
    if (v == "1" || v == "true" || v == "yes" || v == "on")
        return true;
    if (v == "0" || v == "false" || v == "no" || v == "off")
        return false;
    return std::nullopt;
}

std::optional<int> ParseInt(std::string_view text) {
    text = TrimBlanks(text);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it can't use, so the end test refuses "12x". A
    // number too large for int fails through ec, and a leading "+" is refused.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    // With <=, a separator at the very end still yields a last empty piece, and empty text yields
    // one empty piece.
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos)
            end = text.size();
        parts.emplace_back(TrimBlanks(text.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

bool AssignBool(bool& field, std::string_view text) {
    std::optional<bool> b = ParseBool(text);
    if (b)
        field = *b;
    return b.has_value();
}

bool AssignInt(int& field, std::string_view text) {
    std::optional<int> n = ParseInt(text);
    if (n)
        field = *n;
    return n.has_value();
}

std::set<std::string> ParseCodeList(std::string_view text) {
    std::set<std::string> codes;
    // Empty items are dropped and duplicates merge: "IAVD,,IAVD" gives one code. Case is kept.
    for (std::string& item : Split(text, ','))
        if (!item.empty())
            codes.insert(std::move(item));
    return codes;
}

std::string UnescapeC(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // A backslash that ends the text has nothing to escape and stays as it is.
        if (c != '\\' || i + 1 >= text.size()) {
            out += c;
            continue;
        }
        char e = text[++i];
        if (e == 'r') {
            out += '\r';
        } else if (e == 'n') {
            out += '\n';
        } else if (e == 't') {
            out += '\t';
        } else if (e == '\\') {
            out += '\\';
        } else if (e == 'x' && i + 2 < text.size()) {
            // i stands on the 'x' here, so the two digits are at i + 1 and i + 2.
            std::optional<std::string> byte = ParseHexBytes(text.substr(i + 1, 2));
            if (byte) {
                out += *byte;
                i += 2;
            } else {
                // Only "\x" is written; the next rounds copy what follows, so "\xZZ" comes out
                // unchanged.
                out += "\\x";
            }
        } else {
            out += '\\';
            out += e;
        }
    }
    return out;
}

std::optional<std::string> ParseHexBytes(std::string_view text) {
    std::string digits;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c)))
            digits += c;
    // Blanks are already gone, so an odd count means half a byte is left over.
    if (digits.size() % 2)
        return std::nullopt;
    std::string out;
    for (size_t i = 0; i < digits.size(); i += 2) {
        unsigned value = 0;
        auto [end, ec] = std::from_chars(digits.data() + i, digits.data() + i + 2, value, 16);
        if (ec != std::errc() || end != digits.data() + i + 2)
            return std::nullopt;
        out += static_cast<char>(value);
    }
    return out;
}

} // namespace sim
