#pragma once
// A file the operator picks in a save dialog that is a symbolic link of his to a file in another folder (a file
// there already, or a name that leads nowhere yet), and what a save through it must leave: the file where the
// link leads saved, the link as it was, nothing else made beside either.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace stelltest {

class PickedLink {
public:
    static constexpr char kOldContent[] = "old content\r\n";

    // The link folder/<name>.picked/<name> to folder/<name>.saved/<name>, which holds kOldContent when
    // fileThere.
    PickedLink(const std::string& folder, const std::string& name, bool fileThere = true)
        : link_(folder + "/" + name + ".picked/" + name), target_(folder + "/" + name + ".saved/" + name) {
        std::filesystem::create_directories(folder + "/" + name + ".picked");
        std::filesystem::create_directories(folder + "/" + name + ".saved");
        if (fileThere) {
            std::ofstream(target_, std::ios::binary) << kOldContent;
        }
        std::filesystem::create_symlink(target_, link_);
    }

    // The path the save dialog gives back.
    const std::string& Link() const { return link_; }
    // Where it leads.
    const std::string& Target() const { return target_; }
    // What the save wrote there.
    std::string Saved() const {
        std::ifstream in(target_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    ::testing::AssertionResult SavedThrough() const {
        namespace fs = std::filesystem;
        if (!fs::is_symlink(link_) || fs::read_symlink(link_) != target_) {
            return ::testing::AssertionFailure() << link_ << " is no longer the link to " << target_;
        }
        if (!fs::is_regular_file(fs::symlink_status(target_)) || Saved().empty() || Saved() == kOldContent) {
            return ::testing::AssertionFailure() << "nothing saved to " << target_;
        }
        for (const std::string& path : {link_, target_}) {
            const fs::path folder = fs::path(path).parent_path();
            if (std::distance(fs::directory_iterator(folder), fs::directory_iterator()) != 1) {
                return ::testing::AssertionFailure() << "more than the file in " << folder;
            }
        }
        return ::testing::AssertionSuccess();
    }

private:
    std::string link_;
    std::string target_;
};

} // namespace stelltest
