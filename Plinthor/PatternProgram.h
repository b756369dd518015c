// The program around the pattern window: start, message loop and exit code.
#pragma once

class QApplication;

namespace plinthor {

// False when no window system can be reached (no platform chosen and no display named), so that the program can
// end quietly instead of failing inside the toolkit.
bool WindowSystemAvailable();

// Shows the pattern window over the primary screen and runs the event loop until Esc, a close of the window or
// SIGTERM; returns the exit code, 0. Without a primary screen it returns 0 at once.
int RunPatternProgram(QApplication& app);

} // namespace plinthor
