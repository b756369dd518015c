/*
 * Converts between integers held in a fixed scale and their decimal text, with integer arithmetic
 * throughout, so no floating-point rounding comes in. On the way out the number is split into
 * whole part and remainder, and a small printf-like engine lays each out in the next conversion of
 * the format. The numbers come to it as a counted array, so surplus conversions stay in the output
 * as text. On the way in the text is read in one pass, with 128-bit intermediates that are limited
 * before they are narrowed.
 */
#include "Stellwarden/kit/ScaledDecimal.h"

#include <algorithm>
#include <cstdint>
#include <optional>

namespace {

// One integer conversion of a format: %[flags][width][.precision](d|i), with length modifiers stepped over.
struct Conversion {
    bool leftAlign = false;
    bool plusSign = false;
    bool spaceSign = false;
    bool zeroPad = false;
    int width = 0;
    std::optional<int> precision;
};

// Parses the conversion starting after the '%' at text[pos]; on success pos moves past it.
std::optional<Conversion> ParseConversion(std::string_view text, std::size_t& pos) {
    Conversion conversion;
    std::size_t i = pos;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '-')
            conversion.leftAlign = true;
        else if (c == '+')
            conversion.plusSign = true;
        else if (c == ' ')
            conversion.spaceSign = true;
        else if (c == '0')
            conversion.zeroPad = true;
        else
            break;
    }
    auto readNumber = [&](int& out) {
        out = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // Held at 1000 so that a long digit run can neither overflow int nor make Render build
            // a huge string: "%99999d" gets width 1000.
            out = std::min(out * 10 + (text[i] - '0'), 1000);
            ++i;
        }
    };
    readNumber(conversion.width);
    if (i < text.size() && text[i] == '.') {
        ++i;
        int precision = 0;
        readNumber(precision);
        // A point with no digits after it sets precision 0, which is not the same as no precision:
        // Render then shows a zero as no digits at all.
        conversion.precision = precision;
    }
    while (i < text.size() && (text[i] == 'h' || text[i] == 'l'))
        ++i;
    if (i >= text.size() || (text[i] != 'd' && text[i] != 'i'))
        return std::nullopt;
    pos = i + 1;
    return conversion;
}

// The text of a number given by its sign and magnitude digits, laid out like printf.
std::string Render(const Conversion& conversion, bool negative, std::string digits) {
    if (conversion.precision) {
        if (*conversion.precision == 0 && digits == "0")
            digits.clear();
        else if (digits.size() < static_cast<std::size_t>(*conversion.precision))
            digits.insert(0, static_cast<std::size_t>(*conversion.precision) - digits.size(), '0');
    }
    std::string sign = negative ? "-" : conversion.plusSign ? "+" : conversion.spaceSign ? " " : "";
    const std::size_t length = sign.size() + digits.size();
    const std::size_t width = static_cast<std::size_t>(conversion.width);
    if (length >= width)
        return sign + digits;
    const std::size_t padding = width - length;
    if (conversion.leftAlign)
        return sign + digits + std::string(padding, ' ');
    // The zeros go between sign and digits, so "%04d" with -5 gives "-005"; a precision switches
    // this off and spaces pad instead.
    if (conversion.zeroPad && !conversion.precision)
        return sign + std::string(padding, '0') + digits;
    return std::string(padding, ' ') + sign + digits;
}

// A number to fill one conversion: its sign and its magnitude's digits.
struct Argument {
    bool negative;
    std::string digits;
};

std::string Fill(std::string_view format, const Argument* arguments, std::size_t count) {
    std::string out;
    std::size_t used = 0;
    std::size_t pos = 0;
    while (pos < format.size()) {
        const char c = format[pos];
        if (c != '%') {
            out += c;
            ++pos;
            continue;
        }
        if (pos + 1 < format.size() && format[pos + 1] == '%') {
            out += '%';
            pos += 2;
            continue;
        }
        std::size_t next = pos + 1;
        const std::optional<Conversion> conversion = ParseConversion(format, next);
        // A conversion that cannot be read, or that comes after the numbers have run out, loses
        // nothing: its '%' is copied here and the characters after it pass through as ordinary
        // text.
        if (!conversion || used == count) {
            out += c;
            ++pos;
            continue;
        }
        out += Render(*conversion, arguments[used].negative, arguments[used].digits);
        ++used;
        pos = next;
    }
    return out;
}

int DecimalPlaces(int scale) {
    int places = 0;
    // Counts the digits of scale - 1, the largest possible remainder: 100 runs through 99 and 9
    // for 2 places, and 60 through 59 and 5, also 2.
    for (int rest = scale - 1; rest > 0; rest /= 10)
        ++places;
    return places;
}

constexpr long long kReadLimit = 1'000'000'000'000'000LL;
constexpr int kMaxFractionDigits = 18;

} // namespace

std::string ScaledValueText(std::string_view format, int scale, int value) {
    const bool negative = value < 0;
    // Widened before the negation, because -INT_MIN does not fit in an int.
    const std::int64_t magnitude = negative ? -static_cast<std::int64_t>(value) : value;
    if (scale < 2) {
        const Argument argument{negative, std::to_string(magnitude)};
        return Fill(format, &argument, 1);
    }
    std::string fraction = std::to_string(magnitude % scale);
    const std::size_t places = static_cast<std::size_t>(DecimalPlaces(scale));
    // With scale 1000 and value 7 the remainder "7" becomes "007", so "%d.%d" shows 0.007 and not
    // 0.7.
    if (fraction.size() < places)
        fraction.insert(0, places - fraction.size(), '0');
    // The sign travels as a flag beside the whole part's digits, because a whole part of 0 could
    // not carry it as a number.
    const Argument arguments[] = {{negative, std::to_string(magnitude / scale)}, {false, fraction}};
    return Fill(format, arguments, 2);
}

long long ReadScaledValue(std::string_view text, int scale) {
    const long long factor = scale < 1 ? 1 : scale;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    auto isDigit = [&](std::size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    __int128 whole = 0;
    for (; isDigit(i); ++i)
        whole = std::min<__int128>(whole * 10 + (text[i] - '0'), kReadLimit);
    __int128 fraction = 0;
    __int128 fractionUnit = 1;
    if (i < text.size() && text[i] == '.') {
        ++i;
        for (int digits = 0; isDigit(i); ++i) {
            if (digits++ < kMaxFractionDigits) {
                fraction = fraction * 10 + (text[i] - '0');
                fractionUnit *= 10;
            }
        }
    }
    // The products need the 128 bits: a fraction near 10^18 times a scale near 2^31 is far beyond
    // long long. With scale 10, "1.999" gives 10 + 999 * 10 / 1000 = 19. The division cuts the
    // magnitude and the sign is put on afterwards, so "-1.999" gives -19.
    const __int128 magnitude = std::min<__int128>(whole * factor + fraction * factor / fractionUnit, kReadLimit);
    return static_cast<long long>(negative ? -magnitude : magnitude);
}
