#include "Stellwarden/calibration/engine/NumberFormat.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace {

// The length of a conversion's flags, width and precision after its '%'.
std::size_t SpecLength(std::string_view rest) {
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
        const std::size_t specLength = SpecLength(format.substr(i + 1));
        std::size_t letter = i + 1 + specLength;
        const bool isLong = letter < format.size() && format[letter] == 'l';
        if (isLong)
            ++letter;
        if (letter >= format.size() || (format[letter] != 'd' && format[letter] != 'f') || next == values.end()) {
            out += format[i];
            continue;
        }
        // The spec is only flags, digits and a point, so it is a fixed shape of the program's own.
        const std::string spec = "%" + std::string(format.substr(i + 1, specLength));
        char buffer[64];
        if (format[letter] == 'd') {
            const double v = std::isfinite(*next) ? *next : 0;
            std::snprintf(buffer, sizeof buffer, (spec + "lld").c_str(), static_cast<long long>(v));
        } else {
            std::snprintf(buffer, sizeof buffer, (spec + "f").c_str(), *next);
        }
        ++next;
        out += buffer;
        i = letter;
    }
    return out;
}
