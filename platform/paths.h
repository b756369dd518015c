#pragma once
// Folders and path texts: the program's folder, the common application-data folder, the temporary
// folder, joining and cutting paths with '/', folder creation and the read-only attribute.

#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace platform {

// The running program's file (from /proc/self/exe) and its folder, without a trailing '/'.
std::string GetProgramPath();
std::string GetProgramFolder();

// The folder shared by all users for application data: $XDG_DATA_HOME, else $HOME/.local/share.
// With create, a missing folder is created. Empty when it cannot be found (or created).
std::string GetCommonAppDataFolder(bool create = true);

// The folder named by an environment variable that overrides a default folder (the tests' own lock,
// runtime and COM link folders); empty when the variable is unset or empty.
std::string EnvironmentFolder(const char* variable);

// The user's temporary folder: $TMPDIR when set, else /tmp; no trailing '/'.
std::string GetTempFolder();

// Joins two parts with exactly one '/' between them (like PathAppend); an empty part adds nothing.
std::string PathAppend(std::string_view base, std::string_view more);

// Turns the '\' separators of a fixed text of the system ("Vantrel\Zelvarin\Log") into '/'.
// Only for texts of the program itself, never for outside text (which must not make separators).
std::string NativeSeparators(std::string_view fixedText);

// Cuts path before its last '/' ("/a/b" -> "/a", "/a" -> "/", "name" -> ""). False, and path
// unchanged, for an empty path or the root "/".
bool RemoveFileName(std::string& path);

// A hidden name beside path, where a save keeps what belongs to path until it is done: the same folder, then "."
// + path's file name + suffix ("/d/Panels.csv" with ".next" gives "/d/.Panels.csv.next").
std::string HiddenPathBeside(std::string_view path, std::string_view suffix);

// The file the operator picked once every symbolic link on its path is followed: the folders as the system
// resolves them, and the links at its name followed to the file they lead to, which need not exist yet. The
// program's own reads and saves (which follow no link another user may have planted) then reach the file where
// the operator's links lead. path itself when its folder cannot be resolved (the open then reports why).
std::string ResolvePickedPath(const std::string& path);

// Creates every missing folder along path, the last component included. New folders get mode
// exactly when one is given (the setgid bit included), else the mode the folder they are made in gives
// (NewFolderModeIn: 02770 in a group-shared folder, else 0777 less the umask); existing folders keep theirs.
// True when path is a folder at the end; false with errno set otherwise, ELOOP when a level is a symbolic link
// that another user may have planted (the rule of OwnFolder).
bool CreateDirectoryTree(std::string_view path, std::optional<mode_t> mode = std::nullopt);

// The mode of a file or folder made in folder: a folder shared by its group (setgid) shares what is made in it
// with the group (files 0660, folders 02770); otherwise nothing (0666 or 0777 less the umask).
std::optional<mode_t> NewFileModeIn(const std::string& folder);
std::optional<mode_t> NewFolderModeIn(const std::string& folder);

// "Global\" followed by name, the name of a kernel object shared by every session. The buffer form
// writes it with its terminator into out of size characters; false, and out untouched, when it does
// not fit.
std::string MakeGlobalObjectName(std::string_view name);
bool MakeGlobalObjectName(int size, const char* name, char* out);

// The process's umask, read without changing it (umask() itself would race with other threads).
mode_t CurrentUmask();

// Read-only attribute: a file without any write bit. Setting removes every write bit; clearing gives
// write access back to the owner and to the group when it may read, less the umask. It is set and cleared on the
// file itself, never through a link at its name or at a folder of its path that another user may have planted
// (the rule of OwnFolder): false, with errno (ELOOP), for such a link.
bool IsReadOnly(const std::string& path);
bool SetReadOnly(const std::string& path, bool readOnly);

} // namespace platform
