#include "Stellwarden/shell/ConnectionLibraryOwner.h"

#if __has_include("Linnowar/Linnowar.h")
#include "Linnowar/Linnowar.h"

void SetConnectionLibraryOwner(QWidget* owner) {
    LINWA_Initialize(owner);
}
#else
// Until the connection library is part of the build there is nothing to tell.
void SetConnectionLibraryOwner(QWidget* /*owner*/) {}
#endif
