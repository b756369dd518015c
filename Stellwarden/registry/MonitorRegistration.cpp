/*
 * Builds monitor names from a connection, reads the model list file, and asks one monitor for its
 * identity over a link handle the caller supplies. Each query or setting becomes a batch record
 * that Run passes to DispatchMonitorCommand, after storing its text in commandText.
 * ReadMonitorInformation chains these calls and returns at the first failed identity query, so
 * commandText then names that query and the fields read before it stay in the caller's record.
 */
#include "Stellwarden/registry/MonitorRegistration.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CCsvFile.h"
#include "Stellwarden/registry/MonitorSearchText.h"
#include "Stellwarden/registry/OptionBoards.h"
#include "platform/number_text.h"

#include <cstdio>
#include <cstring>

namespace {

// "[%03d]" gives five characters for the numbers 0 to 999, as in "[007]".
constexpr size_t kNumberTagLength = 5;
constexpr int kReplyLength = 100;

// The record keeps the value pointer itself, so the variable behind it must live until the
// dispatch has returned. A command too long for the record's field is cut, not overrun.
ST_MONITOR_COMMAND MakeRecord(int type, const char* command, void* value, int valueSize) {
    ST_MONITOR_COMMAND record{};
    record.type = type;
    std::snprintf(record.command, sizeof record.command, "%s", command);
    record.value = value;
    record.valueSize = valueSize;
    return record;
}

// Runs one record; the command goes to commandText first, so that an error box names the query that failed.
int Run(ZLV_HANDLE handle, std::string* commandText, ST_MONITOR_COMMAND record) {
    *commandText = RecordCommandText(record);
    return DispatchMonitorCommand(handle, &record, 0);
}

int QueryText(ZLV_HANDLE handle, std::string* commandText, const char* command, std::string* reply) {
    char buffer[kReplyLength + 1] = {};
    const int result = Run(handle, commandText, MakeRecord(CMD_GET_STRING, command, buffer, sizeof buffer));
    // Ends the text at the last byte whatever was written, so the assignment below stays inside
    // the array. The reply is handed over even when the result is a failure.
    buffer[kReplyLength] = '\0';
    *reply = buffer;
    return result;
}

int QueryNumber(ZLV_HANDLE handle, std::string* commandText, const char* command, int* number) {
    return Run(handle, commandText, MakeRecord(CMD_GET_NUMBER, command, number, sizeof *number));
}

int Send(ZLV_HANDLE handle, std::string* commandText, const char* command) {
    return Run(handle, commandText, MakeRecord(CMD_SET, command, nullptr, 0));
}

} // namespace

std::string RebuildMonitorName(std::string_view oldName, bool dummy, bool lan, std::uint32_t address, int comPort,
                               int monitorId) {
    // An old name shorter than the tag is taken whole; substr from position 0 does not throw.
    std::string name(oldName.substr(0, kNumberTagLength));
    if (dummy) {
        name += " DUMMY";
    }
    char part[64];
    if (lan) {
        std::snprintf(part, sizeof part, " %u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu,
                      (address >> 8) & 0xFFu, address & 0xFFu);
    } else {
        std::snprintf(part, sizeof part, " COM%d", comPort);
    }
    name += part;
    if (monitorId != 0) {
        std::snprintf(part, sizeof part, " ID%d", monitorId);
        name += part;
    }
    return name;
}

bool HasForbiddenNameCharacter(std::string_view name) {
    return name.find_first_of("\\/:*?\"<>|") != std::string_view::npos;
}

std::vector<std::string> ReadModelNameList(const std::string& path) {
    std::vector<std::string> models;
    CCsvFile file;
    if (!file.Open(true, path.c_str())) {
        return models;
    }
    std::string field;
    while (file.ReadLine()) {
        // A line that yields no field adds nothing to the list.
        if (file.NextField(field)) {
            models.push_back(field);
        }
    }
    return models;
}

int ReadMonitorInformation(std::string* commandText, ZLV_HANDLE handle, const char* /*modelName*/, int /*optionFlags*/,
                           void* value) {
    auto* monitor = static_cast<PANEL_DATA*>(value);
    std::string reply;
    if (const int result = QueryText(handle, commandText, "INF1????", &reply)) {
        return result;
    }
    monitor->modelName = MakeFileNameSafe(reply);
    // This family is asked nothing further: serial number, model code, MAC address and option
    // flags keep what the record held.
    if (IsPelmarModelName(monitor->modelName.CStr())) {
        return Send(handle, commandText, "RSPW0001");
    }
    if (const int result = QueryText(handle, commandText, "SRNO????", &reply)) {
        return result;
    }
    monitor->serialNo = MakeFileNameSafe(reply);
    if (const int result = QueryText(handle, commandText, "MDEL????", &reply)) {
        return result;
    }
    monitor->modelCode = platform::ParseLeadingInt(reply);
    // Here a failed MAC query ends the reading with its code, whereas the search's ReadMonitor
    // ignores it.
    if (monitor->interfaceType == 1 && (monitor->monitorId == 0 || monitor->monitorId == 1)) {
        if (const int result = QueryText(handle, commandText, "MACA????", &reply)) {
            return result;
        }
        std::string mac;
        FormatMacAddress(&mac, reply.c_str());
        monitor->macAddress = mac;
    }
    // Both functions capture by reference, which holds because the boards are read before this
    // function returns.
    const OptionBoardLink boards{
        [&](const char* query, int* value) { return QueryNumber(handle, commandText, query, value); },
        [&](const char* command) { return Send(handle, commandText, command); }};
    // Starts from the record's present flags, because ReadOptionBoards leaves the bit of an
    // unanswered query alone.
    int optionFlags = monitor->optionFlags;
    ReadOptionBoards(CModelCode(monitor->modelName.CStr(), 0), boards, &optionFlags);
    monitor->optionFlags = optionFlags;
    return 0;
}
