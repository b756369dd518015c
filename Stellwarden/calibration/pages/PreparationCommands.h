// Pieces shared by the preparation, restoration, positioning-pattern and backlight batches.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"
#include "Stellwarden/registry/CModelCode.h"

#include <string>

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
