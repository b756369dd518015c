#pragma once
// A helper program started beside the test binary, with pipes to its standard input and output.

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    // Starts program (a file name in the test binary's folder) with args.
    ChildProcess(const std::string& program, const std::vector<std::string>& args);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line the child prints, without its line end; empty after timeoutMs or at end of output.
    std::string ReadLine(int timeoutMs = 10000);
    // Sends the line that makes the holder let go.
    void Release();
    // Waits for the child to end; its exit code, -1 when it did not exit normally.
    int Wait();

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string buffered_;
};
