// The program's folder, where the test libraries are built beside the test programs.
#pragma once

#include <filesystem>
#include <string>

inline std::string ProgramFolder() {
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

inline constexpr char kTestResourceLibrary[] = "libui_test_resources.so";
inline constexpr char kTestPlainLibrary[] = "libui_test_plain_library.so";
