#pragma once
// String ids of the log-on and password dialogs (resources/strings/logon.tsv).

inline constexpr int kIdsAdministrator = 155;            // "Administrator"
inline constexpr int kIdsRestrictedOperator = 156;       // "Restricted Operator"
inline constexpr int kIdsNormalOperator = 157;           // "Normal Operator"
inline constexpr int kIdsWrongPassword = 158;            // "Wrong password!"
inline constexpr int kIdsCannotOpenPasswordFile = 160;   // "Cannot open password file!"
inline constexpr int kIdsClearPasswords = 161;           // "All passwords will be cleared."
inline constexpr int kIdsPasswordsDiffer = 162;          // "The two passwords are different. Please input again."
inline constexpr int kIdsCannotReadPasswordFile = 61602; // "The password file cannot be read."
inline constexpr int kIdsCannotSaveSettings = 62610;     // "The authority settings cannot be saved.\r\n%s"
