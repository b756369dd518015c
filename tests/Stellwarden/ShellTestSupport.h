#pragma once
// Shared pieces of the shell tests: a program folder, common application-data folder, lock folder and
// runtime folder of the test's own, so that parallel tests and processes never meet.

#include "tests/platform/test_support.h"

#include <sys/stat.h>

namespace shelltest {

using platform::test::ReadFile;
using platform::test::ScopedEnv;
using platform::test::TempDir;
using platform::test::WriteFile;

struct ShellFolders {
    TempDir program;  // stands for the program's folder (HLVCtrlEnv.ini, resource library)
    TempDir dataHome; // the common application-data folder
    TempDir locks;
    TempDir runtime;
    ScopedEnv dataHomeEnv{"XDG_DATA_HOME", dataHome.Path()};
    ScopedEnv lockEnv{"STELL_LOCK_DIR", locks.Path()};
    ScopedEnv runtimeEnv{"STELL_RUNTIME_DIR", runtime.Path()};

    // The data folder when HLVCtrlEnv.ini names none.
    std::string DefaultDataFolder() const { return dataHome.Path() + "/Vantrel/(Zellan) Quennet"; }
};

// Permission bits (with set-group-ID) of path, -1 when it does not exist.
inline int ModeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

inline bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace shelltest
