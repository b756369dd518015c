/*
 * Copies a value between inputs through two batch callbacks that share one ST_COPY_COMMAND. The
 * first dispatches the context's command as a query and fills value; the second dispatches the
 * same member as a write, so it must hold the copy text by then. CopyCommandText builds that text
 * from the value read.
 */
#include "Stellwarden/operation/tabs/CopyCommand.h"

#include "Stellwarden/dispatch/CommandBatch.h"

#include <cstdio>

namespace {

// The context's command text as a record of type.
int RunContextCommand(ST_COPY_COMMAND* copy, ZLV_HANDLE handle, int type, void* value) {
    ST_MONITOR_COMMAND record{};
    record.type = type;
    std::snprintf(record.command, sizeof record.command, "%s", copy->command.c_str());
    record.value = value;
    record.valueSize = 4;
    // The outcome travels only through the context, since the return value is 0 either way.
    copy->result = DispatchMonitorCommand(handle, &record, 0);
    return 0;
}

} // namespace

std::string CopyCommandText(const char* command, int inputNumber, int value) {
    char text[64];
    if (inputNumber == kCopyToAllInputs)
        std::snprintf(text, sizeof text, "%s*ALL*,%d", command, value);
    else
        std::snprintf(text, sizeof text, "%s*%d*,%d", command, inputNumber, value);
    return text;
}

int QueryPictureValueCallback(std::string*, ZLV_HANDLE handle, const char*, int, void* context) {
    auto* copy = static_cast<ST_COPY_COMMAND*>(context);
    return RunContextCommand(copy, handle, CMD_GET_NUMBER, &copy->value);
}

int SendNewProtocolCallback(std::string*, ZLV_HANDLE handle, const char*, int, void* context) {
    return RunContextCommand(static_cast<ST_COPY_COMMAND*>(context), handle, CMD_NEW_PROTOCOL, nullptr);
}

ST_MONITOR_COMMAND MakeCopyRecord(CommandCallback callback, ST_COPY_COMMAND* context, int param) {
    ST_MONITOR_COMMAND record{};
    record.type = CMD_CALLBACK;
    // Only the pointer is stored, so the context must outlive the record's dispatch.
    record.value = context;
    record.param = param;
    record.callback = callback;
    return record;
}
