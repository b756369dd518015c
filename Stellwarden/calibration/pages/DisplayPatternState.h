// Ending the display's own pattern that a monitor was left showing for a calibration or measurement run.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"

class QWidget;

// How ResetDisplayPatternState left the pattern.
enum class PatternReset {
    NotOn,       // no preset file, or its pattern is off: nothing was sent
    Ended,       // the pattern ended and the preset file records it
    NotSent,     // a batch failed (told by its own box): the file keeps the pattern on with its input
    NotRecorded, // the pattern ended, but the preset file could not record it and still counts it on
};

// When the monitor's preset file says the display pattern is on: sends the input stored to return to (unless it
// is none or the pattern input 2) and, after a calibration (measuring false) that produced its result,
// "GAMM0004", then marks the pattern off in the file. A failed batch keeps the pattern marked on, so that the
// stored input is not lost.
PatternReset ResetDisplayPatternState(bool measuring, PanelDataArray* monitors, PANEL_DATA* monitor,
                                      const bool* allowCancel, RunOutcome outcome);

// Box 62320 with the error icon naming the monitors (none: no box): their preset files could not record that
// their display pattern is off, so it still counts as on.
void TellPatternOffNotRecorded(const PanelDataArray& monitors, QWidget* owner);
