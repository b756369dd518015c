#pragma once
// The records of the PC-side schedules and the periodical mail times, as the schedule and mail files keep them
// for the companion server. Weekday masks: bit 0 Sunday to bit 6 Saturday.

#include <string>

inline constexpr int kAllWeekdays = 127;
inline constexpr int kWeekdayCount = 7;

// One weekly entry: switch on and/or off at the given times on the days of the mask. input is the input code
// chosen at power on: 0 keeps the input, 1-100 an input-list position of the main family, above 100 an input
// of the television-type family.
struct ST_SCHEDULE_EVERY {
    int onEnabled = 0;
    int onHour = 0;
    int onMinute = 0;
    int offEnabled = 0;
    int offHour = 0;
    int offMinute = 0;
    int input = 0;
    int weekdays = 0;

    friend bool operator==(const ST_SCHEDULE_EVERY&, const ST_SCHEDULE_EVERY&) = default;
};

// One selected-days entry: a single day (equal from and to dates) or a term.
struct ST_SCHEDULE_ESPECIAL {
    int onEnabled = 0;
    int onHour = 0;
    int onMinute = 0;
    int offEnabled = 0;
    int offHour = 0;
    int offMinute = 0;
    int input = 0;
    int fromYear = 0;
    int fromMonth = 0;
    int fromDay = 0;
    int toYear = 0;
    int toMonth = 0;
    int toDay = 0;

    friend bool operator==(const ST_SCHEDULE_ESPECIAL&, const ST_SCHEDULE_ESPECIAL&) = default;
};

// One time of the periodical mail: hour 0-23, minute 0, 15, 30 or 45.
struct ST_MAIL_SCHEDULE {
    int hour = 0;
    int minute = 0;
    int weekdays = 0;

    friend bool operator==(const ST_MAIL_SCHEDULE&, const ST_MAIL_SCHEDULE&) = default;
};

// One schedule of the list: its name and its file number (1 or more, never reused).
class CScheduleList {
public:
    CScheduleList() = default;
    CScheduleList(int scheduleNumber, std::string scheduleName)
        : name(std::move(scheduleName)), number(scheduleNumber) {}

    std::string name;
    int number = 0;
};
