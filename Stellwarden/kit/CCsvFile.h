#pragma once
// Reader and writer of the program's comma-separated text files: one line at a time in a buffer, fields
// taken off its front when reading and appended to it when writing ("KEY,value," pairs). No quoting: a
// field never holds a comma. On disk lines end with CR LF; the reader accepts LF and a CR alone as well,
// and skips a UTF-8 byte-order mark. A file is read neither through a symbolic link at its name (unless
// the operator picked it) nor above platform::kMaxDataFileSize.

#include "platform/shared_file.h"

#include <optional>
#include <string>
#include <sys/types.h>

class CCsvFile {
public:
    CCsvFile() = default;
    // Closes the file if it is open (a written file is saved).
    ~CCsvFile();
    CCsvFile(const CCsvFile&) = delete;
    CCsvFile& operator=(const CCsvFile&) = delete;

    // Opens path for reading (it must exist) or for writing (created, or emptied). The file is shared with
    // nobody while open; an open that finds it in use waits 100 ms and tries again, at most 101 more times.
    // A written file replaces the old one only when it is closed, so a failed write leaves the old file whole.
    // A file created by writing gets newFileMode when given (an existing file keeps its mode).
    bool Open(bool read, const char* path, std::optional<mode_t> newFileMode = std::nullopt);
    // Opens a file that the operator picked in a file dialog for reading: as Open(true, path), but a
    // symbolic link that he chose is followed.
    bool OpenPicked(const char* path);
    // Opens a file that the operator picked in a file dialog for writing: as Open(false, path, newFileMode), but
    // the file is saved where the symbolic links he chose lead (the links stay).
    bool OpenPickedForWriting(const char* path, std::optional<mode_t> newFileMode = std::nullopt);
    // The errno of the last Open that failed, 0 after one that succeeded: ENOENT a missing file, EFBIG one
    // larger than any file of the program (callers report it as a damaged file), ELOOP a symbolic link,
    // EWOULDBLOCK a file still in use after the retries.
    int Error() const { return error_; }
    // Closes the file; a written file is saved then. False when writing or saving failed.
    bool Close();
    bool IsOpen() const;

    // Reads the next line, without its line end, into the buffer; false at the end of the file (the buffer
    // is then empty).
    bool ReadLine();
    // The whole remaining buffer; the buffer stays.
    void GetLine(std::string& out) const;
    // Takes the text before the first comma off the buffer (the whole buffer when it has none); false, and
    // an empty field, when the buffer is empty.
    bool NextField(std::string& field);
    // The next field as a decimal number (leading blanks and a sign allowed, reading stops at the first
    // non-digit, 0 without digits); defaultValue when there is no field.
    int NextInt(int defaultValue);
    // Takes a key field and an integer (NextInt with 0) into value, whether or not the key matches; true
    // exactly when the key field equals key byte for byte.
    bool ReadKeyValue(const char* key, int* value);

    // Appends "key,value," to the buffer.
    void AppendKeyValue(const char* key, int value);
    // Appends text to the buffer unchanged.
    void AppendText(const char* text);
    // Writes the buffer without its trailing commas as one line and empties the buffer. The lines are
    // kept until Close saves them: false here when the file is not open for writing, and a failed save
    // makes Close false (the destructor cannot tell anyone, so writers call Close).
    bool WriteLine();
    // Writes text unchanged (a line break in it is written as CR LF); the buffer stays. False as WriteLine.
    bool WriteString(const char* text);

    // Moves back to the start of the file.
    void Rewind();

private:
    // Closes what is open and starts afresh in mode; false for a missing path.
    bool Restart(int mode, const char* path);
    bool OpenForReading(const char* path, platform::FileLinks links);
    bool OpenForWriting(const char* path, std::optional<mode_t> newFileMode, platform::FileLinks links);
    bool Write(std::string_view text);

    int mode_ = 1; // 1 read, 0 write
    int error_ = 0;
    std::string line_;

    platform::SharedFile readFile_;
    std::string content_; // read: the file's bytes after a byte-order mark; write: what is written so far
    std::size_t position_ = 0;
    platform::AtomicFile writeFile_;
    bool writing_ = false;
};
