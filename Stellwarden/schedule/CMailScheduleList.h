#pragma once
// The times of the periodical mail, kept in MailSchedule.csv in the data folder for the companion server: one
// "hour,minute,weekdays" line per entry. Edits change the list only; the caller saves.

#include "Stellwarden/schedule/store/ScheduleRecords.h"

#include <string>
#include <vector>

class CMailScheduleList {
public:
    explicit CMailScheduleList(std::string dataFolder = {});

    void SetDataFolder(std::string dataFolder) { dataFolder_ = std::move(dataFolder); }

    // Drops the list and reads the file; a missing file gives an empty list.
    void LoadMailSchedule();
    // Rewrites the file; false (after string 168 with an error icon) when it cannot be written.
    bool SaveMailSchedule();
    void AddEntry(int weekdays, int hour, int minute);
    // Index outside the list: nothing happens.
    void ReplaceEntry(int index, int weekdays, int hour, int minute);
    void RemoveEntry(int index);

    const std::vector<ST_MAIL_SCHEDULE>& Entries() const { return entries_; }
    int GetCount() const { return static_cast<int>(entries_.size()); }

private:
    std::string Path() const;

    std::string dataFolder_;
    std::vector<ST_MAIL_SCHEDULE> entries_;
};
