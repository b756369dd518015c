// A resource library for the tests: a few texts under ids of the built-in table and of the demo dialog.
#include "ui/resource_library_api.h"

#include "demo_ids.h"

extern "C" const char* StellResourceString(int id) {
    switch (id) {
    case 57344:
        return "Quennet (library)";
    case kDemoAskClear:
        return "Remove every entry from the list?";
    case kDemoCheckDone:
        return "All entries checked.\nKeep the list?";
    case kDemoFilter:
        return "Monitor Setting File(*.msf)|*.msf||";
    default:
        return nullptr;
    }
}
