// The analogue auto adjustment under the full-screen adjustment pattern: the pattern program is shown while the
// monitor adjusts itself to it, and closed again.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <string>

namespace platform {
class Process;
}

// The adjustment pattern program beside this program, by its full path.
std::string AdjustmentPatternProgramPath();

// Starts program (a start failure is not reported: the command goes out anyway), waits 1500 ms, sends command,
// waits another 1500 ms when it succeeded (one batch: the waits run on its worker), and closes the program in
// every case. True when the command succeeded.
bool RunUnderAdjustmentPattern(const std::string& command, PanelDataArray* monitors, const bool* allowCancel,
                               const std::string& program = AdjustmentPatternProgramPath());

// Asks the program to close its window and ends it when it has not ended within a second; it is reaped either
// way. The wait runs on a worker under the progress window, so that the windows answer meanwhile.
void CloseAdjustmentPattern(platform::Process& program);
