// Reading the string table files (resources/strings/*.tsv) and writing the C++ source that holds them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace resources {

// One text of the table and where it was written.
struct StringTableRow {
    int id = 0;
    std::string text;
    std::string file;
    int line = 0;
};

inline constexpr int kMinStringId = 1;
inline constexpr int kMaxStringId = 65535;

// Parses one file: "id<TAB>text" lines, '#' comment lines and blank lines. The id is decimal or 0x-hex;
// the text may hold the escapes \n, \t, \r and \\. Appends the rows found; each fault is appended to
// errors as "file:line: message".
void ParseStringTable(std::string_view content, const std::string& fileName, std::vector<StringTableRow>& rows,
                      std::vector<std::string>& errors);

// Sorts the rows by id; each id given twice is appended to errors with both places.
void SortStringTable(std::vector<StringTableRow>& rows, std::vector<std::string>& errors);

// The C++ source that defines resources::BuiltInStrings() (resources/string_table.h) over sorted rows.
std::string GenerateStringTableSource(const std::vector<StringTableRow>& rows);

// True when text is well-formed UTF-8 (no overlong forms, surrogates or values above U+10FFFF).
bool IsValidUtf8(std::string_view text);

} // namespace resources
