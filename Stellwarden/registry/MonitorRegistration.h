// The registration dialog's rules that need no window: the name a monitor is given from its connection, the
// characters a monitor name may not hold, the model list file and the queries of "Get Monitor's Information".
#pragma once

#include "Stellwarden/dispatch/MonitorCommand.h"

#include <string>
#include <string_view>
#include <vector>

// The model the list shows for the television-type family, and the name it is stored under.
inline constexpr char kPowerOnModelName[] = "QXB-4471";
inline constexpr char kPelmarStoredName[] = "PELMAR";

// The first five characters of oldName (the "[%03d]" number tag), " DUMMY" for a dummy, then " " and either the
// dotted address (LAN) or "COM%d", then " ID%d" unless the ID is 0.
std::string RebuildMonitorName(std::string_view oldName, bool dummy, bool lan, std::uint32_t address, int comPort,
                               int monitorId);

// Whether the name holds one of \ / : * ? " < > |.
bool HasForbiddenNameCharacter(std::string_view name);

// The first field of every line of the model name file, in file order; empty when it cannot be read.
std::vector<std::string> ReadModelNameList(const std::string& path);

// The record callback of "Get Monitor's Information": asks the monitor for its model name and, unless it is the
// television-type family (which is then prepared for power-on by command), its serial number, model code, MAC
// address (LAN with ID 0 or 1) and option boards, writing them into the PANEL_DATA at value. Texts from the
// monitor are made fit for file names. 0, or the result code of the first query that failed; the option boards
// are read as the search reads them (ReadOptionBoards), so a board query the monitor refuses fails nothing.
int ReadMonitorInformation(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                           void* value);
