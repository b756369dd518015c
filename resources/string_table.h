// The texts of the program's string table, compiled in from resources/strings/*.tsv at build time.
#pragma once

#include <span>

namespace resources {

struct StringTableEntry {
    int id;
    const char* text; // UTF-8, NUL-terminated
};

// Every built-in text, sorted by id, each id once.
std::span<const StringTableEntry> BuiltInStrings();

} // namespace resources
