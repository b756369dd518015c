#pragma once
// Integers kept in a fixed scale shown as decimals (25 with scale 10 is "2.5"), and such text read back.

#include <string>
#include <string_view>

// The text of value in format. With scale below 2 the format's first conversion gets value. With scale 2 or
// more the first conversion gets the whole part of value / scale with value's sign, and the second the
// remainder of the magnitude, zero-padded to the scale's decimal places (the digits of scale - 1): "%d.%d"
// shows -5 with scale 10 as "-0.5" and 205 with scale 100 as "2.05". Conversions are %d or %i with the
// flags "-+ 0", a width and a precision; "%%" is a percent sign; a conversion left without a number and any
// other text are copied as they stand.
std::string ScaledValueText(std::string_view format, int scale, int value);

// The text read as a decimal number times scale, truncated toward zero: leading blanks, a sign, digits, a
// point and digits, up to the first other character (no digits give 0). The product is exact ("0.29" with
// scale 100 is 29); digits beyond the scale's resolution are cut, not rounded. A scale below 1 reads the text
// as a plain number, as ScaledValueText shows it. Results beyond +/-10^15 are held there.
long long ReadScaledValue(std::string_view text, int scale);
