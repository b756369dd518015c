#pragma once
// Reading and replacing the table files (with the retries on sharing violations), shared by both tables.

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

// Number of lines in content: CR LF and LF both end a line, a last line without a line end counts, empty content
// has none.
size_t CountLines(std::string_view content);

// Calls onLine(line) for each line of content, without its line end.
template <typename OnLine> void ForEachLine(std::string_view content, OnLine&& onLine) {
    while (!content.empty()) {
        const size_t end = content.find('\n');
        std::string_view line = content.substr(0, end);
        content.remove_prefix(end == std::string_view::npos ? content.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        onLine(line);
    }
}
