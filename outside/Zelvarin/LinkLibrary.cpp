/*
 * Picks one of two static library objects by interface name and loads it on first use from the
 * dispatcher's own folder. Load holds the mutex while Resolve fills the function pointers, so
 * callers may use them only after Load has returned true. A failed load is not remembered, and the
 * next call tries again.
 */
#include "outside/Zelvarin/LinkLibrary.h"

#include <dlfcn.h>

#include <cctype>
#include <string_view>

namespace {

template <class Fn> bool Find(void* library, const char* name, Fn& function) {
    function = reinterpret_cast<Fn>(::dlsym(library, name));
    return function != nullptr;
}

// Only text is folded to upper case, so prefix must be given in upper case.
bool HasPrefix(const char* text, std::string_view prefix) {
    if (text == nullptr)
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        // The terminator test comes first: "LA" against "LAN" fails at index 2 and nothing beyond
        // the end is read.
        if (text[i] == '\0' || std::toupper(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    }
    return true;
}

} // namespace

std::string DispatcherFolder() {
    Dl_info info{};
    // Looking up this function's own address gives the file that contains this code, not the main
    // program's.
    if (::dladdr(reinterpret_cast<void*>(&DispatcherFolder), &info) == 0 || info.dli_fname == nullptr)
        return {};
    std::string path = info.dli_fname;
    size_t slash = path.rfind('/');
    // "/opt/a/libZelvarin.so" gives "/opt/a/". Without a slash the result is empty and Load gives
    // up, because dlopen would search the system's library paths for a bare file name.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool LinkLibrary::Load() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (loaded_)
        return true;
    std::string folder = DispatcherFolder();
    if (folder.empty())
        return false;
    // RTLD_NOW makes an undefined symbol fail here instead of at a later call.
    void* library = ::dlopen((folder + fileName_).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return false;
    if (!Resolve(library)) {
        ::dlclose(library);
        return false;
    }
    loaded_ = true; // stays loaded with the process: handles may outlive any caller's interest
    return true;
}

bool LinkLibrary::Resolve(void* library) {
    return Find(library, "TPX_Open", open) && Find(library, "TPX_OpenEx", openEx) &&
           Find(library, "TPX_OpenIF", openIF) && Find(library, "TPX_Close", close) &&
           Find(library, "TPX_SetCommand", setCommand) && Find(library, "TPX_GetCommand", getCommand) &&
           Find(library, "TPX_GetInterfaceList", getInterfaceList) &&
           Find(library, "TPX_ReleaseInterfaceList", releaseInterfaceList) &&
           Find(library, "TPX_CommunicateNP", communicateNP);
}

LinkLibrary* LibraryForInterface(const char* interfaceName) {
    static LinkLibrary brevmoor("libBrevmoor.so");
    static LinkLibrary caskeline("libCaskeline.so");
    LinkLibrary* library = nullptr;
    if (HasPrefix(interfaceName, "LAN"))
        library = &brevmoor;
    else if (HasPrefix(interfaceName, "COM"))
        library = &caskeline;
    return library != nullptr && library->Load() ? library : nullptr;
}
