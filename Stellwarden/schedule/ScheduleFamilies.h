#pragma once
// The two input families of a schedule: the main model family (input codes 1-100) and the television-type
// family behind the expansion board (codes above 100). A schedule's entries and the monitors assigned to it
// must not mix them; these rules decide which message refuses a choice.

#include "Stellwarden/schedule/store/ScheduleRecords.h"

#include <string>
#include <vector>

// Families of a schedule's entry inputs and of its monitors.
inline constexpr int kInputFamilyNone = 0;
inline constexpr int kInputFamilyMain = 1;
inline constexpr int kInputFamilyTv = 2; // monitors: all of the television-type model
inline constexpr int kInputFamilyBoth = 3;

// The input family of the entries, leaving out the entry at excludedEvery / excludedEspecial (-1: none):
// none without an input code, main or television-type when all codes are of that family, both otherwise.
int InputFamilyOfEntries(const std::vector<ST_SCHEDULE_EVERY>& every, const std::vector<ST_SCHEDULE_ESPECIAL>& especial,
                         int excludedEvery, int excludedEspecial);

// The family of a schedule's monitors from the tree's model classification (0 none, 1 one model, 2 mixed,
// 3 mixed with the television-type family) and the first monitor's model name.
int MonitorFamilyOfKind(int modelKind, const std::string& modelName);

// The string that refuses an entry's input code for the family of the schedule's other entries and of its
// monitors; 0 when the code fits (or is 0).
int CheckEntryInputFamily(int input, int entryFamily, int monitorFamily);

// The string that refuses assigning the ticked monitors (classified as for MonitorFamilyOfKind) to a schedule
// whose entries have the given input family; 0 when they may be assigned.
int CheckAssignFamily(int entryFamily, int modelKind, const std::string& modelName);

// The text an entry's input shows: the input's name ("---" for 0, no change), or string 62630 with the code for a
// code that no input list names (a file written elsewhere), so that such an input is neither blank nor "---".
std::string ScheduleInputLabel(int input);
