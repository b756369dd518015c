// The command records and texts of the video wall page, built from the wall layout and a monitor's wall fields
// alone: nothing here talks to a monitor or a widget.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <string>
#include <utility>
#include <vector>

// The page's wall as the records see it.
struct WALL_LAYOUT {
    bool portrait = false;
    int columns = 2;
    int rows = 2;
    int bezel[6] = {50, 50, 50, 50, 50, 50};     // horizontal, vertical, top, bottom, left, right
    std::vector<std::pair<int, int>> cellShifts; // (H, V) per cell index
};

inline constexpr int kWallRecordCount = 17;
inline constexpr int kClearRecordCount = 3;

// Whether value fits the four characters of a command's parameter ("%04d": -999 to 9999).
bool FitsWallParameter(int value);

// The seventeen wall records of one monitor, in sending order: records the monitor's model (option flags 0)
// does not take become CMD_SKIP records with an empty text, as do the enlarge records of a monitor outside a
// block.
void BuildWallRecords(const PANEL_DATA& monitor, const WALL_LAYOUT& layout,
                      ST_MONITOR_COMMAND (&records)[kWallRecordCount]);

// The three records that take a monitor off the wall.
void BuildClearRecords(bool portrait, ST_MONITOR_COMMAND (&records)[kClearRecordCount]);

// The shift command of a cell whose H (changeH) or V shift became value: which command ("EPSH" when
// horizontal) carries which value in the wall's orientation.
struct POSITION_SHIFT {
    bool horizontal;
    int value;
};
POSITION_SHIFT PositionShiftFor(bool portrait, bool changeH, int value);

// The Adjustment buttons of a block monitor with shift (h, v); each true when the button may be pressed.
struct POSITION_BUTTONS {
    bool up = false;
    bool down = false;
    bool left = false;
    bool right = false;
};
// area is the monitor's enlargeArea.
POSITION_BUTTONS PositionButtonsFor(const int (&area)[9], bool portrait, int h, int v);

// The label of the ID indication: the name up to and including its first "]" ("[001]"), empty without one.
// Double quotes and control characters are left out, so that the label cannot end the quoted text early.
std::string IdIndicationLabel(const char* name);

// The ID indication record of one monitor; false when nothing goes to it (OFF on a model without TXDP).
bool BuildIdIndicationRecord(const PANEL_DATA& monitor, bool on, ST_MONITOR_COMMAND* record);
