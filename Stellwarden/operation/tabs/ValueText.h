// Texts of setting values: a command or display format with one integer conversion filled in, and an edit's
// text read as a whole number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// format ("VOLM%04d", "%d") with value filled in; the format is the program's own, with exactly one int
// conversion.
std::string FormatInt(const char* format, int value);

// The text as a decimal int (blanks around and one sign allowed); nothing when it is not wholly a number in
// the range of int.
std::optional<int> ParseWholeInt(std::string_view text);
