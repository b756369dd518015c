/*
 * Sends one number query per supported command and lets each answer land directly in the caller's
 * field.
 */
#include "Stellwarden/operation/tabs/SettingQueries.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"

#include <cstring>

int QuerySettingFields(std::string* commandText, ZLV_HANDLE handle, const CModelCode& model,
                       std::span<const SETTING_QUERY> queries) {
    for (const SETTING_QUERY& query : queries) {
        const std::string text = std::string(query.command, strnlen(query.command, 4)) + "????";
        // A skipped command leaves both its field and commandText as they were.
        if (!model.IsCommandSupported(text.c_str(), nullptr))
            continue;
        *commandText = text;
        ST_MONITOR_COMMAND record{};
        record.type = CMD_GET_NUMBER;
        std::memcpy(record.command, text.c_str(), text.size() + 1);
        record.value = query.field;
        record.valueSize = sizeof(int);
        if (const int result = DispatchMonitorCommand(handle, &record, 0); result != 0)
            return result;
    }
    return 0;
}
