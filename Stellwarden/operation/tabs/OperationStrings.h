// String ids of the operation pages' shared messages and captions.
#pragma once

inline constexpr int kIdsSelectMonitor = 183;   // "Please select monitor."
inline constexpr int kIdsResetting = 218;       // "Resetting"
inline constexpr int kIdsCommunicating = 242;   // "Communicating"
inline constexpr int kIdsCheckItemToSend = 252; // "Please check the item to send."

// Progress captions of reading a page.
inline constexpr int kIdsReceivingSetup = 215;    // "Receiving SETUP setting"
inline constexpr int kIdsReceivingScreen = 220;   // "Receiving SCREEN setting"
inline constexpr int kIdsReceivingControl = 222;  // "Receiving CONTROL setting"
inline constexpr int kIdsReceivingPicture = 226;  // "Receiving PICTURE setting"
inline constexpr int kIdsReceivingOption = 229;   // "Receiving OPTION setting"
inline constexpr int kIdsReceivingFunction = 237; // "Receiving FUNCTION setting"
inline constexpr int kIdsReceivingAudio = 239;    // "Receiving AUDIO setting"
inline constexpr int kIdsReceivingSettings = 268; // "Receiving settings"

// The colour management dialog.
inline constexpr int kIdsCmsHue = 255;        // "C.M.S. - Hue"
inline constexpr int kIdsCmsSaturation = 259; // "C.M.S. - Saturation"
inline constexpr int kIdsCmsValue = 260;      // "C.M.S. - Value"
inline constexpr int kIdsSendingCms = 261;    // "Sending C.M.S. setting"
inline constexpr int kIdsReceivingCms = 262;  // "Receiving C.M.S. setting"
