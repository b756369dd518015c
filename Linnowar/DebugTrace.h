#pragma once
// Linnowar's traces: the debugging channel of the process, which on this system is its standard error.

#include <string_view>

// Writes text as one piece (text carries its own line end).
void DebugTrace(std::string_view text);
