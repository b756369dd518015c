// Numbers (1-999) and names of monitors the tree adds to the store.
#pragma once

#include "TOLVEX/TOLVEX.h"

#include <string>
#include <vector>

struct PANEL_DATA;

inline constexpr int kLastMonitorNumber = 999;

// The number for a new monitor of the open table: the highest number + 1 (numbers compared as unsigned, so a
// negative one counts as too high), else the lowest of 1-999 no record uses; 0 when the table holds 999
// records or no number is free.
int NextMonitorNumber(TOLVEX_HPANEL panel);
// The same rule over the numbers of a table's records.
int NextMonitorNumber(const std::vector<int>& numbers);

// "[%03d]": the number tag that starts every monitor's name.
std::string MonitorNumberTag(int number);

// The name of a monitor found by the search: "[%03d] COM%d" or "[%03d] %d.%d.%d.%d" for LAN, each followed by
// " ID%d" when the monitor has an ID.
std::string FoundMonitorName(int number, const PANEL_DATA& monitor);
