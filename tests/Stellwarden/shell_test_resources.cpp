// A resource library for the start-up tests: the title and the main window's system-menu entry under their ids.
#include "ui/resource_library_api.h"

extern "C" const char* StellResourceString(int id) {
    switch (id) {
    case 57344:
        return "Quennet (test library)";
    case 101:
        return "Version Information... (test library)";
    default:
        return nullptr;
    }
}
