// A model's calibration script: a comma-separated text file, one keyword and its arguments a line. Reading the
// file into the engine's line table, splitting a line into fields, and reading numeric arguments.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The engine's table sizes. A script that does not fit is refused whole, so that no command runs cut short.
inline constexpr int kScriptMaxLines = 1024;
inline constexpr int kScriptMaxFields = 20;
inline constexpr int kScriptMaxFieldLength = 99;
inline constexpr int kScriptMaxPhysicalLine = 999;

// One stored line: field 0 the keyword, then its arguments.
using ScriptLine = std::vector<std::string>;

// Splits line into fields: a double quote switches quoting on or off and is dropped; a comma outside quotes ends
// a field, a carriage return ends one anywhere; a line feed that ends the last field is dropped. Returns the
// number of separators (fields = result + 1).
int split_csv_line(std::string_view line, std::vector<std::string>& fields);

// What reading a script file gave.
struct ScriptFile {
    bool opened = false;
    std::vector<ScriptLine> lines; // comment lines ("//" at the start) are not stored
    int oversizedLine = 0;         // 1-based physical line that exceeds the tables, 0 when all fit
    std::string lastPhysicalLine;  // the last line read, without its line end
};

// Reads the script at path (LF or CR LF lines). A file that does not open gives opened false; a line beyond the
// tables stops the read with oversizedLine set and no lines kept.
ScriptFile ReadScriptFile(const std::string& path);

// A numeric argument: leading blanks skipped, an optional sign, then decimal digits up to the first other
// character; 0 when there is no number. Values beyond int are held at its limits.
int ScriptInt(std::string_view field);
// A real argument: leading blanks skipped, then a decimal number; 0 when there is none.
double ScriptReal(std::string_view field);
