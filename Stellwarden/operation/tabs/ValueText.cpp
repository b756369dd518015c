/*
 * Converts between setting values and their texts, formatting through a fixed buffer and parsing
 * strictly.
 */
#include "Stellwarden/operation/tabs/ValueText.h"

#include <charconv>
#include <cstdio>

std::string FormatInt(const char* format, int value) {
    char text[64];
    const int length = std::snprintf(text, sizeof text, format, value);
    if (length < 0)
        return std::string();
    // snprintf reports the length it wanted: a 70-character result is cut to the 63 characters
    // that fit before the terminator.
    return std::string(text, static_cast<size_t>(length) < sizeof text ? static_cast<size_t>(length) : sizeof text - 1);
}

std::optional<int> ParseWholeInt(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus sign but no plus, so the plus goes first.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Parsing must reach the end: "12a" stops at "a" and gives nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}
