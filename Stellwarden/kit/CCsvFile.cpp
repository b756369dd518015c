/*
 * Works on a copy of the whole file in content_, with position_ as the place of the next read or
 * write and line_ as the line in hand. Reading loads everything at the open; ReadLine then fills
 * line_ and the field methods eat it from the front. Writing goes the other way: the append
 * methods build line_, WriteLine moves it into content_, and only Close puts content_ on disk.
 */
#include "Stellwarden/kit/CCsvFile.h"

#include "platform/file_text.h"
#include "platform/number_text.h"

#include <algorithm>
#include <cerrno>
#include <charconv>

CCsvFile::~CCsvFile() {
    Close();
}

bool CCsvFile::Open(bool read, const char* path, std::optional<mode_t> newFileMode) {
    return read ? OpenForReading(path, platform::FileLinks::Refuse)
                : OpenForWriting(path, newFileMode, platform::FileLinks::Refuse);
}

bool CCsvFile::OpenPicked(const char* path) {
    return OpenForReading(path, platform::FileLinks::Follow);
}

bool CCsvFile::OpenPickedForWriting(const char* path, std::optional<mode_t> newFileMode) {
    return OpenForWriting(path, newFileMode, platform::FileLinks::Follow);
}

bool CCsvFile::OpenForWriting(const char* path, std::optional<mode_t> newFileMode, platform::FileLinks links) {
    if (!Restart(0, path)) {
        return false;
    }
    if (!writeFile_.Open(path, {}, newFileMode, links)) {
        error_ = writeFile_.Error();
        return false;
    }
    writing_ = true;
    error_ = 0;
    return true;
}

bool CCsvFile::Restart(int mode, const char* path) {
    // Reusing the object first closes the earlier file, which saves it if it was being written.
    Close();
    mode_ = mode;
    line_.clear();
    // Preset so that a null or empty path reports a missing file; the open that follows overwrites
    // it.
    error_ = ENOENT;
    return path != nullptr && *path != '\0';
}

bool CCsvFile::OpenForReading(const char* path, platform::FileLinks links) {
    if (!Restart(1, path)) {
        return false;
    }
    // The file stays open after its bytes are in memory, which keeps others out until Close.
    if (!readFile_.Open(path, platform::FileAccess::Read, platform::FileCreation::OpenExisting,
                        platform::FileShare::Exclusive, {}, links) ||
        !readFile_.ReadAll(content_)) {
        error_ = readFile_.Error();
        readFile_.Close();
        content_.clear();
        return false;
    }
    // The lines are taken from the bytes as they are, one at a time: no second copy of the file.
    content_.erase(0, content_.size() - platform::SkipUtf8Bom(content_).size());
    error_ = 0;
    return true;
}

bool CCsvFile::Close() {
    bool ok = true;
    if (writing_) {
        // A failed write skips the commit, so incomplete text never replaces the old file.
        ok = writeFile_.Write(content_) && writeFile_.Commit();
        if (!ok) {
            writeFile_.Abort();
        }
        // Cleared after a failure too: a second Close, such as the destructor's, saves nothing and
        // returns true.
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
    // A line end at the very end of the file gives no extra empty line, as position_ then equals
    // the size.
    if (writing_ || position_ >= content_.size()) {
        return false;
    }
    // Text mode: CR LF, LF and a CR alone each end a line, so that no two lines ever run into one.
    const std::size_t end = content_.find_first_of("\r\n", position_);
    if (end == std::string::npos) {
        line_.assign(content_, position_);
        position_ = content_.size();
    } else {
        line_.assign(content_, position_, end - position_);
        // CR LF counts as one end: in "A\r\nB" the next line starts at 3, in "A\rB" at 2.
        const bool crLf = content_[end] == '\r' && end + 1 < content_.size() && content_[end + 1] == '\n';
        position_ = end + (crLf ? 2 : 1);
    }
    return true;
}

void CCsvFile::GetLine(std::string& out) const {
    out = line_;
}

bool CCsvFile::NextField(std::string& field) {
    field.clear();
    // An empty field between commas still counts, but nothing after the last comma does: "A,,B,"
    // gives "A", "" and "B", then false.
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
    // The default stands only for a missing field; an empty one between two commas gives 0.
    return NextField(field) ? platform::ParseLeadingInt(field) : defaultValue;
}

bool CCsvFile::ReadKeyValue(const char* key, int* value) {
    std::string field;
    // Both fields are used up even when the key differs, so the same pair cannot be tried against
    // another key. On an empty buffer the key is empty and the number 0.
    NextField(field);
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
    // "A,1,B,2," is written as "A,1,B,2"; a buffer of nothing but commas becomes an empty line.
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
    // The buffer is untouched, so fields not yet taken from the current line can still be read.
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
    // At the end of the text the overlap is 0 and this appends. After a rewind it replaces as many
    // bytes as it writes, and older bytes beyond them stay.
    const std::size_t overlap = std::min(disk.size(), content_.size() - position_);
    content_.replace(position_, overlap, disk);
    position_ += disk.size();
    return true;
}
