#pragma once
// The order of the schedule page's entry lists when the operator sorts them by a column.

#include "Stellwarden/schedule/store/ScheduleRecords.h"

#include <vector>

// Columns of the weekly list (0 is a hidden empty column).
inline constexpr int kEveryColumnSunday = 1; // to 7 for Saturday
inline constexpr int kEveryColumnOn = 8;
inline constexpr int kEveryColumnOff = 9;
inline constexpr int kEveryColumnInput = 10;
inline constexpr int kEveryColumnCount = 11;
// Columns of the selected-days list.
inline constexpr int kEspecialColumnFrom = 1;
inline constexpr int kEspecialColumnTo = 2;
inline constexpr int kEspecialColumnOn = 3;
inline constexpr int kEspecialColumnOff = 4;
inline constexpr int kEspecialColumnInput = 5;
inline constexpr int kEspecialColumnCount = 6;

// Two times: by hour, then minute; a disabled time before an enabled one; two disabled times are equal.
int CompareScheduleTimes(int enabledA, int hourA, int minuteA, int enabledB, int hourB, int minuteB);

// How a list view is sorted: which list, the direction and the column sorted last (-1 none).
struct ScheduleSortState {
    bool selectedDays = false;
    bool ascending = true;
    int lastColumn = -1;

    // A click on a column header: the same column again turns the direction, another one sorts ascending.
    void Click(int column);
};

// Negative, 0 or positive as entry a sorts before, with or after entry b in column (by the state's list and
// direction); a column without a rule compares equal.
int CompareScheduleEntries(const std::vector<ST_SCHEDULE_EVERY>& every,
                           const std::vector<ST_SCHEDULE_ESPECIAL>& especial, const ScheduleSortState& state,
                           int column, int a, int b);

// The entry indices of order (the rows' item data) sorted stably by column.
void SortScheduleRows(const std::vector<ST_SCHEDULE_EVERY>& every, const std::vector<ST_SCHEDULE_ESPECIAL>& especial,
                      const ScheduleSortState& state, int column, std::vector<int>* order);
