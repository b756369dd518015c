#pragma once
// The password file "Quilvex" in the data folder: three lines, the Administrator's, the Normal Operator's and
// the Restricted Operator's password, each in its stored form (an empty line for no password) and ended by CR LF.

#include <array>
#include <string>

class CStellwardenApp;

inline constexpr char kPasswordFileName[] = "Quilvex";
inline constexpr int kPasswordCount = 3;

// The three passwords, index = authority level - 1.
using Passwords = std::array<std::string, kPasswordCount>;

// The password file in the data folder of app.
std::string PasswordFilePath(CStellwardenApp& app);

enum class PasswordFileState {
    Read,       // the file was read
    Missing,    // there is no file (no password was ever set)
    Unreadable, // the file exists but cannot be read (no access, held by another program too long, or damaged)
};

// Reads the file at path (a UTF-8 byte-order mark skipped; CR LF, LF or CR end a line): each line the file has
// sets its password; the passwords of missing lines stay as they were. A line that does not decode makes the
// file Unreadable and leaves passwords as they were, so a damaged file never opens a level to anybody.
PasswordFileState ReadPasswordFile(const std::string& path, Passwords& passwords);

// Writes the file at path anew through a temporary file beside it: in the group-shared data folder readable and
// writable by the group (0660) like every data file, elsewhere a new file by its owner only (0600). False when
// it cannot be written; the old file then stays whole (or missing).
bool WritePasswordFile(const std::string& path, const Passwords& passwords);
