// Stand-in for spotread: prints the lines a scenario folder (FAKE_SPOTREAD_DIR) holds, as spotread would.
//   usage.txt    printed for "-?" (the instrument list); usage.rc its exit code (default 1)
//   usage.hang   when present, the list never ends
//   read.txt     printed for each reading of a session; read.rc, when present and not 0, ends the session with
//                that code after the reading
//   hang.after   when present with a number n, every reading after the first n of the scenario (counted over all
//                sessions) never ends: an instrument that stops answering (0: no reading ever ends)
// A session prompts for a key, takes a reading for every key but "q" (which ends it, as does the end of its input)
// and prompts again. Every start's arguments are appended to args.log, its process id to pids.log, and every
// reading's key to reads.log.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

const char kPrompt[] = "\nPlace instrument on spot to be measured,\n"
                       "and hit 'r' to set reference, 'k' to do a calibration\n"
                       "Hit ESC or Q to exit, any other key to take a reading: ";

std::string Slurp(const std::string& path, bool* found = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (found)
        *found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int FileNumber(const std::string& path, int fallback) {
    bool found = false;
    const std::string text = Slurp(path, &found);
    return found ? std::atoi(text.c_str()) : fallback;
}

bool Exists(const std::string& path) {
    return static_cast<bool>(std::ifstream(path));
}

void Append(const std::string& path, const std::string& line) {
    std::ofstream(path, std::ios::app) << line << "\n";
}

int LineCount(const std::string& path) {
    std::ifstream in(path);
    int count = 0;
    for (std::string line; std::getline(in, line);)
        ++count;
    return count;
}

[[noreturn]] void HangForever() {
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

} // namespace

int main(int argc, char** argv) {
    const char* dir = std::getenv("FAKE_SPOTREAD_DIR");
    if (!dir)
        return 99;
    const std::string folder = dir;
    std::string args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? " " : "") + std::string(argv[i]);
    Append(folder + "/args.log", args);
    Append(folder + "/pids.log", std::to_string(::getpid()));

    if (argc == 2 && std::string(argv[1]) == "-?") {
        if (Exists(folder + "/usage.hang"))
            HangForever();
        std::cout << Slurp(folder + "/usage.txt") << std::flush;
        return FileNumber(folder + "/usage.rc", 1);
    }
    for (;;) {
        std::cout << kPrompt << std::flush;
        char key = 0;
        if (::read(0, &key, 1) != 1 || key == 'q' || key == 'Q' || key == 27)
            return 0;
        Append(folder + "/reads.log", std::string(1, key));
        if (Exists(folder + "/hang.after") && LineCount(folder + "/reads.log") > FileNumber(folder + "/hang.after", 0))
            HangForever();
        // The reading's text and whether the session ends after it are taken together, before the reading is
        // answered: a test may change the scenario as soon as it has the answer.
        const std::string text = Slurp(folder + "/read.txt");
        const int code = FileNumber(folder + "/read.rc", 0);
        std::cout << text << std::flush;
        if (code != 0)
            return code;
    }
}
