#include "Stellwarden/calibration/engine/CalibrationScript.h"

#include <charconv>
#include <climits>
#include <fstream>
#include <iterator>

int split_csv_line(std::string_view line, std::vector<std::string>& fields) {
    fields.assign(1, std::string());
    bool quoted = false;
    int separators = 0;
    for (char c : line) {
        if (c == '"') {
            quoted = !quoted;
        } else if ((c == ',' && !quoted) || c == '\r') {
            fields.emplace_back();
            ++separators;
        } else {
            fields.back().push_back(c);
        }
    }
    if (!fields.back().empty() && fields.back().back() == '\n')
        fields.back().pop_back();
    return separators;
}

namespace {

bool FitsLineTable(const std::vector<std::string>& fields) {
    if (static_cast<int>(fields.size()) > kScriptMaxFields)
        return false;
    for (const std::string& field : fields) {
        if (static_cast<int>(field.size()) > kScriptMaxFieldLength)
            return false;
    }
    return true;
}

} // namespace

ScriptFile ReadScriptFile(const std::string& path) {
    ScriptFile script;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return script;
    script.opened = true;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int physical = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool lineFeed = end != std::string::npos;
        if (!lineFeed)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = lineFeed ? end + 1 : end;
        ++physical;
        // Text mode: CR LF reads as LF.
        if (lineFeed && !line.empty() && line.back() == '\r')
            line.pop_back();
        script.lastPhysicalLine = line;
        if (static_cast<int>(line.size()) > kScriptMaxPhysicalLine) {
            script.oversizedLine = physical;
            break;
        }
        if (line.starts_with("//"))
            continue;
        std::vector<std::string> fields;
        split_csv_line(lineFeed ? line + "\n" : line, fields);
        if (!FitsLineTable(fields) || static_cast<int>(script.lines.size()) >= kScriptMaxLines) {
            script.oversizedLine = physical;
            break;
        }
        script.lines.push_back(std::move(fields));
    }
    if (script.oversizedLine != 0)
        script.lines.clear();
    return script;
}

namespace {

std::string_view SkipBlanks(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                               text[i] == '\f' || text[i] == '\r'))
        ++i;
    return text.substr(i);
}

} // namespace

int ScriptInt(std::string_view field) {
    std::string_view text = SkipBlanks(field);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

double ScriptReal(std::string_view field) {
    std::string_view text = SkipBlanks(field);
    if (!text.empty() && text[0] == '+')
        text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    return error == std::errc() ? value : 0.0;
}
