// Build step: make_string_table <output.cpp> <file.tsv>...
// Reads every string table file and writes the C++ source of the built-in table; any fault fails the build.
#include "resources/tools/string_table_source.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: make_string_table <output.cpp> <file.tsv>...\n";
        return 2;
    }
    std::vector<resources::StringTableRow> rows;
    std::vector<std::string> errors;
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            errors.push_back(std::string(argv[i]) + ": cannot be read");
            continue;
        }
        std::ostringstream content;
        content << in.rdbuf();
        resources::ParseStringTable(content.str(), argv[i], rows, errors);
    }
    resources::SortStringTable(rows, errors);
    if (!errors.empty()) {
        for (const auto& error : errors)
            std::cerr << error << '\n';
        return 1;
    }
    const std::string source = resources::GenerateStringTableSource(rows);
    // Leave an unchanged file alone so that nothing recompiles.
    {
        std::ifstream old(argv[1], std::ios::binary);
        std::ostringstream oldContent;
        oldContent << old.rdbuf();
        if (old && oldContent.str() == source)
            return 0;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << source;
    out.close();
    if (!out) {
        std::cerr << argv[1] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
