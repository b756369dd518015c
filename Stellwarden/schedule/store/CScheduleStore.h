#pragma once
// The schedule list and the entries of one schedule, kept in the schedule folder of the data folder for the
// companion server: ScheduleList.scl (the last number given and one line per schedule) and Schedule<n>.scf
// (weekly entries, then selected-days entries). Every change is written at once; a file that cannot be
// written is reported to the operator and the change stays in memory.

#include "Stellwarden/schedule/store/ScheduleRecords.h"

#include <string>
#include <vector>

class CScheduleStore {
public:
    // dataFolder: the folder that holds the folder "Schedule" (empty: the current folder).
    explicit CScheduleStore(std::string dataFolder = {});

    void SetDataFolder(std::string dataFolder) { dataFolder_ = std::move(dataFolder); }
    const std::string& DataFolder() const { return dataFolder_; }

    // Drops the list and reads ScheduleList.scl; a missing file leaves the list empty and the last number as
    // it was. The last number never stays below a number the list holds. False when the file is there but could
    // not be read (the operator was told).
    bool LoadScheduleList();
    // After a list read whole: deletes the schedule files, and the temporary files of killed saves, of every
    // number up to the last one given that the list does not hold (left by a delete or a save that was killed,
    // or by another operator's delete), each under the lock of its saves and never while one of them runs. A
    // number above the last one given is a schedule that another operator is adding, and stays.
    void RemoveUnlistedScheduleFiles();
    // Rewrites ScheduleList.scl; false (after string 168 with an error icon) when it cannot be written.
    bool SaveScheduleList();
    // Gives the schedule the next number, appends it and saves the list.
    bool AddSchedule(const char* name);
    // Removes the index-th schedule and saves the list, then deletes its file and the temporary files of killed
    // saves of it (silently when they are missing; what cannot be deleted goes at the next
    // RemoveUnlistedScheduleFiles). The loaded entries stay.
    bool DeleteSchedule(int index);
    // Loads the entries of the index-th schedule and returns its number; 0, and nothing changes, for an index
    // outside the list.
    int SelectSchedule(int index);
    // The name of the schedule with that number; nullptr when none has it.
    const char* FindScheduleName(int number) const;

    // With a loaded schedule: drops both entry lists and reads its file (a missing file gives none).
    void LoadSchedule();
    // With a loaded schedule: rewrites its file; false (after string 168 without an icon) when it cannot.
    bool SaveSchedule();
    bool AddEveryEntry(const ST_SCHEDULE_EVERY* entry);
    bool AddEspecialEntry(const ST_SCHEDULE_ESPECIAL* entry);
    bool RemoveEveryEntry(int index);
    bool RemoveEspecialEntry(int index);

    int GetScheduleCount() const { return static_cast<int>(schedules_.size()); }
    // nullptr for an index outside the list.
    const CScheduleList* GetSchedule(int index) const;
    // The entries of the loaded schedule; edited in place by the schedule page, which then saves.
    std::vector<ST_SCHEDULE_EVERY>& EveryEntries() { return every_; }
    std::vector<ST_SCHEDULE_ESPECIAL>& EspecialEntries() { return especial_; }
    const std::vector<ST_SCHEDULE_EVERY>& EveryEntries() const { return every_; }
    const std::vector<ST_SCHEDULE_ESPECIAL>& EspecialEntries() const { return especial_; }

    int nextNumber = 0;   // the number given to the most recent schedule
    int loadedNumber = 0; // the schedule whose entries are held, 0 none

private:
    std::string dataFolder_;
    std::vector<CScheduleList> schedules_;
    std::vector<ST_SCHEDULE_EVERY> every_;
    std::vector<ST_SCHEDULE_ESPECIAL> especial_;
};
