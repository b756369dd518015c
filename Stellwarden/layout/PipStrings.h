#pragma once
// String ids of the PIP/PbyP page and its setting file (the file messages 199 and 200 are the monitor list's).

inline constexpr int kIdsPipFileFilter = 203;      // "PIP Setting File(*.psf)|*.psf||"
inline constexpr int kIdsPipDefaultFile = 204;     // "PIPSetting.psf"
inline constexpr int kIdsSendingPip = 223;         // "Sending PIP/PbyP setting"
inline constexpr int kIdsReceivingPip = 224;       // "Receiving PIP/PbyP setting"
inline constexpr int kIdsFileVersionUnknown = 201; // "This version doesn't support that setting file."
