// The monitor backup file (.mbf): a monitor's backlight mode and value, its user gamma tables and its own backup
// lines, every line from the gamma rows on a complete command that a restore sends back unchanged. A restore
// takes nothing of a file until all of it has been checked, so a damaged or altered file sends nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CCsvFile;

inline constexpr int kBackupFileBroken = 200;     // "This file may be broken."
inline constexpr int kBackupFileNewVersion = 462; // "This version doesn't support that backup file."

// The gamma tables: three colours of 16 rows, a row being 32 four-digit values.
inline constexpr int kGammaColourCount = 3;
inline constexpr int kGammaRowCount = 16; // the user gamma blocks of a colour
inline constexpr int kGammaRowDigits = 128;
// A command line that the restore sends holds at most this many characters.
inline constexpr std::size_t kRestoreLineMax = 255;

// The letter of a colour in the gamma commands: 'R', 'G' or 'B' for 0 to 2.
char GammaColourLetter(int colour);
// The row's write command: "UG" colour "W", the row "%02d", the 128 digits and the check sum "%02X" (the low 8
// bits of the row number plus the 32 values). digits must be 128 decimal digits.
std::string GammaRowLine(int colour, int row, std::string_view digits);
// A reply of a row read: exactly 128 decimal digits.
bool IsGammaRowReply(std::string_view reply);
// line is the write command of that colour and row, with 128 digits and their right check sum.
bool IsGammaRowLine(std::string_view line, int colour, int row);

// The monitor's backup reply (lines separated by tabs) as the backup lines prefix + line; false when a line would
// not make a restore line (longer than kRestoreLineMax, or a character that is not printable ASCII).
bool BackupReplyLines(std::string_view reply, std::string_view prefix, std::vector<std::string>* lines);
// A backup line a restore sends: "CPWA" or "CPWP", then printable ASCII, kRestoreLineMax characters at most.
bool IsRestoreLine(std::string_view line);

// What a restore sends, in order.
struct BACKUP_CONTENT {
    int BCLM = 0;
    int BCLB = 0;
    std::vector<std::string> gammaLines; // 48 row lines, red, green, blue
    std::vector<std::string> backupLines;
};

void WriteBackupFileHeader(CCsvFile* file, const std::string& modelName);
// Line 3 and on; false when a write failed.
bool WriteBackupFileBody(CCsvFile* file, const BACKUP_CONTENT& content);

// Rewinds and reads lines 1 and 2: 0 with the model name, kBackupFileBroken or kBackupFileNewVersion.
int ReadBackupFileHeader(CCsvFile* file, std::string* modelName);
// Reads everything after the header: 0, or kBackupFileBroken when a line is missing, a value is outside its
// range, a gamma row is not the one expected or a later line is not a backup line.
int ReadBackupFileBody(CCsvFile* file, BACKUP_CONTENT* content);
