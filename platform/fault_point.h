#pragma once
// Named points inside saves of several steps (between two renames, after a temporary file is complete) at which
// a test makes the process stop as a crash or a kill would, to show what the next run finds. Nothing happens at
// a point unless a handler was installed, which only tests do.

#include <functional>
#include <string_view>

namespace platform {

using FaultPointHandler = std::function<void(std::string_view point)>;

// Installs handler for the whole process (an empty one: none); returns the previous handler.
FaultPointHandler SetFaultPointHandler(FaultPointHandler handler);
// Calls the installed handler with point.
void FaultPoint(std::string_view point);

} // namespace platform
