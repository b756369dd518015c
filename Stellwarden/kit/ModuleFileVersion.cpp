#include "Stellwarden/kit/ModuleFileVersion.h"

// The build gives the program's version as STELL_FILE_VERSION.
bool GetModuleFileVersion(std::string& version) {
#ifdef STELL_FILE_VERSION
    version = STELL_FILE_VERSION;
    return true;
#else
    (void)version;
    return false;
#endif
}
