#pragma once
// One link library as the dispatcher uses it: loaded on first use with dlopen from the dispatcher's own folder
// (RTLD_LOCAL: Brevmoor and Caskeline export the same names), with its nine TPX_ functions.

#include <mutex>
#include <string>

#include "link/common/TPX.h"

class LinkLibrary {
public:
    explicit LinkLibrary(const char* fileName) : fileName_(fileName) {}
    LinkLibrary(const LinkLibrary&) = delete;
    LinkLibrary& operator=(const LinkLibrary&) = delete;

    // Loads the library once; false while it or one of its functions cannot be found. Thread-safe.
    bool Load();

    TpxOpenFn open = nullptr;
    TpxOpenExFn openEx = nullptr;
    TpxOpenIFFn openIF = nullptr;
    TpxCloseFn close = nullptr;
    TpxSetCommandFn setCommand = nullptr;
    TpxGetCommandFn getCommand = nullptr;
    TpxGetInterfaceListFn getInterfaceList = nullptr;
    TpxReleaseInterfaceListFn releaseInterfaceList = nullptr;
    TpxCommunicateNPFn communicateNP = nullptr;

private:
    bool Resolve(void* library);

    std::string fileName_;
    std::mutex mutex_;
    bool loaded_ = false;
};

// The library of an interface name: Brevmoor for "LAN...", Caskeline for "COM..." (any case), loaded; nullptr for
// any other name or a library that cannot be loaded.
LinkLibrary* LibraryForInterface(const char* interfaceName);

// The folder of libZelvarin.so (the program's folder), with a trailing '/'.
std::string DispatcherFolder();
