// String ids of the picture pages and the copy picture dialog.
#pragma once

inline constexpr int kIdsSendingPicture = 225; // "Sending PICTURE setting"
inline constexpr int kIdsSendingOption = 228;  // "Sending OPTION setting"
inline constexpr int kIdsCopyToAll = 463;      // "ALL"
// The display colour pattern list, in list order: OFF, WHITE, RED, GREEN, BLUE, USER.
inline constexpr int kIdsPatternOff = 478;
inline constexpr int kIdsPatternWhite = 479;
inline constexpr int kIdsPatternRed = 480;
inline constexpr int kIdsPatternBlue = 481;
inline constexpr int kIdsPatternGreen = 482;
inline constexpr int kIdsPatternUser = 483;
// Gamma captions of the newer models.
inline constexpr int kIdsGammaLight1 = 484;
inline constexpr int kIdsGammaLight2 = 485;
inline constexpr int kIdsGammaDark = 486;
inline constexpr int kIdsGammaStd = 487;
