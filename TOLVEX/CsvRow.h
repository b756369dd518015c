#pragma once
// Field-level rules shared by the monitor and group rows: escaping, the field reader, integers and bounded texts.

#include <cstddef>
#include <string>
#include <string_view>

// Writes text escaped for a row to out, which has room for twice its length: CR and LF become a blank, ","
// becomes "\," and "\" becomes "\\". Returns the end of what was written.
char* EscapeCsvField(std::string_view text, char* out);

// Appends the fields of rows to a text, separated by commas, through a small buffer.
class CsvRowWriter {
public:
    explicit CsvRowWriter(std::string* out) : out_(out) {}
    ~CsvRowWriter() { Flush(); }
    CsvRowWriter(const CsvRowWriter&) = delete;
    CsvRowWriter& operator=(const CsvRowWriter&) = delete;

    void Int(int value) {
        // Most fields hold -1 or a single digit.
        if (value >= -1 && value <= 9 && kSize - used_ > 3) {
            if (rowStarted_) {
                buffer_[used_++] = ',';
            }
            rowStarted_ = true;
            if (value < 0) {
                buffer_[used_++] = '-';
                value = 1;
            }
            buffer_[used_++] = static_cast<char>('0' + value);
            return;
        }
        LongInt(value);
    }
    void Text(std::string_view text); // escaped
    void Raw(std::string_view text);  // as it is
    void Bool(int value) { Raw(value ? "true" : "false"); }
    // Ends the row with CR LF; the next field starts a new row.
    void EndRow();
    void Flush();

private:
    static constexpr size_t kSize = 4096;
    void Separate(size_t room);
    void LongInt(int value);

    std::string* out_;
    bool rowStarted_ = false;
    size_t used_ = 0;
    char buffer_[kSize];
};

// Reads an integer like the C library's decimal conversion: leading blanks, optional sign, digits up to the first
// other character; empty or non-numeric reads as 0, values beyond int saturate.
int ParseCsvInt(std::string_view field);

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
    int ReadInt() {
        if (!hasField_) {
            return 0;
        }
        // Fast path for the usual field: an optional minus sign and up to nine digits, then a comma or the end.
        size_t i = pos_;
        const size_t size = line_.size();
        const bool negative = i < size && line_[i] == '-';
        i += negative ? 1 : 0;
        const size_t firstDigit = i;
        int value = 0;
        while (i < size && i - firstDigit < 9 && line_[i] >= '0' && line_[i] <= '9') {
            value = value * 10 + (line_[i] - '0');
            ++i;
        }
        if (i > firstDigit && (i == size || line_[i] == ',')) {
            pos_ = i + 1;
            hasField_ = pos_ < size;
            return negative ? -value : value;
        }
        return ParseCsvInt(ReadCsvField());
    }

private:
    std::string_view line_;
    std::string unescaped_; // holds a field that had escapes
    size_t pos_ = 0;
    bool hasField_ = true;
};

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
