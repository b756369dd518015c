#pragma once
// Notices to the companion server: window messages posted to its window, found each time by its class, with
// both parameters 0. When the server does not run nothing happens and nothing is reported.

#include "ui/window_message.h"

inline constexpr unsigned WM_SVR_SETTINGS_CHANGED = ui::WM_USER + 100;  // passwords, mask or monitoring saved
inline constexpr unsigned WM_SVR_MONITORS_CHANGED = ui::WM_USER + 101;  // the monitor tables may have changed
inline constexpr unsigned WM_SVR_SCHEDULES_CHANGED = ui::WM_USER + 102; // the schedules changed

inline constexpr char kServerWindowClassName[] = "Vantrel_Merrowgate_Server_ClassName";

// Posts message to the companion server's window; true when it was queued there.
bool PostServerNotice(unsigned message);
