// Runs that did not put their monitor back: their record on disk (CalibrationRunRecord) outlives the program, and
// the monitor is put back from it the next time Calibration Mode OFF, the page's selection or a new run meets it.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"

#include <string>

class CCalibrationData;
class QWidget;

enum class UnfinishedRun {
    None,        // no record
    Restored,    // the monitor was put back and the record removed
    NotRestored, // the record stays: something could not go back, or the record cannot be read
    InUse,       // a live run holds the record
};

// When the monitor has a record that no live run holds: a run that produced its result gets the restoration the
// tab gives after saving it; any other run is undone (its pattern ended, the calibration from before it written
// back when the record says the engine may have changed it, backlight and settings restored, the display pattern
// state reset). The record goes once all went back; a display pattern that could not be ended is not back.
// *patternOffUnrecorded (when given) tells whether the display pattern ended but the preset file could not record
// it, so that it still counts as on.
UnfinishedRun RestoreUnfinishedRun(PANEL_DATA* monitor, bool* patternOffUnrecorded = nullptr);

// RestoreUnfinishedRun for each monitor, then one box naming the monitors put back (62300), one naming those that
// still hold a run's settings (62301) and one naming those whose preset file could not record the end of their
// display pattern (62320), unless patternOffUnrecorded is given: they are then added there for the caller to tell.
// Monitors in a live run are left alone and added to *inUse (when given). False when a monitor still holds a run's
// settings or is in a live run.
bool RestoreUnfinishedRuns(const PanelDataArray& monitors, QWidget* owner, PanelDataArray* inUse = nullptr,
                           PanelDataArray* patternOffUnrecorded = nullptr);

inline constexpr int kIdsPutBack = 62300;       // "Monitor%s has been put back to the settings it had before ..."
inline constexpr int kIdsStillPrepared = 62301; // "Monitor%s still holds settings of a calibration run ..."
inline constexpr int kIdsRecordNotWritten = 62302;
inline constexpr int kIdsRunInUse = 62304;
inline constexpr int kIdsLeftInRun = 62305; // "Monitor%s is in a calibration run of another program; ..."

// The text that tells the operator the monitor still holds settings of a run (kIdsStillPrepared).
std::string StillPreparedText(const PANEL_DATA& monitor);

// How starting a run's record went.
enum class RunStart {
    Started,
    InUse,       // another live run holds the monitor's record
    NotRestored, // an earlier run's settings could not be put back first
    NotWritten,  // the record could not be written
};

// Starts record for a run on the monitor; an earlier run's record is put back first, since its values, not the
// monitor's present ones, are what the monitor had before. calibration: the calibration read before the run
// (null for a measurement), in the form calibType of the monitor's model.
RunStart StartRunRecord(CalibrationRunRecord* record, PANEL_DATA* monitor, bool measuring,
                        const CCalibrationData* calibration, int calibType, ST_PREPARE_STATE* prepare,
                        ST_BACKLIGHT_STATE* backlight);
// The string id and text that tell the operator why the run did not start (0 and empty for Started).
int RunStartTextId(RunStart start);
std::string RunStartText(RunStart start, const PANEL_DATA& monitor);
