// Stand-in for spotread: prints the lines a scenario folder (FAKE_SPOTREAD_DIR) holds, as spotread would.
//   usage.txt   printed for "-?" (the instrument list); usage.rc its exit code (default 1)
//   read.txt    printed for a reading;                  read.rc  its exit code (default 0)
//   hang        when present, the reading never ends
// Every run's arguments are appended to args.log, one run a line.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string Slurp(const std::string& path, bool* found = nullptr) {
    std::ifstream in(path, std::ios::binary);
    if (found)
        *found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int ExitCode(const std::string& path, int fallback) {
    bool found = false;
    const std::string text = Slurp(path, &found);
    return found ? std::atoi(text.c_str()) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const char* dir = std::getenv("FAKE_SPOTREAD_DIR");
    if (!dir)
        return 99;
    const std::string folder = dir;
    {
        std::ofstream log(folder + "/args.log", std::ios::app);
        for (int i = 1; i < argc; ++i)
            log << (i > 1 ? " " : "") << argv[i];
        log << "\n";
    }
    const bool usage = argc == 2 && std::string(argv[1]) == "-?";
    if (!usage && std::ifstream(folder + "/hang")) {
        std::this_thread::sleep_for(std::chrono::hours(1));
        return 0;
    }
    const std::string name = usage ? "usage" : "read";
    std::cout << Slurp(folder + "/" + name + ".txt") << std::flush;
    return ExitCode(folder + "/" + name + ".rc", usage ? 1 : 0);
}
