// A resource library for the start-up tests: the title under its own id.
#include "ui/resource_library_api.h"

extern "C" const char* StellResourceString(int id) {
    return id == 57344 ? "Quennet (test library)" : nullptr;
}
