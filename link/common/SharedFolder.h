#pragma once
// Folders shared by every user's program on the PC (the log folder, the status cache's folder).

#include <string>

// Creates a folder and its missing parents; the folder itself is shared with the group (setgid,
// group read and write) so that every user's program can write and rotate the log. 0 when the folder
// exists afterwards, else an error number.
int CreateSharedFolder(const std::string& path);
