// Pieces shared by the preparation, restoration, positioning-pattern and backlight batches.
#pragma once

#include "Stellwarden/calibration/pages/ST_PREPARE_STATE.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/MonitorCommand.h"

#include <array>
#include <string>
#include <vector>

// String 346 "calibrate", the verb the preparation's messages use for a calibration.
inline constexpr int kIdsCalibrateVerb = 346;

// The allow-cancel flag of every preparation batch: Cancel is disabled.
inline constexpr bool kPreparationNoCancel = false;

// The model of the first monitor of the array (no model when the array is empty).
CModelCode FirstMonitorModel(const PanelDataArray* monitors);

// The setting "CODE%04d" (a negative value gives one of the four places to its sign).
std::string SettingText(const char* code, int value);

// A CMD_CALLBACK record with its command text, callback and context.
ST_MONITOR_COMMAND CallbackRecord(const std::string& command, CommandCallback callback, void* value);

// The codes of the picture values an input keeps, in the order they are read and sent back (the values a picture
// copy carries between inputs).
const std::array<const char*, kPictureValueCount>& PictureValueCodes();

// Tells the state's journal (when it has one) to keep the state as it stands; false when it could not.
bool KeepPreparationState(const ST_PREPARE_STATE& state);

// Runs the records in order, each change with the values read before it kept in the journal first: a change that
// follows a query in the list starts a batch of its own, and the journal (when there is one) is told before every
// batch that changes something. False at the first failed batch, or when the journal could not keep the state (the
// change then is not sent).
bool RunJournaledBatch(std::vector<ST_MONITOR_COMMAND> records, PanelDataArray* monitors, RunJournal* journal,
                       const bool* allowCancel);
