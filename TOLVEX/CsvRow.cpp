#include "TOLVEX/CsvRow.h"

#include "platform/number_text.h"

#include <charconv>
#include <cstring>

char* EscapeCsvField(std::string_view text, char* out) {
    // Bytes of multi-byte UTF-8 characters are all 0x80 or above, so they never meet the escaped characters.
    for (const char c : text) {
        switch (c) {
        case '\r':
        case '\n':
            *out++ = ' ';
            break;
        case ',':
        case '\\':
            *out++ = '\\';
            *out++ = c;
            break;
        default:
            *out++ = c;
        }
    }
    return out;
}

void CsvRowWriter::Separate(size_t room) {
    if (kSize - used_ < room + 1) {
        Flush();
    }
    if (rowStarted_) {
        buffer_[used_++] = ',';
    }
    rowStarted_ = true;
}

void CsvRowWriter::LongInt(int value) {
    Separate(11);
    used_ = static_cast<size_t>(std::to_chars(buffer_ + used_, buffer_ + kSize, value).ptr - buffer_);
}

void CsvRowWriter::Text(std::string_view text) {
    // Escaping at most doubles the text; a text too long for the buffer goes through a string of its own.
    if (2 * text.size() >= kSize) {
        std::string escaped(2 * text.size(), '\0');
        escaped.resize(static_cast<size_t>(EscapeCsvField(text, escaped.data()) - escaped.data()));
        Raw(escaped);
        return;
    }
    Separate(2 * text.size());
    used_ = static_cast<size_t>(EscapeCsvField(text, buffer_ + used_) - buffer_);
}

void CsvRowWriter::Raw(std::string_view text) {
    if (text.size() >= kSize) {
        Separate(0);
        Flush();
        out_->append(text);
        return;
    }
    Separate(text.size());
    text.copy(buffer_ + used_, text.size());
    used_ += text.size();
}

void CsvRowWriter::EndRow() {
    if (kSize - used_ < 2) {
        Flush();
    }
    buffer_[used_++] = '\r';
    buffer_[used_++] = '\n';
    rowStarted_ = false;
}

void CsvRowWriter::Flush() {
    out_->append(buffer_, used_);
    used_ = 0;
}

std::string_view CsvFieldReader::ReadCsvField() {
    if (!hasField_) {
        return {};
    }
    // Most fields have no backslash: they are returned as a view of the line.
    const size_t start = pos_;
    size_t stop = start;
    while (stop < line_.size() && line_[stop] != ',' && line_[stop] != '\\') {
        ++stop;
    }
    if (stop == line_.size() || line_[stop] == ',') {
        pos_ = stop + 1;
        hasField_ = pos_ < line_.size();
        return line_.substr(start, stop - start);
    }
    // Copy the runs between backslashes, unescaping as we go.
    unescaped_.assign(line_.substr(start, stop - start));
    const size_t size = line_.size();
    pos_ = stop;
    while (pos_ < size) {
        const char c = line_[pos_];
        if (c == ',') {
            ++pos_;
            hasField_ = pos_ < size;
            return unescaped_;
        }
        if (c == '\\') {
            const bool escape = pos_ + 1 < size && (line_[pos_ + 1] == ',' || line_[pos_ + 1] == '\\');
            unescaped_.push_back(line_[escape ? pos_ + 1 : pos_]);
            pos_ += escape ? 2 : 1;
            continue;
        }
        size_t run = pos_;
        while (run < size && line_[run] != ',' && line_[run] != '\\') {
            ++run;
        }
        unescaped_.append(line_.substr(pos_, run - pos_));
        pos_ = run;
    }
    hasField_ = false;
    return unescaped_;
}

int ParseCsvInt(std::string_view field) {
    return platform::ParseLeadingInt(field);
}

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Length of the character a lead byte starts; 1 for anything that does not start a multi-byte character.
size_t SequenceLength(char c) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0xF0 && b <= 0xF7) {
        return 4;
    }
    if (b >= 0xE0) {
        return b <= 0xEF ? 3 : 1;
    }
    if (b >= 0xC0) {
        return 2;
    }
    return 1;
}

} // namespace

size_t Utf8CutLength(std::string_view text, size_t maxBytes) {
    if (text.size() <= maxBytes) {
        return text.size();
    }
    if (!IsContinuation(text[maxBytes])) {
        return maxBytes;
    }
    // Step back over at most three continuation bytes to the lead byte of the character the cut would split.
    size_t start = maxBytes;
    while (start > 0 && maxBytes - start < 3 && IsContinuation(text[start])) {
        --start;
    }
    if (!IsContinuation(text[start]) && start + SequenceLength(text[start]) > maxBytes) {
        return start;
    }
    return maxBytes; // not a well-formed character: a plain byte cut splits nothing
}

void CopyBoundedText(char* dest, size_t destSize, std::string_view text) {
    if (destSize == 0) {
        return;
    }
    const size_t length = Utf8CutLength(text, destSize - 1);
    if (length > 0) {
        std::memcpy(dest, text.data(), length);
    }
    std::memset(dest + length, 0, destSize - length);
}

std::string_view FixedText(const char* buffer, size_t size) {
    return std::string_view(buffer, strnlen(buffer, size));
}
