#pragma once
// Reading and replacing the table files, with the retries on sharing violations.

#include <string>
#include <string_view>
#include <vector>

// Reads the whole file at path under deny-write sharing. Returns false with error empty when no file exists there,
// false with error set (naming the file and the cause) when it cannot be opened or read.
bool ReadTableFile(const std::string& path, std::string* content, std::string* error);

// Replaces the file at path with content under exclusive sharing: content goes to a temporary file beside it,
// which is renamed over the old one only when every byte was written. On failure the old file stays whole and
// error names the file and the cause.
bool WriteTableFile(const std::string& path, std::string_view content, std::string* error);

// Splits file content into lines: CR LF and LF both end a line, a last line without a line end counts, and
// an empty content has no line.
std::vector<std::string_view> SplitLines(std::string_view content);
