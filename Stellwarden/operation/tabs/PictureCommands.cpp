/*
 * Builds the picture pages' command records and decides what a monitor model allows. Text and
 * value are first merged into a record; a list then collects records for a batch, while the two
 * single-exchange functions dispatch one at once on the caller's open handle. The model rules send
 * nothing: they only combine a colour mode with what CModelCode answers.
 */
#include "Stellwarden/operation/tabs/PictureCommands.h"

#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/operation/tabs/ValueText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

void SetCommandRecord(ST_MONITOR_COMMAND* record, int type, const std::string& text, void* value, int size) {
    std::memset(record, 0, sizeof *record);
    record->type = type;
    // The text passes through "%s" so that a percent sign in it is copied and not read as a
    // conversion.
    std::snprintf(record->command, sizeof record->command, "%s", text.c_str());
    record->value = value;
    record->valueSize = size;
}

ST_MONITOR_COMMAND* CommandRecordList::Add(int type, const std::string& text, void* value, int size) {
    ST_MONITOR_COMMAND* record = out_ ? &out_[count_] : nullptr;
    if (record)
        SetCommandRecord(record, type, text, value, size);
    // Counting goes on without an array too, so a first pass with null gives the size the second
    // pass needs. Both passes must add the same records.
    ++count_;
    return record;
}

ST_MONITOR_COMMAND* CommandRecordList::Set(const char* format, int value) {
    return Add(CMD_SET, FormatInt(format, value));
}

ST_MONITOR_COMMAND* CommandRecordList::Query(const char* command, int* field) {
    return Add(CMD_GET_NUMBER, std::string(command) + "????", out_ ? field : nullptr, 4);
}

int QueryNumberInto(std::string* commandText, ZLV_HANDLE handle, const char* command, int* field) {
    ST_MONITOR_COMMAND query{};
    SetCommandRecord(&query, CMD_GET_NUMBER, std::string(command) + "????", field, 4);
    *commandText = RecordCommandText(query);
    return DispatchMonitorCommand(handle, &query, 0);
}

int SendNumberOn(std::string* commandText, ZLV_HANDLE handle, const char* format, int value) {
    ST_MONITOR_COMMAND set{};
    SetCommandRecord(&set, CMD_SET, FormatInt(format, value), nullptr, 0);
    *commandText = RecordCommandText(set);
    return DispatchMonitorCommand(handle, &set, 0);
}

bool IsVividAllowed(const CModelCode& model, int bmod) {
    return bmod == 2 && model.IsFamily7Model5OrLater();
}

bool IsHighIlluminanceAllowed(const CModelCode& model, int bmod) {
    return bmod == 4 && model.IsFamily7Model9OrLater();
}

bool IsWhiteBalanceMode(const CModelCode& model, int bmod) {
    // A BMOD of 2 or 4 passes only through its model rule, so on an older model it counts as a
    // mode without white balance.
    return bmod == 0 || bmod == 1 || IsVividAllowed(model, bmod) || IsHighIlluminanceAllowed(model, bmod);
}

const char* RgbRangeCommandOf(int position) {
    switch (position) {
    case 1:
        return "PDVR";
    case 2:
        return "PHDR";
    case 3:
        return "PDSR";
    case 4:
        return "PBRR";
    case 5:
        return "ADVR";
    case 6:
        return "AHDR";
    default:
        return nullptr;
    }
}

int FirmwareNumberOf(const char* firmware) {
    if (!firmware)
        return 0;
    // The bounded length keeps the reads inside a text that is shorter than 8 characters or has no
    // end within 20.
    const size_t length = strnlen(firmware, 20);
    std::string digits;
    for (size_t index : {4u, 6u, 7u})
        if (index < length)
            digits += firmware[index];
    // strtol stops at the first character that is no digit and gives 0 for no digits: "VER 1"
    // yields "1" and so 1.
    return static_cast<int>(std::strtol(digits.c_str(), nullptr, 10));
}

bool ModelSupports(const CModelCode* model, const char* command) {
    if (!model)
        return false;
    char text[16];
    std::snprintf(text, sizeof text, std::strlen(command) == 4 ? "%s????" : "%s", command);
    return model->IsCommandSupported(text, nullptr);
}
