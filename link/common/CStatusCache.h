#pragma once
// The status cache: Caskeline.ini in the user's temporary folder, into which every value read or set
// is also written, in the section of the library ("Brevmoor" or "Caskeline"). Nothing reads it.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "link/common/LinkKind.h"

struct stat;

class CStatusCache {
public:
    // The cache of the library in the temporary folder of the platform layer.
    explicit CStatusCache(LinkKind kind);
    CStatusCache(std::string section, std::string tempFolder);
    ~CStatusCache();
    CStatusCache(const CStatusCache&) = delete;
    CStatusCache& operator=(const CStatusCache&) = delete;

    // Writes key=value into the library's section, creating the temporary folder when missing. The file is
    // rewritten in place and flushed to the system, without a sync or a rename: nothing reads it, and a
    // keyword read must not pay for the safety of a data file. A value this cache wrote last into a file
    // that nobody changed since is there already and is not written again. Nothing happens without a key or
    // a temporary folder.
    void Write(std::string_view key, std::string_view value);

    std::string Path() const;
    const std::string& Section() const { return section_; }

private:
    // What identifies one state of the file: a write by anyone changes it.
    struct Stamp {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modifiedNs = 0;
        bool operator==(const Stamp&) const = default;
    };
    static Stamp StampOf(const struct stat& st);
    // True when the file this cache wrote last is unchanged and still linked, so still the one at the path
    // (asked of the open file: cheaper than a look-up of the path at every value).
    bool IsAsWritten() const;
    // Holds the file at the path open and takes its stamp; false when it cannot.
    bool HoldWrittenFile();
    void ReleaseWrittenFile();

    std::string section_;
    std::string tempFolder_;
    std::string path_;
    int writtenFd_ = -1;                                     // the file this cache wrote last (read-only)
    Stamp written_;                                          // that file as this cache's last write left it
    std::map<std::string, std::string, std::less<>> values_; // what this cache wrote into that file
};
