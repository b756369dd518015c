// Showing the display's own test pattern: family-7 model-6 monitors generate it on their analogue PC input
// (PC D-SUB), and only while nothing feeds a signal into that input.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

class CModelCode;

// The input code a monitor reports when its input was not read.
inline constexpr int kUnreadInput = 99;
// The analogue PC input that carries the display's own pattern.
inline constexpr int kDisplayPatternInput = 2;

// First step of the switch: *input = kUnreadInput; true at once for models other than family 7 model 6.
// Otherwise reads the input and backlight level, moves to the analogue PC input, reads its own level and gives it
// the old one. False when a batch failed.
bool SelectInputForDisplayPattern(int* input, PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                                  const bool* allowCancel);

// Switches one monitor (monitors holds just it) to its internal pattern; *previousInput receives the input it
// had. The input's settle time after the restart runs on the worker of the white-balance end's batch, so that the
// windows answer meanwhile. A signal on the analogue input is reported to the operator. A switch that stops once the
// monitor is on the analogue input (a Cancel, a failed step, that signal) gives that input its own backlight level
// back and returns the monitor to its input; the result is then false.
bool SwitchToInternalPattern(int* previousInput, PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                             const bool* allowCancel);
