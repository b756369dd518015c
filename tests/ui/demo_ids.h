// String ids the demo dialog and the tests use; the test resource library supplies their texts.
#pragma once

inline constexpr int kDemoAskClear = 2001;
inline constexpr int kDemoCheckDone = 2002;
inline constexpr int kDemoFilter = 2003;
