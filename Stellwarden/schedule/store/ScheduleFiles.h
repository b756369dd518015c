#pragma once
// The schedule files in the data folder and the text forms of their times and dates: the folder "Schedule"
// with ScheduleList.scl and one Schedule<n>.scf per schedule, and MailSchedule.csv beside it. The companion
// server reads the same files, so their forms are fixed.

#include "Stellwarden/schedule/store/ScheduleRecords.h"

#include <string>
#include <string_view>

class CCsvFile;

inline constexpr char kScheduleFolderName[] = "Schedule";
inline constexpr char kScheduleListFileName[] = "ScheduleList.scl";
inline constexpr char kMailScheduleFileName[] = "MailSchedule.csv";
inline constexpr char kMailAddressFileName[] = "EMailAddress.csv";

// "Schedule%d.scf".
std::string ScheduleFileName(int number);
// The schedule whose file, or whose save's temporary file (".Schedule<n>.scf.XXXXXX"), has the name: n, written
// as ScheduleFileName writes it; 0 for any other name.
int ScheduleNumberOfName(std::string_view name);
// The folder "Schedule" of dataFolder (an empty data folder stands for the current folder).
std::string ScheduleFolderPath(const std::string& dataFolder);

// Opens fileName in the schedule folder of dataFolder for reading (mode 1) or writing (mode 0); the folder is
// created first when it is not a directory. A written file replaces the old one only when it is closed; a file
// that is there but cannot be read is reported to the operator (OpenDataFile).
bool OpenScheduleFile(const std::string& dataFolder, const char* fileName, CCsvFile* file, int mode);
// Deletes the file of the schedule number, and the temporary files that killed saves of it left, under the lock
// every save of it takes: with wait, after a save of it that runs elsewhere (as long as a save waits for another);
// without, not while one runs. False when something of it could not be deleted.
bool DeleteScheduleFile(const std::string& dataFolder, int number, bool wait);

// "%02d:%02d", or string 172 "-" when not enabled (the text the lists show).
void FormatScheduleTime(std::string* out, bool enabled, int hour, int minute);
// "%04d/%02d/%02d".
void FormatScheduleDate(std::string* out, int year, int month, int day);
// The file form of a time: "%02d:%02d" when enabled, empty otherwise.
std::string FormatScheduleFileTime(bool enabled, int hour, int minute);

// A field holding ":" gives hour (before the first ":") and minute (after it) and true; any other field 0, 0
// and false.
bool ParseScheduleTime(std::string_view field, int* hour, int* minute);
// A field with a "/" that is not its last character, followed later by a second "/", gives year, month and
// day and true; any other field 0, 0, 0 and false.
bool ParseScheduleDate(std::string_view field, int* year, int* month, int* day);

// Whether the line just read holds nothing but blanks: such a line is no entry (all its numbers would read as 0,
// a 00:00 entry that switches monitors).
bool IsBlankScheduleLine(const CCsvFile& file);

// The lines of a schedule file, without their line end.
std::string FormatEveryLine(const ST_SCHEDULE_EVERY& entry);
std::string FormatEspecialLine(const ST_SCHEDULE_ESPECIAL& entry);
