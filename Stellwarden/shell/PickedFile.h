#pragma once
// Opening a file that the operator picked in a file dialog for reading, with the box that tells him why it
// could not be opened.

#include <string>

class CCsvFile;
class QWidget;

// Opens path into file for reading (a symbolic link he chose is followed). On failure shows an error box
// owned by owner and returns false: a file larger than any file of the program (a video or disk image picked
// by mistake) is refused unread with string 200 "This file may be broken.", as a damaged file is; anything
// else shows string 199 "Cannot open file.\r\n%s" with the path.
bool OpenPickedFile(CCsvFile* file, const std::string& path, QWidget* owner);
