/*
 * Reads and writes comma-separated text through content_, which holds the whole file. Open loads a
 * file to be read; ReadLine then puts one line into line_, and NextField and its callers eat it
 * from the left. For writing, the Append methods build line_, WriteLine passes it to Write, and
 * the target file changes only when Close commits content_.
 */
#include "Stellwarden/shell/CCsvFile.h"

#include "platform/file_text.h"
#include "platform/number_text.h"

#include <algorithm>
#include <charconv>

namespace {

// Text mode on disk: a UTF-8 byte-order mark is skipped and every line end (CR LF, LF or a CR alone)
// becomes LF, so that no two lines ever run into one.
std::string FromDiskText(const std::string& disk) {
    std::string text;
    text.reserve(disk.size());
    platform::ForEachTextLine(platform::SkipUtf8Bom(disk), [&text](std::string_view line) {
        text += line;
        text += '\n';
    });
    if (!disk.empty() && disk.back() != '\n' && disk.back() != '\r' && !text.empty()) {
        text.pop_back(); // the last line had no line end
    }
    return text;
}

} // namespace

CCsvFile::~CCsvFile() {
    // The result is dropped here, so a caller that must know whether the file was written has to
    // call Close itself.
    Close();
}

bool CCsvFile::Open(bool read, const char* path, std::optional<mode_t> newFileMode) {
    Close();
    mode_ = read ? 1 : 0;
    if (path == nullptr || *path == '\0') {
        return false;
    }
    const std::string target(path);
    if (read) {
        std::string disk;
        if (!readFile_.Open(target, platform::FileAccess::Read, platform::FileCreation::OpenExisting,
                            platform::FileShare::Exclusive) ||
            !readFile_.ReadAll(disk)) {
            readFile_.Close();
            return false;
        }
        content_ = FromDiskText(disk);
    } else {
        if (!writeFile_.Open(target, {}, newFileMode)) {
            return false;
        }
        writing_ = true;
        content_.clear();
    }
    position_ = 0;
    line_.clear();
    return true;
}

bool CCsvFile::Close() {
    bool ok = true;
    if (writing_) {
        ok = writeFile_.Write(content_) && writeFile_.Commit();
        if (!ok) {
            writeFile_.Abort();
        }
        writing_ = false;
    }
    readFile_.Close();
    content_.clear();
    position_ = 0;
    return ok;
}

bool CCsvFile::IsOpen() const {
    return writing_ || readFile_.IsOpen();
}

bool CCsvFile::ReadLine() {
    line_.clear();
    // Content ending in a line feed gives no extra line: after the first line of "a\n" position_
    // is 2, the size. An empty line in between still returns true.
    if (writing_ || position_ >= content_.size()) {
        return false;
    }
    const std::size_t end = content_.find('\n', position_);
    if (end == std::string::npos) {
        line_ = content_.substr(position_);
        position_ = content_.size();
    } else {
        line_ = content_.substr(position_, end - position_);
        position_ = end + 1;
    }
    return true;
}

void CCsvFile::GetLine(std::string& out) const {
    out = line_;
}

bool CCsvFile::NextField(std::string& field) {
    field.clear();
    // A comma at the end opens no further field: "a," gives "a" and then false, while "a,,b" gives
    // "a", an empty field and "b".
    if (line_.empty()) {
        return false;
    }
    // In UTF-8 no byte of a multi-byte character equals the comma, so the first comma byte is a separator.
    const std::size_t comma = line_.find(',');
    if (comma == std::string::npos) {
        field.swap(line_);
        line_.clear();
    } else {
        field = line_.substr(0, comma);
        line_.erase(0, comma + 1);
    }
    return true;
}

int CCsvFile::NextInt(int defaultValue) {
    std::string field;
    // The default stands only for a field missing at the end of the line; an empty field between
    // commas goes to ParseLeadingInt.
    return NextField(field) ? platform::ParseLeadingInt(field) : defaultValue;
}

bool CCsvFile::ReadKeyValue(const char* key, int* value) {
    std::string field;
    NextField(field);
    // Both fields are consumed and the number is stored even when the key differs, so another key
    // cannot be tried on the same line.
    const int number = NextInt(0);
    if (value != nullptr) {
        *value = number;
    }
    return field == (key != nullptr ? key : "");
}

void CCsvFile::AppendKeyValue(const char* key, int value) {
    char digits[16];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    line_ += key != nullptr ? key : "";
    line_ += ',';
    line_.append(digits, result.ptr);
    line_ += ',';
}

void CCsvFile::AppendText(const char* text) {
    if (text != nullptr) {
        line_ += text;
    }
}

bool CCsvFile::WriteLine() {
    // "a,1,," is written as "a,1", and a line of commas alone becomes an empty line.
    const std::size_t end = line_.find_last_not_of(',');
    line_.resize(end == std::string::npos ? 0 : end + 1);
    line_ += '\n';
    const bool ok = Write(line_);
    line_.clear();
    return ok;
}

bool CCsvFile::WriteString(const char* text) {
    return Write(text != nullptr ? text : "");
}

void CCsvFile::Rewind() {
    position_ = 0;
}

bool CCsvFile::Write(std::string_view text) {
    if (!writing_) {
        return false;
    }
    // Text mode on disk: each line break is written as CR LF; after a rewind the text overwrites.
    std::string disk;
    disk.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '\n') {
            disk += '\r';
        }
        disk += c;
    }
    // With "abcdef" stored and position_ 0, "xy\n" becomes 4 bytes that replace "abcd" and leave
    // "ef" behind them. At the end of the content the overlap is 0 and the text is appended.
    const std::size_t overlap = std::min(disk.size(), content_.size() - position_);
    content_.replace(position_, overlap, disk);
    position_ += disk.size();
    return true;
}
