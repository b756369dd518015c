/*
 * Holds the list of schedules and the entries of one loaded schedule, and mirrors both to text
 * files. The list is loaded first, SelectSchedule then sets loadedNumber and reads that schedule's
 * entries, and edits change memory before rewriting the whole file. Numbers tie the two together:
 * a schedule's number names its file, and nextNumber remembers the highest one given so that
 * deleted numbers are not used again. List positions, by contrast, shift when a schedule is
 * removed.
 */
#include "Stellwarden/schedule/store/CScheduleStore.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "platform/own_folder.h"
#include "ui/prompt.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <set>

namespace {

// One line of a schedule file into the entry lists.
void ReadEntryLine(CCsvFile& file, std::vector<ST_SCHEDULE_EVERY>& every, std::vector<ST_SCHEDULE_ESPECIAL>& especial) {
    // Each read moves on to the next field, so the calls must follow the file's order: kind, on
    // time, off time, input, then either the weekdays or the from and to dates. FormatEveryLine
    // and FormatEspecialLine write the same order.
    const bool selectedDays = file.NextInt(0) != 0;
    std::string field;
    int onHour = 0, onMinute = 0, offHour = 0, offMinute = 0;
    file.NextField(field);
    // A disabled time is stored as an empty field. It has no colon, so it comes back as flag 0
    // with 0:00, and its former hour and minute do not survive a save and load.
    const bool on = ParseScheduleTime(field, &onHour, &onMinute);
    file.NextField(field);
    const bool off = ParseScheduleTime(field, &offHour, &offMinute);
    const int input = file.NextInt(0);
    if (!selectedDays) {
        every.push_back({on ? 1 : 0, onHour, onMinute, off ? 1 : 0, offHour, offMinute, input, file.NextInt(0)});
        return;
    }
    ST_SCHEDULE_ESPECIAL entry{on ? 1 : 0, onHour, onMinute, off ? 1 : 0, offHour, offMinute, input};
    file.NextField(field);
    ParseScheduleDate(field, &entry.fromYear, &entry.fromMonth, &entry.fromDay);
    file.NextField(field);
    ParseScheduleDate(field, &entry.toYear, &entry.toMonth, &entry.toDay);
    especial.push_back(entry);
}

// Writes text as the whole new content of the schedule file; false when it cannot be created or written.
bool WriteScheduleFile(const std::string& dataFolder, const std::string& fileName, const std::string& text) {
    CCsvFile file;
    if (!OpenScheduleFile(dataFolder, fileName.c_str(), &file, 0)) {
        return false;
    }
    file.WriteString(text.c_str());
    return file.Close();
}

} // namespace

CScheduleStore::CScheduleStore(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

bool CScheduleStore::LoadScheduleList() {
    // The old list goes even when the file then fails to open, so a false result also leaves the
    // list empty.
    schedules_.clear();
    CCsvFile file;
    if (!OpenScheduleFile(dataFolder_, kScheduleListFileName, &file, 1)) {
        return file.Error() == ENOENT || file.Error() == ENOTDIR; // a missing list is an empty one
    }
    if (file.ReadLine()) {
        // The number of the most recent schedule is never below 0: a new schedule would get 0, "no schedule".
        nextNumber = std::max(0, file.NextInt(0));
    }
    // With a first line of 3 and a schedule numbered 7, nextNumber ends at 7 and the next schedule
    // gets 8.
    while (file.ReadLine()) {
        const int number = file.NextInt(0);
        if (number == 0) {
            continue;
        }
        std::string name;
        file.NextField(name);
        schedules_.emplace_back(number, std::move(name));
        // A damaged first line must not make a new schedule take the file of an existing one.
        nextNumber = std::max(nextNumber, number);
    }
    return true;
}

// The list must have been read completely before this runs: after a failed load every schedule up
// to nextNumber would look unlisted and lose its file.
void CScheduleStore::RemoveUnlistedScheduleFiles() {
    platform::OwnFolder folder;
    if (!folder.Open(ScheduleFolderPath(dataFolder_))) {
        return;
    }
    // A schedule file and its temporaries give the same number, and the set reduces them to one
    // delete call.
    std::set<int> unlisted;
    for (const std::string& name : folder.Names()) {
        const int number = ScheduleNumberOfName(name);
        // With nextNumber 5 and schedules 1, 2 and 5 listed, files of 3 and 4 are deleted while a
        // file of 6 stays.
        if (number > 0 && number <= nextNumber && FindScheduleName(number) == nullptr) {
            unlisted.insert(number);
        }
    }
    for (const int number : unlisted) {
        DeleteScheduleFile(dataFolder_, number, false); // one that is being saved goes at a later load
    }
}

bool CScheduleStore::SaveScheduleList() {
    std::string text = std::to_string(nextNumber) + "\n";
    for (const CScheduleList& schedule : schedules_) {
        text += std::to_string(schedule.number) + "," + schedule.name + "\n";
    }
    if (!WriteScheduleFile(dataFolder_, kScheduleListFileName, text)) {
        ui::MessageBox(IDS_CANNOT_CREATE_SCHEDULE, ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    return true;
}

bool CScheduleStore::AddSchedule(const char* name) {
    // A list that holds the highest number (read from a file) leaves no number that was never given.
    if (nextNumber >= std::numeric_limits<int>::max()) {
        ui::MessageBox(IDS_SCHEDULE_NUMBERS_USED_UP, ui::MB_OK | ui::MB_ICONERROR);
        return false;
    }
    // nextNumber is public, so a negative value is lifted to 0 first and the new number is at
    // least 1.
    nextNumber = std::max(nextNumber, 0) + 1;
    schedules_.emplace_back(nextNumber, name != nullptr ? name : "");
    // A failed save is not undone here: the schedule stays in the list and its number stays used,
    // unlike in DeleteSchedule.
    return SaveScheduleList();
}

bool CScheduleStore::DeleteSchedule(int index) {
    const CScheduleList* schedule = GetSchedule(index);
    if (schedule == nullptr) {
        return false;
    }
    // The list is written first: a list that cannot be saved keeps the schedule, in memory and with its entries.
    const CScheduleList removed = *schedule;
    // The erase invalidates the schedule pointer, so the copy serves both for putting the entry
    // back at the same index and for finding the file to delete.
    schedules_.erase(schedules_.begin() + index);
    if (!SaveScheduleList()) {
        schedules_.insert(schedules_.begin() + index, removed);
        return false;
    }
    DeleteScheduleFile(dataFolder_, removed.number, true);
    return true;
}

int CScheduleStore::SelectSchedule(int index) {
    const CScheduleList* schedule = GetSchedule(index);
    if (schedule == nullptr) {
        return 0;
    }
    // The number must be set before LoadSchedule, which derives the file name from it.
    loadedNumber = schedule->number;
    LoadSchedule();
    return loadedNumber;
}

const char* CScheduleStore::FindScheduleName(int number) const {
    for (const CScheduleList& schedule : schedules_) {
        if (schedule.number == number) {
            // The pointer leads into the stored list and must not be kept across a change to it. A
            // schedule with an empty name gives "", not nullptr.
            return schedule.name.c_str();
        }
    }
    return nullptr;
}

const CScheduleList* CScheduleStore::GetSchedule(int index) const {
    if (index < 0 || index >= GetScheduleCount()) {
        return nullptr;
    }
    return &schedules_[static_cast<std::size_t>(index)];
}

void CScheduleStore::LoadSchedule() {
    if (loadedNumber == 0) {
        return;
    }
    // Clearing before the open keeps the previous schedule's entries from appearing, and being
    // saved, under the new number when its file cannot be opened.
    every_.clear();
    especial_.clear();
    CCsvFile file;
    if (!OpenScheduleFile(dataFolder_, ScheduleFileName(loadedNumber).c_str(), &file, 1)) {
        return;
    }
    while (file.ReadLine()) {
        // A blank line would otherwise be taken for a weekly entry with both times disabled and
        // input 0.
        if (!IsBlankScheduleLine(file)) {
            ReadEntryLine(file, every_, especial_);
        }
    }
}

bool CScheduleStore::SaveSchedule() {
    // Without a loaded schedule there is no file to name, so this fails without a message.
    if (loadedNumber == 0) {
        return false;
    }
    std::string text;
    for (const ST_SCHEDULE_EVERY& entry : every_) {
        text += FormatEveryLine(entry) + "\n";
    }
    for (const ST_SCHEDULE_ESPECIAL& entry : especial_) {
        text += FormatEspecialLine(entry) + "\n";
    }
    if (!WriteScheduleFile(dataFolder_, ScheduleFileName(loadedNumber), text)) {
        ui::MessageBox(IDS_CANNOT_CREATE_SCHEDULE, ui::MB_OK);
        return false;
    }
    return true;
}

bool CScheduleStore::AddEveryEntry(const ST_SCHEDULE_EVERY* entry) {
    // The entry must not be null. It is added before the save, so a false result means it is in
    // memory but possibly not on disk.
    every_.push_back(*entry);
    return SaveSchedule();
}

bool CScheduleStore::AddEspecialEntry(const ST_SCHEDULE_ESPECIAL* entry) {
    especial_.push_back(*entry);
    return SaveSchedule();
}

bool CScheduleStore::RemoveEveryEntry(int index) {
    // False from here means nothing changed, while false from the save below means the entry is
    // already gone from memory.
    if (index < 0 || index >= static_cast<int>(every_.size())) {
        return false;
    }
    every_.erase(every_.begin() + index);
    return SaveSchedule();
}

bool CScheduleStore::RemoveEspecialEntry(int index) {
    if (index < 0 || index >= static_cast<int>(especial_.size())) {
        return false;
    }
    especial_.erase(especial_.begin() + index);
    return SaveSchedule();
}
