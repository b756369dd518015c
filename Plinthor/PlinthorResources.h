// The program's own resources.
#pragma once

namespace plinthor {

// String 109: the window class name; on X11 it is the window's WM_CLASS class.
inline constexpr int kClassNameStringId = 109;
inline constexpr const char* kClassName = "TEST2";

} // namespace plinthor
