// A program that asks spotread (argv[1]) for its instrument list and then ends ("exit": returns from main while the
// list is still taken) or waits to be killed ("killed"). It prints "listing" once the list's spotread runs.
#include "outside/instruments/SpotreadInstrumentList.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3)
        return 2;
    const char* folder = std::getenv("FAKE_SPOTREAD_DIR");
    if (!folder)
        return 2;
    const auto list = instruments::SpotreadInstrumentList::For(argv[1], 60000);
    // The stand-in writes its process id once it runs: the file may exist a moment before its line does.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto pidWritten = [&] {
        std::ifstream pids(std::string(folder) + "/pids.log");
        std::string line;
        return std::getline(pids, line) && !pids.eof();
    };
    while (!pidWritten()) {
        if (std::chrono::steady_clock::now() > deadline)
            return 3;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::cout << "listing" << std::endl;
    if (std::string(argv[2]) == "exit")
        return 0;
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}
