// Files for the Quadrelle tests: a temporary folder, whole-file reads and writes, and the program's folder.
#pragma once

#include "support/TempFolder.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quadrelle_test {

// A fresh folder under the temp folder, removed with everything in it.
using TempFolder = stelltest::TempFolder;

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The folder of the running test program: the program's folder, where the library and its files are.
inline std::string ProgramFolder() {
    return std::filesystem::canonical("/proc/self/exe").parent_path().string();
}

// The lines of a text, without their line ends.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// The names of the "[Model <name>]" sections of a model data file, in file order.
inline std::vector<std::string> ModelSectionNames(const std::string& dataText) {
    std::vector<std::string> names;
    const std::string prefix = "[Model ";
    for (const std::string& line : Lines(dataText)) {
        if (line.rfind(prefix, 0) == 0 && line.back() == ']') {
            names.push_back(line.substr(prefix.size(), line.size() - prefix.size() - 1));
        }
    }
    return names;
}

} // namespace quadrelle_test
