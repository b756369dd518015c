// The program's own resources.
#pragma once

namespace plinthor {

// The window class name (string 109 of the program's resources); on X11 it is the class part of WM_CLASS.
inline constexpr const char* kClassName = "TEST2";

} // namespace plinthor
