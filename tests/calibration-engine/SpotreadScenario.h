// A scenario folder for the spotread stand-in (FakeSpotread.cpp): what it prints and what it was asked. Each
// scenario is a new start of the program as far as the instrument list goes.
#pragma once

#include "outside/instruments/SpotreadInstrumentList.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace calibtest {

// The instrument list's bound that tests set for a tool that never answers: short for a test, and long enough that
// a page built on a loaded machine is up well before it, so that "it did not wait for the tool" can be told.
constexpr std::uint32_t kHangingListBoundMs = 5000;

class Scenario {
public:
    Scenario() {
        char pattern[] = "/tmp/fake-spotread-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        ::setenv("FAKE_SPOTREAD_DIR", folder_.c_str(), 1);
        instruments::SpotreadInstrumentList::ForgetAll();
    }
    ~Scenario() {
        instruments::SpotreadInstrumentList::ForgetAll();
        ::unsetenv("FAKE_SPOTREAD_DIR");
        std::filesystem::remove_all(folder_);
    }
    Scenario(const Scenario&) = delete;
    Scenario& operator=(const Scenario&) = delete;

    void Put(const std::string& name, const std::string& text) const { std::ofstream(folder_ / name) << text; }
    // The lines of one of the stand-in's logs.
    std::vector<std::string> Lines(const std::string& log) const {
        std::ifstream in(folder_ / log);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    // The arguments of every start, one start a line.
    std::vector<std::string> Runs() const { return Lines("args.log"); }
    // How many starts had these arguments.
    int Count(const std::string& args) const {
        const std::vector<std::string> runs = Runs();
        return static_cast<int>(std::count(runs.begin(), runs.end(), args));
    }
    static std::string Program() { return FAKE_SPOTREAD_PATH; }

private:
    std::filesystem::path folder_;
};

// True when the process has ended within a few seconds (gone, or a zombie nobody reaps).
inline bool ProcessGone(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string text;
        std::getline(stat, text);
        const std::size_t close = text.rfind(')');
        if (!stat || close == std::string::npos || text.size() < close + 3 || text[close + 2] == 'Z' ||
            text[close + 2] == 'X')
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace calibtest
