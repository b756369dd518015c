#include "Stellwarden/calibration/engine/CalibrationHistory.h"

#include "Stellwarden/registry/CalibrationFileNames.h"
#include "platform/fault_point.h"
#include "platform/named_lock.h"
#include "platform/own_folder.h"
#include "platform/paths.h"
#include "platform/shared_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a save waits for another program's save of the same history (which takes a moment only).
constexpr std::uint32_t kHistoryLockWaitMs = 10000;
constexpr std::string_view kJournalGenerations = "Generations=";
constexpr std::string_view kJournalNewFile = "NewFile=";

std::string Describe(const std::string& path, int error) {
    return path + "\n" + std::strerror(error);
}

std::string NameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// Renames from to to in folder unless to exists already; 0 or the error.
int RenameNoReplace(int folder, const std::string& from, const std::string& to) {
    if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return errno;
    }
    // A file system without the no-replace rename: a second link fails just as well on an existing name.
    if (::linkat(folder, from.c_str(), folder, to.c_str(), 0) != 0) {
        return errno;
    }
    ::unlinkat(folder, from.c_str(), 0);
    return 0;
}

} // namespace

CalibrationFileSave::CalibrationFileSave(std::string folder, int type, const std::string& model,
                                         const std::string& serial)
    : folder_(std::move(folder)) {
    if (type == kCalibrationTypeCurrent) {
        newFilePath_ = platform::PathAppend(folder_, CalibrationDataFileName(type, model, serial));
        return;
    }
    for (int generation = 1; generation <= kCalibrationGenerations; ++generation) {
        const std::string name = CalibrationDataFileName(type, model, serial, generation);
        if (!name.empty()) {
            generations_.push_back(platform::PathAppend(folder_, name));
        }
    }
    if (generations_.size() == kCalibrationGenerations) {
        // Suffixes of other lengths than the six random letters of a temporary file, which saves remove.
        newFilePath_ = generations_.front();
        pendingPath_ = platform::HiddenPathBeside(generations_.front(), ".new");
        journalPath_ = platform::HiddenPathBeside(generations_.front(), ".journal");
        asidePath_ = platform::HiddenPathBeside(generations_.back(), ".old");
    }
}

bool CalibrationFileSave::Save(const std::string& content) {
    if (newFilePath_.empty()) {
        return Fail(platform::PathAppend(folder_, "?"), EINVAL);
    }
    return generations_.empty() ? SaveCurrent(content) : Move(&content);
}

bool CalibrationFileSave::FreeNewestName() {
    if (newFilePath_.empty()) {
        return Fail(platform::PathAppend(folder_, "?"), EINVAL);
    }
    return generations_.empty() || Move(nullptr);
}

bool CalibrationFileSave::Fail(const std::string& path, int error) {
    errorText_ = Describe(path, error);
    return false;
}

bool CalibrationFileSave::SaveCurrent(const std::string& content) {
    platform::AtomicFile file;
    if (!file.Open(newFilePath_) || !file.Write(content) || !file.MakeReadOnly() || !file.Commit()) {
        return Fail(newFilePath_, file.Error());
    }
    return true;
}

bool CalibrationFileSave::Move(const std::string* content) {
    // Every name of the history is looked at, moved and deleted in the folder reached by the rule of the program's
    // own folders: a link planted in its place must not have files of another folder moved or deleted.
    if (!dir_.Open(folder_)) {
        return Fail(newFilePath_, dir_.Error());
    }
    const bool moved = MoveInFolder(content);
    dir_.Close();
    return moved;
}

bool CalibrationFileSave::MoveInFolder(const std::string* content) {
    platform::NamedLock lock;
    // The lock of the history's name in its folder as the system resolved it, so that every process meets it.
    // Without a usable lock folder (the store has said so) the save still goes; only two saves of one history at
    // the same moment are then not kept apart.
    const std::string lockName =
        "Calibration history " + platform::PathAppend(dir_.ResolvedPath(), NameOf(newFilePath_));
    if (lock.Open(lockName, platform::NamedLock::Ownership::Handle) &&
        lock.Acquire(kHistoryLockWaitMs) != platform::NamedLock::WaitResult::Acquired) {
        return Fail(newFilePath_, EBUSY);
    }
    if (!FinishInterrupted()) {
        return false;
    }
    // A folder in the way can neither be deleted nor be a generation: refuse before anything moves.
    for (const std::string& path : generations_) {
        if (IsFolder(path)) {
            return Fail(path, EISDIR);
        }
    }
    if (content != nullptr && !WritePending(*content)) {
        return false;
    }
    Journal journal;
    journal.newFile = content != nullptr;
    for (std::size_t i = 0; i < generations_.size(); ++i) {
        journal.existed[i + 1] = Exists(generations_[i]);
    }
    if (!WriteJournal(journal)) {
        Remove(pendingPath_);
        return false;
    }
    if (!MoveUp(journal)) {
        Undo();
        return false;
    }
    RemoveJournalFiles();
    return true;
}

bool CalibrationFileSave::WritePending(const std::string& content) {
    platform::AtomicFile file;
    // Read-only before it is ever the history's: the file never has a writable moment under its name.
    if (!file.Open(pendingPath_) || !file.Write(content) || !file.MakeReadOnly() || !file.Commit()) {
        return Fail(newFilePath_, file.Error());
    }
    platform::FaultPoint("calibration-history-pending");
    return true;
}

bool CalibrationFileSave::WriteJournal(const Journal& journal) {
    std::string generations;
    for (int generation = 1; generation <= kCalibrationGenerations; ++generation) {
        if (journal.existed[static_cast<std::size_t>(generation)]) {
            generations += static_cast<char>('0' + generation);
        }
    }
    const std::string text = std::string(kJournalGenerations) + generations + "\n" + std::string(kJournalNewFile) +
                             (journal.newFile ? "1" : "0") + "\n";
    int error = 0;
    if (!platform::WriteFileAtomic(journalPath_, text, {}, std::nullopt, &error)) {
        return Fail(newFilePath_, error);
    }
    platform::FaultPoint("calibration-history-journal");
    return true;
}

bool CalibrationFileSave::ReadJournal(Journal* journal) const {
    std::string text;
    if (!platform::ReadSharedFile(journalPath_, text)) {
        return false;
    }
    bool generationsRead = false;
    bool newFileRead = false;
    std::string_view rest = text;
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.starts_with(kJournalGenerations)) {
            for (const char digit : line.substr(kJournalGenerations.size())) {
                if (digit < '1' || digit > '0' + kCalibrationGenerations) {
                    return false;
                }
                journal->existed[static_cast<std::size_t>(digit - '0')] = true;
            }
            generationsRead = true;
        } else if (line == std::string(kJournalNewFile) + "0" || line == std::string(kJournalNewFile) + "1") {
            journal->newFile = line.back() == '1';
            newFileRead = true;
        }
    }
    return generationsRead && newFileRead;
}

namespace {

// The renames that move a history up, in order: the oldest generation aside, second to third, first to second,
// the new file to first; only those whose file existed when the journal was written.
struct Step {
    const std::string* from;
    const std::string* to;
};

} // namespace

bool CalibrationFileSave::MoveUp(const Journal& journal) {
    const Step steps[] = {{&generations_[2], &asidePath_},
                          {&generations_[1], &generations_[2]},
                          {&generations_[0], &generations_[1]},
                          {&pendingPath_, &generations_[0]}};
    const bool applies[] = {journal.existed[3], journal.existed[2], journal.existed[1], journal.newFile};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        if (!applies[i]) {
            continue;
        }
        if (const int error = Rename(*steps[i].from, *steps[i].to); error != 0) {
            return Fail(i == 3 ? newFilePath_ : *steps[i].from, error);
        }
        moves_.emplace_back(*steps[i].from, *steps[i].to);
        char point[48];
        std::snprintf(point, sizeof point, "calibration-history-step-%zu", i);
        platform::FaultPoint(point);
    }
    moves_.clear();
    return true;
}

bool CalibrationFileSave::RollForward(const Journal& journal) {
    std::vector<Step> steps;
    if (journal.existed[3]) {
        steps.push_back({&generations_[2], &asidePath_});
    }
    if (journal.existed[2]) {
        steps.push_back({&generations_[1], &generations_[2]});
    }
    if (journal.existed[1]) {
        steps.push_back({&generations_[0], &generations_[1]});
    }
    if (journal.newFile) {
        steps.push_back({&pendingPath_, &generations_[0]});
    }
    // Each name is filled again only by the step after the one that emptied it, so the last step whose file is
    // gone is the last one done.
    std::size_t next = 0;
    for (std::size_t i = steps.size(); i-- > 0;) {
        if (!Exists(*steps[i].from)) {
            next = i + 1;
            break;
        }
    }
    for (std::size_t i = next; i < steps.size(); ++i) {
        // A file removed meanwhile by someone else has nothing left to move.
        if (::renameat(dir_.Fd(), NameOf(*steps[i].from).c_str(), dir_.Fd(), NameOf(*steps[i].to).c_str()) != 0 &&
            errno != ENOENT) {
            return Fail(*steps[i].to, errno);
        }
    }
    RemoveJournalFiles();
    return true;
}

bool CalibrationFileSave::FinishInterrupted() {
    // The temporary files of killed saves: this program's own helpers and the generations' of older builds.
    for (const std::string& path : generations_) {
        platform::RemoveSaveLeftovers(path);
    }
    platform::RemoveSaveLeftovers(pendingPath_);
    platform::RemoveSaveLeftovers(journalPath_);
    if (!Exists(journalPath_)) {
        // Killed before its journal: nothing had moved; its new file is dropped.
        Remove(pendingPath_);
        Remove(asidePath_);
        return true;
    }
    Journal journal;
    if (!ReadJournal(&journal)) {
        // A journal that cannot be read tells nothing to finish: the history stays as it is, the oldest
        // generation back in its place when that is free.
        Remove(pendingPath_);
        if (Rename(asidePath_, generations_.back()) != 0) {
            Remove(asidePath_);
        }
        Remove(journalPath_);
        return true;
    }
    return RollForward(journal);
}

void CalibrationFileSave::Undo() {
    bool allBack = true;
    // Stops at the first rename that fails, so that the history stays at a point of the journal's move.
    for (auto move = moves_.rbegin(); move != moves_.rend() && allBack; ++move) {
        allBack = Rename(move->second, move->first) == 0;
    }
    moves_.clear();
    if (allBack) {
        Remove(pendingPath_);
        Remove(journalPath_);
    }
    // Otherwise the journal stays, and the next save of the history finishes the move.
}

void CalibrationFileSave::RemoveJournalFiles() {
    Remove(asidePath_);
    Remove(journalPath_);
}

bool CalibrationFileSave::Exists(const std::string& path) const {
    return dir_.EntryType(NameOf(path)).has_value();
}

bool CalibrationFileSave::IsFolder(const std::string& path) const {
    return dir_.EntryType(NameOf(path)) == S_IFDIR;
}

void CalibrationFileSave::Remove(const std::string& path) {
    dir_.Remove(NameOf(path));
}

int CalibrationFileSave::Rename(const std::string& from, const std::string& to) const {
    return RenameNoReplace(dir_.Fd(), NameOf(from), NameOf(to));
}
