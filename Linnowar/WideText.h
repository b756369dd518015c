#pragma once
// The W exports' texts: wide characters to the system's ANSI (UTF-8) and back.

#include <string>
#include <string_view>

// The text as UTF-8; NULL gives the empty text.
std::string WideToAnsi(const wchar_t* text);

// Copies text converted to wide characters into buffer: at most size - 1 characters and a terminator; nothing
// for a NULL buffer or a size below 1.
void CopyAnsiToWide(std::string_view text, wchar_t* buffer, int size);
