// Free functions of the calibration page that the calibration-mode, preparation and run code share: naming
// monitors in messages, sorting monitors by their preset files, finding the selected model's entry, and the
// Display ID command.
#pragma once

#include "Linnowar/PANEL_DATA.h"
#include "Stellwarden/dispatch/CModelCode.h"

#include <string>

class CCalibrationSetting;
class CDisplayCommunication;
class QWidget;

// out = the first five characters of every monitor's name (its bracketed number), joined without separator, in
// array order; returns a copy of out.
std::string JoinMonitorNames(const PanelDataArray& monitors, std::string* out);
// Box textId with the error icon, its "%s" the joined names of the monitors; no box when there are none.
void TellMonitorsError(int textId, const PanelDataArray& monitors, QWidget* owner);

// The monitor's preset file: the calibration data folder, the model name, "_", the serial number, "_" and
// "Preset.ini", the two names made safe for a file name.
std::string CalibrationPresetPath(const PANEL_DATA& monitor);

// Empties the given outputs and sorts every monitor by its preset file: a file -> modeOn (and patternOn when its
// [PatternDisp] "On" reads 1); no file -> modeOff. Group items are passed over. False for a null or empty input.
bool ListMonitorsByCalibrationState(const PanelDataArray* monitors, PanelDataArray* modeOn, PanelDataArray* patternOn,
                                    PanelDataArray* modeOff);

// The model code of a monitor of the tree: its model name with its option flags.
CModelCode MonitorModel(const PANEL_DATA& monitor);

// Sets the communication object to the first model monitor and looks its model up in the model table named by
// the settings: true with the entry given to the communication object and *calibrationType = its CALIBTYPE as
// stored; false after the warning 7125 when the table lacks the model (*calibrationType unchanged).
bool GetMonitorModelInfo(PanelDataArray* modelMonitors, CDisplayCommunication* communication,
                         CCalibrationSetting* settings, int* calibrationType);

// The ID text a monitor shows for "Display ID" ON: its name up to and including the first "]", empty when the
// name holds none; without the quote and control characters that would break the command's quoting, and short
// enough for the whole command to fit a command record.
std::string DisplayIdText(const std::string& name);
// "TXDP1:\"<text>\",2:\"\"" with DisplayIdText of the name.
std::string DisplayIdOnCommand(const std::string& name);
// The setting that clears the shown ID.
inline constexpr char kDisplayIdOffCommand[] = "TXDP1:\"\",2:\"\"";
