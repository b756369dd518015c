#pragma once
// The program's file version, as the About box and the version page show it.

#include <string>

// Puts the running program's FileVersion text into version; false, and version unchanged, when the program
// carries none.
bool GetModuleFileVersion(std::string& version);
