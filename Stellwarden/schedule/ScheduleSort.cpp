/*
 * Orders the rows of the two schedule lists by a clicked column. Click updates the direction, then
 * SortScheduleRows rearranges entry indices through CompareScheduleEntries, which picks the list
 * by selectedDays and hands the pair to the comparison for that list. The entries themselves are
 * not moved, so an index in the order keeps naming the same entry.
 */
#include "Stellwarden/schedule/ScheduleSort.h"

#include <algorithm>
#include <tuple>

namespace {

int Sign(int difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

int CompareDates(int yearA, int monthA, int dayA, int yearB, int monthB, int dayB) {
    // Tuples compare from left to right, so the month counts only in equal years and the day only
    // in equal months.
    const auto a = std::tie(yearA, monthA, dayA);
    const auto b = std::tie(yearB, monthB, dayB);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareInputs(int a, int b) {
    // Comparing instead of subtracting avoids integer overflow for codes far apart.
    return Sign((a > b) - (a < b));
}

// The columns both lists have: the two times and the input.
template <class Record>
int CompareTimesAndInput(const Record& a, const Record& b, int column, int onColumn, int offColumn, int inputColumn) {
    if (column == onColumn) {
        return CompareScheduleTimes(a.onEnabled, a.onHour, a.onMinute, b.onEnabled, b.onHour, b.onMinute);
    }
    if (column == offColumn) {
        return CompareScheduleTimes(a.offEnabled, a.offHour, a.offMinute, b.offEnabled, b.offHour, b.offMinute);
    }
    return column == inputColumn ? CompareInputs(a.input, b.input) : 0;
}

int CompareEvery(const ST_SCHEDULE_EVERY& a, const ST_SCHEDULE_EVERY& b, int column) {
    if (column >= kEveryColumnSunday && column < kEveryColumnSunday + kWeekdayCount) {
        // Column 1 tests bit 0 for Sunday and column 3 tests bit 2, value 4, for Tuesday. If a has
        // the day and b lacks it, the difference is 0 - 1, so a sorts first.
        const int bit = 1 << (column - kEveryColumnSunday);
        // Entries that have the day come first.
        return Sign(((b.weekdays & bit) != 0) - ((a.weekdays & bit) != 0));
    }
    return CompareTimesAndInput(a, b, column, kEveryColumnOn, kEveryColumnOff, kEveryColumnInput);
}

int CompareEspecial(const ST_SCHEDULE_ESPECIAL& a, const ST_SCHEDULE_ESPECIAL& b, int column) {
    if (column == kEspecialColumnFrom) {
        return CompareDates(a.fromYear, a.fromMonth, a.fromDay, b.fromYear, b.fromMonth, b.fromDay);
    }
    if (column == kEspecialColumnTo) {
        return CompareDates(a.toYear, a.toMonth, a.toDay, b.toYear, b.toMonth, b.toDay);
    }
    return CompareTimesAndInput(a, b, column, kEspecialColumnOn, kEspecialColumnOff, kEspecialColumnInput);
}

template <class T> bool InRange(const std::vector<T>& list, int index) {
    return index >= 0 && index < static_cast<int>(list.size());
}

} // namespace

int CompareScheduleTimes(int enabledA, int hourA, int minuteA, int enabledB, int hourB, int minuteB) {
    if (!enabledA || !enabledB) {
        return Sign((enabledA ? 1 : 0) - (enabledB ? 1 : 0));
    }
    // Hour and minute stand in the month and day places behind equal years, which gives the order
    // by hour, then minute.
    return CompareDates(0, hourA, minuteA, 0, hourB, minuteB);
}

void ScheduleSortState::Click(int column) {
    // The old lastColumn is needed for this test, so it must be replaced afterwards. The first
    // click finds -1 and sorts ascending.
    ascending = column == lastColumn ? !ascending : true;
    lastColumn = column;
}

int CompareScheduleEntries(const std::vector<ST_SCHEDULE_EVERY>& every,
                           const std::vector<ST_SCHEDULE_ESPECIAL>& especial, const ScheduleSortState& state,
                           int column, int a, int b) {
    int result = 0;
    if (state.selectedDays) {
        if (InRange(especial, a) && InRange(especial, b)) {
            result =
                CompareEspecial(especial[static_cast<std::size_t>(a)], especial[static_cast<std::size_t>(b)], column);
        }
    } else if (InRange(every, a) && InRange(every, b)) {
        result = CompareEvery(every[static_cast<std::size_t>(a)], every[static_cast<std::size_t>(b)], column);
    }
    // Turning the sign reverses unequal pairs but leaves ties at 0.
    return state.ascending ? result : -result;
}

void SortScheduleRows(const std::vector<ST_SCHEDULE_EVERY>& every, const std::vector<ST_SCHEDULE_ESPECIAL>& especial,
                      const ScheduleSortState& state, int column, std::vector<int>* order) {
    // Stability keeps tied rows in their previous order in both directions. Inputs 5, 3, 5 in
    // order 0, 1, 2 become 1, 0, 2 ascending, or 0, 2, 1 when the same starting order is sorted
    // descending.
    std::stable_sort(order->begin(), order->end(),
                     [&](int a, int b) { return CompareScheduleEntries(every, especial, state, column, a, b) < 0; });
}
