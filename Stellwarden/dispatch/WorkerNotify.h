// The notice a worker thread posts to its progress window (ui::PostWindowMessage): wParam the code, lParam its
// value. The calibration pattern windows use the same message number with codes of their own.
#pragma once

#include "ui/window_message.h"

inline constexpr unsigned WM_WORKER_NOTIFY = ui::WM_USER + 500;

enum CommNotifyCode : int {
    COMM_NOTIFY_ABORTED = 0,       // the window ends with IDCANCEL
    COMM_NOTIFY_MONITOR = 1,       // lParam: the monitor now handled, or the count at the end
    COMM_NOTIFY_COMMAND = 2,       // lParam: the record now handled, or the count at the end
    COMM_NOTIFY_DONE = 3,          // the window ends with IDOK
    COMM_NOTIFY_MONITOR_COUNT = 4, // lParam: a new monitor total (the search worker)
};
