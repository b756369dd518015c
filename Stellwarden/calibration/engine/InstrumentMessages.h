// Texts of the instrument kinds' failures.
#pragma once

#include <string>

// The box shown when the i1 or ColorMunki is not connected at Open: "i1 is not connected.(CODE=009)", no owner,
// the default error caption, OK, topmost. Nothing when the thread's caller has asked it to stop (an initialisation
// abandoned while its connection check waited).
void ShowInstrumentNotConnected();

// Writes a line to the standard output, where the engine's console log shows it.
void PrintInstrumentError(const char* prefix, const std::string& text);
