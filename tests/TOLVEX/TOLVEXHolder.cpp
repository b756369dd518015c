// Second process for the store tests: holds the store lock or a file open until a line (or end of input) arrives
// on standard input.
//   TOLVEXHolder lock                            take TOLVEX_Lock, print "locked"
//   TOLVEXHolder file <path> exclusive|denywrite  open path with that sharing, print "open"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "TOLVEX/TOLVEX.h"
#include "platform/shared_file.h"

namespace {

void WaitForRelease() {
    std::string line;
    std::getline(std::cin, line);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "lock") == 0) {
        TOLVEX_Initialize();
        TOLVEX_Lock();
        std::cout << "locked" << std::endl;
        WaitForRelease();
        TOLVEX_Unlock();
        TOLVEX_Uninitialize();
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "file") == 0) {
        const bool exclusive = std::strcmp(argv[3], "exclusive") == 0;
        platform::SharedFile file;
        if (!file.Open(argv[2], exclusive ? platform::FileAccess::ReadWrite : platform::FileAccess::Read,
                       platform::FileCreation::OpenExisting,
                       exclusive ? platform::FileShare::Exclusive : platform::FileShare::DenyWrite,
                       platform::kNoSharingRetry)) {
            std::cout << "failed " << file.Error() << std::endl;
            return 1;
        }
        std::cout << "open" << std::endl;
        WaitForRelease();
        return 0;
    }
    std::cerr << "usage: TOLVEXHolder lock | file <path> exclusive|denywrite\n";
    return 2;
}
