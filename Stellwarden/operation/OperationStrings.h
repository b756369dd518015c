// String ids of the operation pages' shared messages and captions.
#pragma once

inline constexpr int kIdsSelectMonitor = 183;   // "Please select monitor."
inline constexpr int kIdsResetting = 218;       // "Resetting"
inline constexpr int kIdsCommunicating = 242;   // "Communicating"
inline constexpr int kIdsCheckItemToSend = 252; // "Please check the item to send."
