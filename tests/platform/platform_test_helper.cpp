// A second process for the platform tests. Usage:
//   hold <lock> <readyFile> <releaseFile>     take the lock, create readyFile, keep it until releaseFile exists
//   abandon <lock> <readyFile>                take the lock, create readyFile, end without releasing it
//   open <lock> <readyFile> <releaseFile>     open the lock only; exit code 1 when it already existed
//   existed <lock>                            exit code 1 when the lock already existed, else 0
//   try <lock> <timeoutMs>                    exit code 0 acquired, 1 timed out, 2 failed
//   exit <code> | sleep <ms>
//   args <outFile> <args...>                  write each argument on its own line
//   fds <outFile>                             write the numbers of the open descriptors above 2
#include "platform/named_lock.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void Touch(const std::string& path) {
    std::ofstream(path) << "ready";
}

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 20000; ++i) {
        if (::access(path.c_str(), F_OK) == 0) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 100;
    }
    const std::string mode = argv[1];
    if (mode == "hold" && argc == 5) {
        platform::NamedLock lock(argv[2]);
        if (lock.Acquire() != platform::NamedLock::WaitResult::Acquired) {
            return 2;
        }
        Touch(argv[3]);
        const bool released = WaitForFile(argv[4]);
        lock.Release();
        return released ? 0 : 3;
    }
    if (mode == "abandon" && argc == 4) {
        platform::NamedLock lock(argv[2]);
        if (lock.Acquire() != platform::NamedLock::WaitResult::Acquired) {
            return 2;
        }
        Touch(argv[3]);
        _exit(0);
    }
    if (mode == "open" && argc == 5) {
        platform::NamedLock lock(argv[2]);
        if (!lock.IsValid()) {
            return 2;
        }
        Touch(argv[3]);
        WaitForFile(argv[4]);
        return lock.AlreadyExisted() ? 1 : 0;
    }
    if (mode == "existed" && argc == 3) {
        platform::NamedLock lock(argv[2]);
        return !lock.IsValid() ? 2 : (lock.AlreadyExisted() ? 1 : 0);
    }
    if (mode == "try" && argc == 4) {
        platform::NamedLock lock(argv[2]);
        switch (lock.Acquire(static_cast<std::uint32_t>(std::stoul(argv[3])))) {
        case platform::NamedLock::WaitResult::Acquired:
            return 0;
        case platform::NamedLock::WaitResult::TimedOut:
            return 1;
        default:
            return 2;
        }
    }
    if (mode == "exit" && argc == 3) {
        return std::stoi(argv[2]);
    }
    if (mode == "sleep" && argc == 3) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(argv[2])));
        return 0;
    }
    if (mode == "args" && argc >= 3) {
        std::ofstream out(argv[2]);
        for (int i = 3; i < argc; ++i) {
            out << argv[i] << '\n';
        }
        return 0;
    }
    if (mode == "fds" && argc == 3) {
        std::vector<int> open;
        DIR* dir = ::opendir("/proc/self/fd");
        if (dir == nullptr) {
            return 2;
        }
        const int own = ::dirfd(dir);
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && std::stoi(name) > 2 && std::stoi(name) != own) {
                open.push_back(std::stoi(name));
            }
        }
        ::closedir(dir);
        std::ofstream out(argv[2]);
        for (int fd : open) {
            out << fd << '\n';
        }
        return 0;
    }
    return 100;
}
