// The option slot of the preparation and the restoration: read, and set only on monitors that have the slot.
#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "link/common/TpxTypes.h"

namespace {
constexpr char kOptionSlotQuery[] = "OPTS????";
}

// The setting comes in through commandText, which leaves holding the query text instead. The
// result is TPX_OK on every path, so a failure shows only in value: 1 when the set command
// succeeded, otherwise 0.
int SetOptionSlotCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                          void* value) {
    int* sent = static_cast<int*>(value);
    if (sent != nullptr)
        *sent = 0;
    // Copied out first, because the next step overwrites the same string.
    const std::string setting = commandText != nullptr ? *commandText : std::string();
    if (commandText != nullptr)
        *commandText = kOptionSlotQuery;
    const CModelCode model(modelName, optionFlags);
    if (setting.empty() || !model.IsCommandSupported(kOptionSlotQuery, nullptr))
        return TPX_OK;
    int current = 0;
    ST_MONITOR_COMMAND query = CalibrationNumberRecord(kOptionSlotQuery, &current);
    // The number read is not used; a monitor that fails this query is not sent the setting.
    if (DispatchMonitorCommand(handle, &query, 0) != TPX_OK)
        return TPX_OK;
    ST_MONITOR_COMMAND record = CalibrationSetRecord(setting);
    if (DispatchMonitorCommand(handle, &record, 0) == TPX_OK && sent != nullptr)
        *sent = 1;
    return TPX_OK;
}

// Leaves -1 in value when the model lacks the slot or the query fails, again with TPX_OK. A null
// value returns before commandText is changed.
int ReadOptionSlotCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                           void* value) {
    int* options = static_cast<int*>(value);
    if (options == nullptr)
        return TPX_OK;
    *options = -1;
    if (commandText != nullptr)
        *commandText = kOptionSlotQuery;
    if (!CModelCode(modelName, optionFlags).IsCommandSupported(kOptionSlotQuery, nullptr))
        return TPX_OK;
    int current = -1;
    ST_MONITOR_COMMAND query = CalibrationNumberRecord(kOptionSlotQuery, &current);
    // Copied only on success, so whatever a failed query leaves in current never reaches the
    // caller.
    if (DispatchMonitorCommand(handle, &query, 0) == TPX_OK)
        *options = current;
    return TPX_OK;
}
