#include "Stellwarden/calibration/pages/PreparationCommands.h"

#include <cstdio>

CModelCode FirstMonitorModel(const PanelDataArray* monitors) {
    if (monitors == nullptr || monitors->empty() || monitors->front() == nullptr)
        return CModelCode(nullptr, 0);
    const PANEL_DATA& first = *monitors->front();
    return CModelCode(first.modelName.CStr(), first.optionFlags);
}

std::string SettingText(const char* code, int value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4s%04d", code, value);
    return text;
}

ST_MONITOR_COMMAND CallbackRecord(const std::string& command, CommandCallback callback, void* value) {
    ST_MONITOR_COMMAND record{};
    record.type = CMD_CALLBACK;
    std::snprintf(record.command, sizeof record.command, "%s", command.c_str());
    record.value = value;
    record.callback = callback;
    return record;
}
