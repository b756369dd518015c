#pragma once
// Text received from a monitor, made fit for logging and comparison.

#include <string>
#include <string_view>

// Leading bytes that are neither NUL nor printable ASCII (space to '~') are dropped; the text then ends
// at the first byte outside space to '~'.
std::string CleanReplyText(std::string_view raw);
// The same text, as a view into raw.
std::string_view CleanReplyView(std::string_view raw);

// True when text begins with prefix, compared without regard to ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
