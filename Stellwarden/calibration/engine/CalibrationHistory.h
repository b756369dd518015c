// Saving one calibration data file of a monitor, read-only: the current-data file through AtomicFile, or a new
// newest generation of a history. A history save is one step even across a crash: the new file is written in full
// under a hidden name, a journal then records which generations existed, the generations move up, the new file
// takes the first generation's name and the journal goes. The next save of the history finishes what a journal
// left, and removes what a save killed before its journal left. Both run under a lock of the history's name, in the
// folder reached by the rule of the program's own folders (platform::OwnFolder): a symbolic link planted in its place
// is refused (ELOOP), and nothing is renamed or deleted where it leads.
#pragma once

#include "platform/own_folder.h"

#include <bitset>
#include <string>
#include <utility>
#include <vector>

class CalibrationFileSave {
public:
    CalibrationFileSave(std::string folder, int type, const std::string& model, const std::string& serial);

    // Saves content as the new file of the type. False (ErrorText names the path and the reason) when the file
    // could not be saved; the history is then as it was.
    bool Save(const std::string& content);
    // Moves the history up without a new file, so that the first generation's name is free (nothing for type 0).
    bool FreeNewestName();
    // The path of the new file: the first generation, or the current-data file.
    const std::string& NewFilePath() const { return newFilePath_; }
    const std::string& ErrorText() const { return errorText_; }

private:
    struct Journal {
        std::bitset<4> existed; // generations 1-3 that existed before the move
        bool newFile = false;   // a new file waits under the pending name
    };

    bool SaveCurrent(const std::string& content);
    bool Move(const std::string* content);
    bool MoveInFolder(const std::string* content);
    bool FinishInterrupted();
    bool RollForward(const Journal& journal);
    bool WritePending(const std::string& content);
    bool WriteJournal(const Journal& journal);
    bool ReadJournal(Journal* journal) const;
    bool MoveUp(const Journal& journal);
    void Undo();
    void RemoveJournalFiles();
    bool Fail(const std::string& path, int error);
    // The names of the history in its open folder, by their paths: whether one is there (a link counts as itself),
    // whether it is a folder, deleting one, renaming one unless the new name is taken (0 or the error).
    bool Exists(const std::string& path) const;
    bool IsFolder(const std::string& path) const;
    void Remove(const std::string& path);
    int Rename(const std::string& from, const std::string& to) const;

    std::string folder_;
    platform::OwnFolder dir_;              // folder_ while a move runs
    std::vector<std::string> generations_; // paths of generation 1..3; empty for type 0
    std::string newFilePath_;
    std::string pendingPath_; // the new file until it takes its name
    std::string journalPath_;
    std::string asidePath_;                                  // where the oldest generation waits to be deleted
    std::vector<std::pair<std::string, std::string>> moves_; // renames done, from -> to
    std::string errorText_;
};
