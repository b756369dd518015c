#pragma once
// Ids of Linnowar's texts in the string table (resources/strings/linnowar.tsv).

inline constexpr int kIdsLinnowarTitle = 40100;          // "Linnowar": caption of the library's own boxes
inline constexpr int kIdsAlreadyExistConnection = 40101; // "Already exist connection."
inline constexpr int kIdsCannotOpenPort = 40102;         // "Cannot open port."
inline constexpr int kIdsCannotConnect = 40103;          // "Cannot connect.\nPlease confirm setting."
inline constexpr int kIdsCommandError = 40104;           // "Command Error."
inline constexpr int kIdsErrorInformation = 40105;       // "Error Information"
// The reason of result code n (5 to 14) is the text kIdsFirstReason + n - 5.
inline constexpr int kIdsFirstReason = 40115; // "Don't support command." (code 5)
inline constexpr int kFirstReasonCode = 5;
inline constexpr int kLastReasonCode = 14; // "Unsellected error."
