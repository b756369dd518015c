// Helpers of the kit's tests: the program's folder with the test libraries, and temporary folders.
#pragma once

#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

inline std::string ProgramFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

inline constexpr char kTestResourceLibrary[] = "libui_test_resources.so";
inline constexpr char kTestPlainLibrary[] = "libui_test_plain_library.so";

// A new empty folder below the temporary folder, removed with everything in it at the end.
using TempFolder = stelltest::TempFolder;
