#pragma once
// A save run in a child process that is killed (SIGKILL, as a crash or an operator's kill would end it) when it
// reaches a fault point, and the names a folder then holds.

#include "platform/fault_point.h"
#include "support/ForkedChild.h"
#include "tests/platform/test_support.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace savetest {

using platform::test::ReadFile;
using platform::test::WriteFile;
using Strings = std::vector<std::string>;

// Runs save in a child process that dies at the first fault point named point; true when it died there.
inline bool KilledAt(std::string_view point, const std::function<void()>& save) {
    const std::string stopAt(point);
    stelltest::ForkedChild child([&](const stelltest::ChildChannel&) {
        platform::SetFaultPointHandler([&stopAt](std::string_view reached) {
            if (reached == stopAt) {
                ::raise(SIGKILL);
            }
        });
        save();
        return 0; // the point was never reached
    });
    return child.Wait() == -1;
}

// Every name in folder and below it, as a path from folder, hidden ones included, sorted.
inline std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ignored)) {
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace savetest
