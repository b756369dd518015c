#pragma once
// A new empty folder below the temporary folder, removed with everything in it at the end.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace stelltest {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "stell-test")
        : TempFolder(prefix, std::filesystem::temp_directory_path()) {}
    // Below parent instead: for tests that point TMPDIR at folders that end before the process does.
    TempFolder(const std::string& prefix, const std::filesystem::path& parent) {
        std::string pattern = (parent / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("no temporary folder");
        }
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        // A test may have taken its own rights away to see a write fail.
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    std::string operator/(const std::string& name) const { return File(name); }

private:
    std::string path_;
};

} // namespace stelltest
