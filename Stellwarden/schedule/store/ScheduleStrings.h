#pragma once
// String ids of the schedule page, its entry dialogs and the schedule store.

inline constexpr int IDS_SCHEDULE_COLUMN_SUN = 135; // "Sun." .. 141 "Sat."
inline constexpr int IDS_SCHEDULE_COLUMN_ON = 142;
inline constexpr int IDS_SCHEDULE_COLUMN_OFF = 143;
inline constexpr int IDS_SCHEDULE_COLUMN_INPUT = 144;
inline constexpr int IDS_SCHEDULE_COLUMN_FROM = 145;
inline constexpr int IDS_SCHEDULE_COLUMN_TO = 146;
inline constexpr int IDS_ENTER_SCHEDULE_NAME = 165;    // "Please enter schedule name."
inline constexpr int IDS_UNASSIGNED = 166;             // "*UNASSIGNED*"
inline constexpr int IDS_CANNOT_CREATE_SCHEDULE = 168; // "Cannot create schedule file."
inline constexpr int IDS_DELETE_SCHEDULE = 171;        // "The schedule will be deleted.\n\n  %s "
inline constexpr int IDS_SCHEDULE_NO_TIME = 172;       // "-"
inline constexpr int IDS_SCHEDULE_DAY_ON = 173;        // "O"
inline constexpr int IDS_SCHEDULE_DAY_OFF = 174;       // "X"
inline constexpr int IDS_NEW_SCHEDULE_CAPTION = 175;   // "Enter new schedule name"
inline constexpr int IDS_SCHEDULE_NAME_LABEL = 176;    // "Schedule Name :"
inline constexpr int IDS_SELECT_SCHEDULE_DAYS = 208;   // "Please select schedule days."
inline constexpr int IDS_BOTH_FAMILIES_IN_SCHEDULE = 283;
inline constexpr int IDS_TV_INPUT_FOR_MAIN_MONITOR = 284;
inline constexpr int IDS_MAIN_INPUT_FOR_TV_MONITOR = 285;
inline constexpr int IDS_SCHEDULE_NAME_SEPARATOR = 7800; // a name holding a comma or a control character
inline constexpr int IDS_UNNAMED_INPUT = 62630;          // "Input %d": a code no input list names
inline constexpr int IDS_SCHEDULE_NUMBERS_USED_UP = 62551; // the list holds the highest number there is
