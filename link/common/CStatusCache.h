#pragma once
// The status cache: Caskeline.ini in the user's temporary folder, into which every value read or set
// is also written, in the section of the library ("Brevmoor" or "Caskeline"). Nothing reads it.

#include <string>
#include <string_view>

#include "link/common/LinkKind.h"

class CStatusCache {
public:
    // The cache of the library in the temporary folder of the platform layer.
    explicit CStatusCache(LinkKind kind);
    CStatusCache(std::string section, std::string tempFolder);

    // Writes key=value into the library's section, creating the temporary folder when missing.
    // Nothing happens without a key or a temporary folder.
    void Write(std::string_view key, std::string_view value) const;

    std::string Path() const;
    const std::string& Section() const { return section_; }

private:
    std::string section_;
    std::string tempFolder_;
};
