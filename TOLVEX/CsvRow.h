#pragma once
// Field-level rules shared by the monitor and group rows: escaping, the field reader, integers and bounded texts.

#include <cstddef>
#include <string>
#include <string_view>

// Appends text escaped for a row: CR and LF become a blank, "," becomes "\," and "\" becomes "\\".
void EscapeCsvField(std::string_view text, std::string* out);

// Reads the fields of one line in order. The first field always exists (an empty line has one empty field);
// a further field exists only after a comma that no backslash escapes and that is not the line's last character.
class CsvFieldReader {
public:
    explicit CsvFieldReader(std::string_view line) : line_(line) {}

    // True while a next field exists.
    bool HasField() const { return hasField_; }

    // Returns the next field unescaped ("\," and "\\" give the second character, any other "\" stays);
    // an empty text when there is no next field. The view lives until the next read.
    std::string_view ReadCsvField();

    // The next field as an integer (ParseCsvInt); 0 when there is none.
    int ReadInt();

private:
    std::string_view line_;
    std::string unescaped_; // holds a field that had escapes
    size_t pos_ = 0;
    bool hasField_ = true;
};

// Reads an integer like the C library's decimal conversion: leading blanks, optional sign, digits up to the first
// other character; empty or non-numeric reads as 0, values beyond int saturate.
int ParseCsvInt(std::string_view field);

// Appends value in signed decimal.
void AppendInt(int value, std::string* out);

// Length of text cut to at most maxBytes bytes without splitting a UTF-8 character.
size_t Utf8CutLength(std::string_view text, size_t maxBytes);

// Copies text into dest[destSize], cut to destSize - 1 bytes on a character boundary, NUL-terminated and the rest
// of dest zeroed.
void CopyBoundedText(char* dest, size_t destSize, std::string_view text);

// The text held in a fixed buffer: up to its NUL, never past the buffer.
std::string_view FixedText(const char* buffer, size_t size);

// Copies a fixed text buffer into another of the same width (record to record).
template <size_t N> void CopyFixedText(char (&dest)[N], const char (&src)[N]) {
    CopyBoundedText(dest, N, FixedText(src, N));
}
