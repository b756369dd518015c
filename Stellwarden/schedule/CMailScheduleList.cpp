/*
 * Keeps the periodical mail times in memory and moves them to and from a comma-separated file.
 * Loading replaces the whole list and saving rewrites the whole file, so a caller loads first,
 * edits by index and then saves. An index is a position in entries_, and removing an entry shifts
 * the later ones down by one.
 */
#include "Stellwarden/schedule/CMailScheduleList.h"

#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/kit/OpenForReading.h"
#include "Stellwarden/schedule/store/ScheduleFiles.h"
#include "Stellwarden/schedule/store/ScheduleStrings.h"
#include "platform/paths.h"
#include "ui/prompt.h"

CMailScheduleList::CMailScheduleList(std::string dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::string CMailScheduleList::Path() const {
    // Without a data folder the bare file name is used, which is relative to the current
    // directory.
    return dataFolder_.empty() ? std::string(kMailScheduleFileName)
                               : platform::PathAppend(dataFolder_, kMailScheduleFileName);
}

void CMailScheduleList::LoadMailSchedule() {
    entries_.clear();
    CCsvFile file;
    if (!OpenDataFile(&file, Path())) {
        return;
    }
    while (file.ReadLine()) {
        if (IsBlankScheduleLine(file)) {
            continue;
        }
        ST_MAIL_SCHEDULE entry;
        // The fields must be read in the order in which SaveMailSchedule writes them.
        entry.hour = file.NextInt(0);
        entry.minute = file.NextInt(0);
        entry.weekdays = file.NextInt(0);
        entries_.push_back(entry);
    }
}

bool CMailScheduleList::SaveMailSchedule() {
    std::string text;
    for (const ST_MAIL_SCHEDULE& entry : entries_) {
        // An entry for 8:05 with mask 62 becomes "8,5,62"; the numbers are not padded.
        text += std::to_string(entry.hour) + "," + std::to_string(entry.minute) + "," + std::to_string(entry.weekdays) +
                "\n";
    }
    CCsvFile file;
    bool written = file.Open(false, Path().c_str());
    if (written) {
        file.WriteString(text.c_str());
        // The outcome of Close decides whether the save counts as done, so a failure there is
        // reported like a failed Open.
        written = file.Close();
    }
    if (!written) {
        ui::MessageBox(IDS_CANNOT_CREATE_SCHEDULE, ui::MB_OK | ui::MB_ICONERROR);
    }
    return written;
}

void CMailScheduleList::AddEntry(int weekdays, int hour, int minute) {
    // The record holds the hour first, while the parameters start with the weekdays.
    entries_.push_back({hour, minute, weekdays});
}

void CMailScheduleList::ReplaceEntry(int index, int weekdays, int hour, int minute) {
    if (index >= 0 && index < GetCount()) {
        entries_[static_cast<std::size_t>(index)] = {hour, minute, weekdays};
    }
}

void CMailScheduleList::RemoveEntry(int index) {
    if (index >= 0 && index < GetCount()) {
        entries_.erase(entries_.begin() + index);
    }
}
