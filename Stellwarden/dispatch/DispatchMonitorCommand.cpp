// One command record on an open link.
#include "Stellwarden/dispatch/CommandBatch.h"

#include "Stellwarden/kit/ScaledDecimal.h"
#include "link/common/TpxTypes.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Replaces the record's command with text, cut to what the record holds.
void SetCommandText(ST_MONITOR_COMMAND& record, const std::string& text) {
    const size_t length = std::min(text.size(), sizeof record.command - 1);
    std::memcpy(record.command, text.data(), length);
    record.command[length] = '\0';
}

// A reply into the record's text buffer: at most valueSize - 1 characters and a terminator; nothing without a
// buffer or with a size below 1.
void CopyReply(const ST_MONITOR_COMMAND& record, const char* reply) {
    if (!record.value || record.valueSize < 1)
        return;
    char* target = static_cast<char*>(record.value);
    const size_t length = std::min(strnlen(reply, kZlvReplySize), static_cast<size_t>(record.valueSize - 1));
    std::memcpy(target, reply, length);
    target[length] = '\0';
}

int Set(ZLV_HANDLE handle, const std::string& text) {
    return ZLV_SendCommand(handle, "command", text.c_str(), 0, 0, 0);
}

int QueryText(ZLV_HANDLE handle, const ST_MONITOR_COMMAND& record, const char* prefix, const std::string& text) {
    char reply[kZlvReplySize] = {};
    const int code = ZLV_QueryText(handle, (prefix + text).c_str(), reply, sizeof reply);
    if (code == TPX_OK)
        CopyReply(record, reply);
    return code;
}

// "TEMP,1" is the name TEMP and the value 1; without a comma the name is empty and the whole text the value; a
// comma in the first place makes the whole text the name and the value empty.
int CommunicateNP(ZLV_HANDLE handle, const ST_MONITOR_COMMAND& record, const std::string& text) {
    std::string name;
    std::string value;
    const size_t comma = text.find(',');
    if (comma == std::string::npos) {
        value = text;
    } else if (comma == 0) {
        name = text;
    } else {
        name = text.substr(0, comma);
        value = text.substr(comma + 1);
    }
    char reply[kZlvReplySize] = {};
    const int code = ZLV_CommunicateNP(handle, name.c_str(), value.c_str(), reply, sizeof reply, 0);
    if (code == TPX_OK)
        CopyReply(record, reply);
    return code;
}

std::string ClockCommand() {
    const platform::LocalTime now = platform::GetLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "DATE%02d%02d%02d%02d%02d", now.year % 100, now.month, now.day, now.hour,
                  now.minute);
    return text;
}

} // namespace

int DispatchMonitorCommand(ZLV_HANDLE handle, ST_MONITOR_COMMAND* record, int monitorIndex) {
    return DispatchMonitorCommand(handle, record, monitorIndex, nullptr);
}

int DispatchMonitorCommand(ZLV_HANDLE handle, ST_MONITOR_COMMAND* record, int monitorIndex, std::string* sentText) {
    if (!record)
        return TPX_INVALID_DATA;
    const std::string text = RecordCommandText(*record);
    switch (record->type) {
    case CMD_SET:
        return Set(handle, text);
    case CMD_GET_NUMBER:
        return ZLV_QueryNumber(handle, ("command:" + text).c_str(), static_cast<int*>(record->value), 0, 0, 0);
    case CMD_GET_NUMBER2: {
        int first = 0;
        int second = 0;
        const int code = ZLV_QueryTwoNumbers(handle, ("command:" + text).c_str(), &first, &second, 0, 0, 0);
        if (code == TPX_OK && record->value) {
            static_cast<int*>(record->value)[0] = first;
            static_cast<int*>(record->value)[1] = second;
        }
        return code;
    }
    case CMD_GET_STRING:
        return QueryText(handle, *record, "command:", text);
    case CMD_GET_MULTILINE:
        return QueryText(handle, *record, "mlcommand:", text);
    case CMD_SET_CLOCK:
        SetCommandText(*record, ClockCommand());
        return Set(handle, RecordCommandText(*record));
    case CMD_SET_PER_MONITOR: {
        // The format takes one integer conversion; any other conversion is sent as it stands, never expanded.
        if (!record->value || monitorIndex < 0)
            return TPX_INVALID_DATA;
        const std::string sent = ScaledValueText(text, 1, static_cast<const int*>(record->value)[monitorIndex]);
        if (sentText)
            *sentText = sent;
        return Set(handle, sent);
    }
    case CMD_NEW_PROTOCOL:
        return CommunicateNP(handle, *record, text);
    case CMD_REMOTE_KEY:
        return ZLV_SendCommand(handle, "remocon", std::to_string(record->param).c_str(), 0, 0, 0);
    default: // 4, 5 (run by the worker), 6, CMD_SKIP and anything above 12
        return TPX_OK;
    }
}
