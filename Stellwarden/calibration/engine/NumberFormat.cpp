#include "Stellwarden/calibration/engine/NumberFormat.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// The length of a conversion's flags, width and precision after its '%'.
std::size_t ConversionLength(std::string_view rest) {
    std::size_t i = 0;
    while (i < rest.size() && (rest[i] == '-' || rest[i] == '+' || rest[i] == ' ' || rest[i] == '0' || rest[i] == '#'))
        ++i;
    for (int digits = 0; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && digits < 3; ++digits)
        ++i;
    if (i < rest.size() && rest[i] == '.') {
        ++i;
        for (int digits = 0; i < rest.size() && std::isdigit(static_cast<unsigned char>(rest[i])) && digits < 2;
             ++digits)
            ++i;
    }
    return i;
}

// A reading shown with "%d": its whole part, held inside the range of long long (a cast of a value outside it is
// undefined); not a finite number counts as 0.
long long WholeNumber(double value) {
    constexpr double kLimit = 9.2e18; // just inside the range of long long
    if (!std::isfinite(value))
        return 0;
    return static_cast<long long>(std::clamp(value, -kLimit, kLimit));
}

} // namespace

std::string FormatNumbers(std::string_view format, std::initializer_list<double> values) {
    std::string out;
    const double* next = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        const std::size_t conversionLength = ConversionLength(format.substr(i + 1));
        std::size_t letter = i + 1 + conversionLength;
        const bool isLong = letter < format.size() && format[letter] == 'l';
        if (isLong)
            ++letter;
        if (letter >= format.size() || (format[letter] != 'd' && format[letter] != 'f') || next == values.end()) {
            out += format[i];
            continue;
        }
        // Only flags, at most three width digits and a two-digit precision reach snprintf, so the conversion
        // handed to it is always one of the program's own shapes.
        const std::string conversion = "%" + std::string(format.substr(i + 1, conversionLength));
        char buffer[64];
        if (format[letter] == 'd') {
            std::snprintf(buffer, sizeof buffer, (conversion + "lld").c_str(), WholeNumber(*next));
        } else {
            std::snprintf(buffer, sizeof buffer, (conversion + "f").c_str(), *next);
        }
        ++next;
        out += buffer;
        i = letter;
    }
    return out;
}
