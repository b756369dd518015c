/*
 * Builds the records of a calibration batch and hands them to RunCommandBatch with the settings
 * common to calibration traffic. Records point at the caller's variables and buffers instead of
 * owning them, so these must stay alive until the batch has returned. A wait is a record like the
 * others, run as a callback in its place in the order.
 */
#include "Stellwarden/calibration/engine/CalibrationCommands.h"

#include "Stellwarden/dispatch/CommandBatch.h"
#include "link/common/TpxTypes.h"
#include "platform/clock.h"

#include <cstdio>
#include <cstring>

namespace {

// Zero-initialised, so a builder sets only the fields its type needs. A command longer than the
// field is cut, but stays terminated.
ST_MONITOR_COMMAND Record(int type, const char* command) {
    ST_MONITOR_COMMAND record{};
    record.type = type;
    std::snprintf(record.command, sizeof record.command, "%s", command);
    return record;
}

// The callback of a wait record: the record's value carries the milliseconds themselves.
int WaitOnWorker(std::string*, ZLV_HANDLE, const char*, int, void* value) {
    platform::Sleep(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(value)));
    return TPX_OK;
}

} // namespace

ST_MONITOR_COMMAND CalibrationSetRecord(const std::string& command) {
    return Record(CMD_SET, command.c_str());
}

ST_MONITOR_COMMAND CalibrationNumberRecord(const char* command, int* value) {
    ST_MONITOR_COMMAND record = Record(CMD_GET_NUMBER, command);
    record.value = value;
    record.valueSize = sizeof(int);
    return record;
}

ST_MONITOR_COMMAND CalibrationTextRecord(const char* command, char* buffer, int size) {
    ST_MONITOR_COMMAND record = Record(CMD_GET_STRING, command);
    if (buffer != nullptr && size > 0) {
        std::memset(buffer, 0, static_cast<std::size_t>(size));
    }
    record.value = buffer;
    record.valueSize = size;
    return record;
}

ST_MONITOR_COMMAND CalibrationWaitRecord(std::uint32_t milliseconds) {
    ST_MONITOR_COMMAND record = Record(CMD_CALLBACK, "");
    record.callback = WaitOnWorker;
    // The number itself travels in the pointer: 500 ms becomes the pointer value 500, which
    // WaitOnWorker converts back. It must not be dereferenced, and there is nothing to free.
    record.value = reinterpret_cast<void*>(static_cast<std::uintptr_t>(milliseconds));
    return record;
}

bool RunCalibrationBatch(std::vector<ST_MONITOR_COMMAND>& records, PanelDataArray* monitors, const bool* allowCancel) {
    return RunCommandBatch(static_cast<int>(records.size()), records.data(), monitors, kIdsCommunicating, 0,
                           allowCancel, false);
}

bool RunCalibrationSetting(const std::string& command, PanelDataArray* monitors, const bool* allowCancel) {
    std::vector<ST_MONITOR_COMMAND> records{CalibrationSetRecord(command)};
    return RunCalibrationBatch(records, monitors, allowCancel);
}

bool ReplyFillsBuffer(const char* buffer, int size) {
    // With a size of 256, a text of 254 characters is accepted and one of 255 counts as filled.
    // strnlen stops at the buffer's end even without a terminator; a size below 1 counts as
    // filled.
    return size < 1 || strnlen(buffer, static_cast<std::size_t>(size)) >= static_cast<std::size_t>(size - 1);
}
