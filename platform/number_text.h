#pragma once
// Numbers read from the program's text files the way the C runtime's atoi reads them, independent of
// the locale.

#include <string>
#include <string_view>

namespace platform {

// The decimal value at the start of text: leading blanks (space, \t to \r) and one sign allowed, digits up
// to the first other character, 0 without digits; values beyond int saturate at INT_MIN / INT_MAX.
int ParseLeadingInt(std::string_view text);

// The decimal number at the start of text as atof reads it in the "C" locale: leading blanks, one sign, digits
// with an optional '.' fraction and exponent; 0 when the text does not start with a number or
// the number is beyond the range of a double.
double ParseLeadingDouble(std::string_view text);

// value as printf's "%.*f" writes it in the "C" locale (decimals 0-17), whatever the process locale.
std::string FormatFixed(double value, int decimals);

} // namespace platform
