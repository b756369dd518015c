#pragma once
// Opening a file for reading with the box that tells the operator why it could not be read: a file he picked
// in a file dialog, and a data file of the program.

#include <string>

class CCsvFile;
class QWidget;

// Opens path into file for reading (a symbolic link he chose is followed). On failure shows an error box
// owned by owner and returns false: a file larger than any file of the program (a video or disk image picked
// by mistake) is refused unread with string 200 "This file may be broken.", as a damaged file is; anything
// else shows string 199 "Cannot open file.\r\n%s" with the path.
bool OpenPickedFile(CCsvFile* file, const std::string& path, QWidget* owner);

// Opens the data file path into file for reading. False without a box for a missing file, which the caller
// takes as empty; a file that is there but cannot be read (a symbolic link at its name, a file without read
// rights, one larger than any file of the program, one still in use after the retries) shows string 62500
// "Cannot read file.\r\n%s" with the path and returns false, so that its content is never taken for none
// without a word.
bool OpenDataFile(CCsvFile* file, const std::string& path, QWidget* owner = nullptr);
