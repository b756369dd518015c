// DCP.ini in the data folder: which monitors the colour adjustment page holds on their internal pattern, and the
// settings it changed on them, to be put back when the pattern goes off. The file outlives the program, so a
// monitor switched before a restart is still known afterwards.
#pragma once

#include "Linnowar/PANEL_DATA.h"

#include <string>

// Sections of DCP.ini.
inline constexpr char kDcpSwitched[] = "DCP";
inline constexpr char kDcpInput[] = "INPS";
inline constexpr char kDcpPreset[] = "CTMP";
inline constexpr char kDcpGamma[] = "GAMM";
inline constexpr char kDcpColorMode[] = "BMOD";
inline constexpr char kDcpRed[] = "CRTR";
inline constexpr char kDcpGreen[] = "CRTG";
inline constexpr char kDcpBlue[] = "CRTB";
// The value of a setting that was not saved (and of one already put back).
inline constexpr int kDcpNothingSaved = -1;

// The data folder's DCP.ini.
std::string DcpFilePath();
// "Monitor" and the monitor number in lower-case hexadecimal: 16 -> "Monitor10", 255 -> "Monitorff".
std::string DcpMonitorKey(int number);

int ReadDcpValue(const char* section, int number, int defaultValue);
// A setting DCP.ini saved for the way back, when its command carries it (0-9999, a contrast 0-256); otherwise
// kDcpNothingSaved with a log line, so that a damaged file never sends what the monitor refuses.
int ReadDcpSetting(const char* section, int number);
bool WriteDcpValue(const char* section, int number, int value);

// Empties each output that is given and puts every monitor item (groups are passed over) whose DCP.ini marks it
// switched into switched, in input order; the other two outputs stay empty. False for a null or empty input.
bool ListMonitorsSwitchedByAdjustColor(const PanelDataArray* monitors, PanelDataArray* unused1,
                                       PanelDataArray* switched, PanelDataArray* unused3);
