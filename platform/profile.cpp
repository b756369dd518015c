#include "platform/profile.h"

#include "platform/file_text.h"
#include "platform/shared_file.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// One line of an INI file, classified.
struct Line {
    enum Kind { kOther, kSection, kKey, kComment } kind = kOther;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // key value, trimmed
};

Line Classify(std::string_view text) {
    Line line;
    const std::string_view trimmed = Trim(text);
    if (trimmed.empty()) {
        return line;
    }
    if (trimmed.front() == '[') {
        const std::size_t close = trimmed.find(']');
        line.kind = Line::kSection;
        line.name = Trim(trimmed.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return line;
    }
    if (trimmed.front() == ';') {
        line.kind = Line::kComment;
        return line;
    }
    const std::size_t equals = trimmed.find('=');
    if (equals == std::string_view::npos) {
        return line;
    }
    line.kind = Line::kKey;
    line.name = Trim(trimmed.substr(0, equals));
    line.value = Trim(trimmed.substr(equals + 1));
    return line;
}

// The text split into lines without their line ends (LF, CR LF or a CR alone).
std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    ForEachTextLine(text, [&lines](std::string_view line) { lines.push_back(line); });
    return lines;
}

// Lines [begin, end) of the first section named section; begin is the header's index.
struct Range {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool found = false;
};

Range FindSection(const std::vector<std::string_view>& lines, std::string_view section, std::size_t from = 0) {
    Range range;
    for (std::size_t i = from; i < lines.size(); ++i) {
        const Line line = Classify(lines[i]);
        if (line.kind != Line::kSection) {
            continue;
        }
        if (range.found) {
            range.end = i;
            return range;
        }
        if (EqualNoCase(line.name, section)) {
            range.found = true;
            range.begin = i;
        }
    }
    range.end = lines.size();
    return range;
}

// Index of the first line of key within the section range, or npos.
std::size_t FindKey(const std::vector<std::string_view>& lines, const Range& range, std::string_view key) {
    for (std::size_t i = range.begin + 1; i < range.end; ++i) {
        const Line line = Classify(lines[i]);
        if (line.kind == Line::kKey && EqualNoCase(line.name, key)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Index of the line of key in the first section of its name, or npos when the section or key is missing.
std::size_t FindKeyLine(const std::vector<std::string_view>& lines, std::string_view section, std::string_view key) {
    const Range range = FindSection(lines, Trim(section));
    return range.found ? FindKey(lines, range, Trim(key)) : std::string_view::npos;
}

std::string_view StripQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

// The value of section/key from the file; false when the file, section or key is missing.
bool LookUp(std::string_view section, std::string_view key, const std::string& path, std::string& value) {
    std::string bytes;
    if (!ReadSharedFile(path, bytes, FileShare::DenyNone, kNoSharingRetry)) {
        return false;
    }
    const std::string content = DecodeFileText(bytes);
    const std::vector<std::string_view> lines = SplitLines(content);
    const std::size_t index = FindKeyLine(lines, section, key);
    if (index == std::string_view::npos) {
        return false;
    }
    value = std::string(StripQuotes(Classify(lines[index]).value));
    return true;
}

std::string Cut(std::string text, std::size_t size) {
    if (size == 0) {
        return {};
    }
    if (size != kProfileNoLimit && text.size() > size - 1) {
        text.resize(CutOnCharacter(text, size - 1).size());
    }
    return text;
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The lines, each ended by CR LF.
std::string JoinLines(const std::vector<std::string>& lines) {
    std::string output;
    for (const std::string& line : lines) {
        output += line;
        output += "\r\n";
    }
    return output;
}

// Reads the file under an exclusive lock, lets edit change its lines, and writes them back atomically
// with CR LF. edit returns false when nothing changed (the file is then left alone).
template <typename Edit> bool RewriteProfile(const std::string& path, Edit edit) {
    AtomicFile file;
    std::string bytes;
    if (!file.Open(path) || !file.ReadOriginal(bytes)) {
        return false;
    }
    // A file with a byte-order mark or in UTF-16 is written back as plain UTF-8, its text kept.
    const std::string content = DecodeFileText(bytes);
    std::vector<std::string> lines;
    for (std::string_view line : SplitLines(content)) {
        lines.emplace_back(line);
    }
    if (!edit(lines)) {
        file.Abort();
        return true;
    }
    return file.Write(JoinLines(lines)) && file.Commit();
}

std::vector<std::string_view> Views(const std::vector<std::string>& lines) {
    return std::vector<std::string_view>(lines.begin(), lines.end());
}

} // namespace

std::string ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              const std::string& path, std::size_t size) {
    std::string value;
    if (!LookUp(section, key, path, value)) {
        // Windows drops the trailing blanks of the default.
        while (!defaultValue.empty() && (defaultValue.back() == ' ' || defaultValue.back() == '\t')) {
            defaultValue.remove_suffix(1);
        }
        value = std::string(defaultValue);
    }
    return Cut(std::move(value), size);
}

std::size_t ReadProfileString(std::string_view section, std::string_view key, std::string_view defaultValue,
                              char* buffer, std::size_t size, const std::string& path) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    const std::string value = ReadProfileString(section, key, defaultValue, path, size);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return value.size();
}

int ReadProfileInt(std::string_view section, std::string_view key, int defaultValue, const std::string& path) {
    std::string value;
    if (!LookUp(section, key, path, value) || value.empty()) {
        return defaultValue;
    }
    // The conversion of the Windows function: blanks, a sign, a base prefix, digits; wraps at 32 bits.
    std::size_t i = 0;
    while (i < value.size() && static_cast<unsigned char>(value[i]) <= ' ') {
        ++i;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    std::uint32_t base = 10;
    if (i + 1 < value.size() && value[i] == '0') {
        const char prefix = value[i + 1];
        base = prefix == 'x' ? 16 : prefix == 'o' ? 8 : prefix == 'b' ? 2 : 10;
        if (base != 10) {
            i += 2;
        }
    }
    std::uint32_t result = 0;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        std::uint32_t digit = 99;
        if (c >= '0' && c <= '9') {
            digit = static_cast<std::uint32_t>(c - '0');
        } else if (Lower(c) >= 'a' && Lower(c) <= 'z') {
            digit = static_cast<std::uint32_t>(Lower(c) - 'a' + 10);
        }
        if (digit >= base) {
            break;
        }
        result = result * base + digit;
    }
    if (negative) {
        result = 0u - result;
    }
    return static_cast<int>(result);
}

namespace {

// A line break, a '=' in the key or a ']' in the section would make other keys of the text.
bool IsWritableEntry(std::string_view section, std::string_view key, std::string_view value) {
    return !(HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value) ||
             section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
             (!key.empty() && (key.front() == '[' || key.front() == ';')));
}

// Sets section/key to value in the lines of a file (section and key trimmed).
void SetKeyInLines(std::vector<std::string>& lines, std::string_view section, std::string_view key,
                   std::string_view value) {
    const std::vector<std::string_view> views = Views(lines);
    const Range range = FindSection(views, section);
    if (!range.found) {
        lines.push_back("[" + std::string(section) + "]");
        lines.push_back(std::string(key) + "=" + std::string(value));
        return;
    }
    const std::size_t index = FindKey(views, range, key);
    if (index != std::string_view::npos) {
        lines[index] = std::string(Classify(views[index]).name) + "=" + std::string(value);
        return;
    }
    // A new key goes after the section's last entry, before the blank lines and comments that lead
    // to the next section.
    std::size_t insertAt = range.begin + 1;
    for (std::size_t i = range.begin + 1; i < range.end; ++i) {
        const Line line = Classify(views[i]);
        if (line.kind == Line::kKey || (line.kind == Line::kOther && !Trim(views[i]).empty())) {
            insertAt = i + 1;
        }
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::string(key) + "=" + std::string(value));
}

} // namespace

bool WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                        const std::string& path) {
    section = Trim(section);
    key = Trim(key);
    if (!IsWritableEntry(section, key, value)) {
        return false;
    }
    return RewriteProfile(path, [&](std::vector<std::string>& lines) {
        SetKeyInLines(lines, section, key, value);
        return true;
    });
}

bool WriteProfileStrings(std::string_view section, const std::vector<std::pair<std::string, std::string>>& entries,
                         const std::string& path) {
    section = Trim(section);
    for (const auto& [key, value] : entries) {
        if (!IsWritableEntry(section, Trim(key), value)) {
            return false;
        }
    }
    return RewriteProfile(path, [&](std::vector<std::string>& lines) {
        for (const auto& [key, value] : entries) {
            SetKeyInLines(lines, section, Trim(key), value);
        }
        return true;
    });
}

bool WriteProfileStringInPlace(std::string_view section, std::string_view key, std::string_view value,
                               const std::string& path) {
    section = Trim(section);
    key = Trim(key);
    if (!IsWritableEntry(section, key, value)) {
        return false;
    }
    SharedFile file;
    std::string content;
    if (!file.Open(path, FileAccess::ReadWrite, FileCreation::OpenAlways, FileShare::Exclusive) ||
        !file.ReadAll(content)) {
        return false;
    }
    std::vector<std::string> lines;
    for (std::string_view line : SplitLines(content)) {
        lines.emplace_back(line);
    }
    const std::vector<std::string> before = lines;
    SetKeyInLines(lines, section, key, value);
    if (lines == before) {
        return true;
    }
    return file.ReplaceContent(JoinLines(lines));
}

bool DeleteProfileKey(std::string_view section, std::string_view key, const std::string& path) {
    return RewriteProfile(path, [&](std::vector<std::string>& lines) {
        const std::size_t index = FindKeyLine(Views(lines), section, key);
        if (index == std::string_view::npos) {
            return false;
        }
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(index));
        return true;
    });
}

bool DeleteProfileSection(std::string_view section, const std::string& path) {
    return RewriteProfile(path, [&](std::vector<std::string>& lines) {
        bool changed = false;
        while (true) {
            const Range range = FindSection(Views(lines), Trim(section));
            if (!range.found) {
                return changed;
            }
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(range.begin),
                        lines.begin() + static_cast<std::ptrdiff_t>(range.end));
            changed = true;
        }
    });
}

} // namespace platform
