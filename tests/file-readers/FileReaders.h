#pragma once
// The program's readers of the files that an operator picks or that the data folder holds, in one table, so that
// the fuzzer and the seed-corpus test run each of them over a file as the program runs it.

#include <string>
#include <string_view>
#include <vector>

namespace filereaders {

struct FileReader {
    const char* name;
    const char* fileName; // where below a folder the program reads this kind of file
    // Reads the file at fileName below folder as the program does. True when the reader took the file as sound
    // (or, for a format that takes any line, when it found an entry in it).
    bool (*read)(const std::string& folder);
};

const std::vector<FileReader>& FileReaders();

// The reader of that name; nullptr when there is none.
const FileReader* FindFileReader(std::string_view name);

// The path of reader's file below folder.
std::string FilePathOf(const FileReader& reader, const std::string& folder);

// Writes bytes as reader's file below folder (making the folders on the way) and reads it.
bool ReadBytes(const FileReader& reader, const std::string& folder, std::string_view bytes);

} // namespace filereaders
