#pragma once
// Reading and replacing the table files (with the retries on sharing violations), shared by both tables.

#include "platform/file_text.h"

#include <string>
#include <string_view>

// Checks path (empty: unknownText), remembers it in rememberedPath and reads the whole file. Fails without a
// text when no file exists at path; other failures set the last-error text (naming the file and the cause).
bool ReadTableText(const std::string& path, const char* unknownText, std::string* rememberedPath, std::string* content);

// Checks path (empty: unknownText), remembers it in rememberedPath and replaces the file with content: the bytes
// go to a temporary file beside it, renamed over the old one only when all were written, so a failure leaves the
// old file whole. Failures set the last-error text.
bool WriteTableText(const std::string& path, const char* unknownText, std::string* rememberedPath,
                    std::string_view content);

// Number of lines in content, as ForEachLine finds them.
size_t CountLines(std::string_view content);

// Calls onLine(line) for each line of content without its line end: a UTF-8 byte-order mark at the start is
// skipped; CR LF, LF and a CR alone each end a line; a last line without a line end counts, empty content has
// none.
template <typename OnLine> void ForEachLine(std::string_view content, OnLine&& onLine) {
    platform::ForEachTextLine(platform::SkipUtf8Bom(content), onLine);
}
