#pragma once
// The serial ports of the PC, for Caskeline's interface list.

#include <vector>

// Tries COM1 to COM256: a port that opens, or exists but cannot be opened (in use by another program
// or handle), is listed by its number; a missing one is not. Increasing order.
std::vector<int> ProbeComPorts();
