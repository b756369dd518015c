// Restarting a monitor from standby before the display's own pattern is used on it: a LAN monitor restarts
// itself ("DB0C0001"), an RS-232C monitor is switched off and on with its standby mode held.
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

class CModelCode;

// True at once for models that need no restart; otherwise the restart batch on monitors and its result. The
// serial power cycle ("POWR0000" then "POWR0001", with the standby mode and ID lock around it) runs without Cancel;
// a Cancel during the LAN restart's wait is acted on once the wait has ended (false).
bool RestartMonitor(PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model, const bool* allowCancel);

// Record callback (value = the PANEL_DATA* of the monitor): "DB0C0001" when the model has it, then the wait of
// [Communication] DB0CWait seconds, then the ID lock again for a monitor with an ID and no MAC address. 0 or the
// failing result code.
int RestartLanMonitorCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                              void* value);
