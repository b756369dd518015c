/*
 * Turns tab-separated text tables into the C++ source of a sorted array. ParseStringTable is
 * called once for each file and appends to shared lists of rows and errors, so one run can report
 * faults from several files. SortStringTable then orders the combined rows and adds an error for
 * each repeated id. GenerateStringTableSource does no checking of its own, so it should be called
 * only after sorting and with no errors collected.
 */
#include "resources/tools/string_table_source.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace resources {

namespace {

std::string Place(const std::string& fileName, int line) {
    return fileName + ":" + std::to_string(line);
}

// Reads "123" or "0x7B"; false for anything else, signs and blanks included.
bool ParseId(std::string_view text, int& id) {
    int base = 10;
    // "0x7B" loses its prefix and is read as 7B in base 16, giving 123; from_chars does not accept
    // the prefix itself. A bare "0x" is too short for this branch and fails as decimal at the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty())
        return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, id, base);
    // from_chars stops at the first character that does not fit, so "12a" is caught by ptr falling
    // short of end; a number too large for int is caught by ec.
    return ec == std::errc() && ptr == end;
}

// Decodes \n, \t, \r and \\; false with a message for any other backslash.
bool Unescape(std::string_view text, std::string& out, std::string& message) {
    out.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 == text.size()) {
            message = "backslash at the end of the text (write \\\\ for a backslash)";
            return false;
        }
        // Steps onto the character after the backslash, so the second half of a pair is not looked
        // at again: two backslashes followed by n give one backslash and a plain n.
        switch (text[++i]) {
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            message = std::string("unknown escape \\") + text[i] + " (write \\\\ for a backslash)";
            return false;
        }
    }
    return true;
}

// Writes text as a literal of plain ASCII, so the generated file does not depend on the compiler's
// source encoding: the bytes C3 A9 become \303\251. Question marks are escaped as well, because
// two in a row can start a trigraph.
void AppendCppLiteral(std::string& out, std::string_view text) {
    out += '"';
    // Reading bytes as unsigned keeps those from 0x80 up positive, so %03o gives three digits.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            // Three octal digits always, so a following digit never joins the escape.
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            out += escape;
        }
    }
    out += '"';
}

} // namespace

// Takes the sequence length and first bits from the lead byte, then adds six bits for each
// following byte. E2 82 AC starts as 2, becomes 0x82 and ends as 0x20AC. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            length = 2;
            value = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3;
            value = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4;
            value = lead & 0x07;
        } else {
            return false;
        }
        // Checked before the loop below reads the following bytes, so a sequence cut off at the
        // end is not read past the text.
        if (i + length > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        // The smallest value that needs each length, indexed by length. C0 80 decodes to 0, below
        // 0x80, and is refused as an overlong form; surrogates and values above 0x10FFFF are
        // refused too.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Handles each line on its own: a bad line adds one error and is skipped, and parsing goes on.
// Rows are appended in file order, unsorted and possibly with repeated ids, which SortStringTable
// deals with.
void ParseStringTable(std::string_view content, const std::string& fileName, std::vector<StringTableRow>& rows,
                      std::vector<std::string>& errors) {
    // A byte order mark would otherwise become part of the first line and spoil its id.
    if (content.substr(0, 3) == "\xEF\xBB\xBF")
        content.remove_prefix(3);
    int lineNumber = 0;
    while (!content.empty()) {
        ++lineNumber;
        const std::size_t newline = content.find('\n');
        std::string_view line = content.substr(0, newline);
        // The last line may lack a newline; the rest of the content is then consumed, which ends
        // the loop.
        content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);

        auto fail = [&](const std::string& message) { errors.push_back(Place(fileName, lineNumber) + ": " + message); };
        // The blank test comes first because front() needs a line that is not empty. A # marks a
        // comment only in the first column.
        if (line.find_first_not_of(" \t") == std::string_view::npos || line.front() == '#')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            fail("expected id, TAB, text");
            continue;
        }
        int id = 0;
        if (!ParseId(line.substr(0, tab), id) || id < kMinStringId || id > kMaxStringId) {
            fail("id must be a number from " + std::to_string(kMinStringId) + " to " + std::to_string(kMaxStringId));
            continue;
        }
        // Only the first tab separates, so later tabs belong to the text, and the text may be
        // empty.
        const std::string_view raw = line.substr(tab + 1);
        // Checking before unescaping is enough, because the escapes produce only ASCII characters.
        if (!IsValidUtf8(raw)) {
            fail("text is not UTF-8");
            continue;
        }
        StringTableRow row{id, {}, fileName, lineNumber};
        std::string message;
        if (!Unescape(raw, row.text, message)) {
            fail(message);
            continue;
        }
        rows.push_back(std::move(row));
    }
}

void SortStringTable(std::vector<StringTableRow>& rows, std::vector<std::string>& errors) {
    // A stable sort keeps rows with the same id in reading order, so the error names the later row
    // and points back to the one before it. Three rows with one id give two errors. Repeated rows
    // stay in the list.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].id == rows[i - 1].id)
            errors.push_back(Place(rows[i].file, rows[i].line) + ": id " + std::to_string(rows[i].id) +
                             " is already given at " + Place(rows[i - 1].file, rows[i - 1].line));
    }
}

std::string GenerateStringTableSource(const std::vector<StringTableRow>& rows) {
    std::string out = "// Generated from resources/strings/*.tsv at build time; edit those files instead.\n"
                      "#include \"resources/string_table.h\"\n\n"
                      "namespace resources {\n\nnamespace {\n\n";
    // C++ has no arrays of length zero, so an empty table becomes a null pointer with count 0,
    // which the same span expression in the generated function accepts.
    if (rows.empty()) {
        out += "constexpr const StringTableEntry* kStrings = nullptr;\nconstexpr std::size_t kCount = 0;\n";
    } else {
        out += "constexpr StringTableEntry kStrings[] = {\n";
        // Rows are written in the order given, so the id order that BuiltInStrings promises comes
        // from the earlier sort.
        for (const auto& row : rows) {
            out += "    {" + std::to_string(row.id) + ", ";
            AppendCppLiteral(out, row.text);
            out += "},\n";
        }
        out += "};\nconstexpr std::size_t kCount = sizeof kStrings / sizeof kStrings[0];\n";
    }
    out += "\n} // namespace\n\n"
           "std::span<const StringTableEntry> BuiltInStrings() {\n"
           "    return {kStrings, kCount};\n"
           "}\n\n} // namespace resources\n";
    return out;
}

} // namespace resources
