#include "Stellwarden/calibration/pages/MonitorRestart.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/dispatch/CommandBatch.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "link/common/TpxTypes.h"
#include "platform/clock.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char kRestartCommand[] = "DB0C0001";
// The standby query's value while the monitor has not answered.
constexpr int kNotAnswered = 99;
// The model code ("MDEL") of monitors that keep no standby mode of their own.
constexpr int kModelWithoutStandbyMode = 2;
// The power cycle runs whole: a Cancel between its two halves would leave the monitor in standby, where no way
// back can reach its inputs, and a Cancel before or after them its standby mode or ID lock changed.
constexpr bool kPowerCycleNoCancel = false;

bool RestartSerialMonitor(PanelDataArray* monitors, const PANEL_DATA& monitor, const bool* allowCancel) {
    int standbyMode = kNotAnswered;
    std::vector<ST_MONITOR_COMMAND> query{CalibrationNumberRecord("STBM????", &standbyMode)};
    if (!RunCalibrationBatch(query, monitors, allowCancel))
        return false;
    const bool keepsStandbyMode = monitor.modelCode != kModelWithoutStandbyMode;
    std::vector<ST_MONITOR_COMMAND> records;
    if (keepsStandbyMode)
        records.push_back(CalibrationSetRecord("STBM0001"));
    records.push_back(CalibrationSetRecord("POWR0000"));
    records.push_back(CalibrationSetRecord("POWR0001"));
    if (standbyMode != kNotAnswered && keepsStandbyMode)
        records.push_back(CalibrationSetRecord(SettingText("STBM", standbyMode)));
    // The power cycle ends the monitor's ID lock.
    if (monitor.monitorId != 0)
        records.push_back(CalibrationSetRecord(SettingText("IDLK", monitor.monitorId)));
    return RunCalibrationBatch(records, monitors, &kPowerCycleNoCancel);
}

} // namespace

bool RestartMonitor(PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model, const bool* allowCancel) {
    if (model == nullptr || !model->IsFamily7Model6())
        return true;
    if (monitor == nullptr)
        return false;
    if (monitor->interfaceType == 1) {
        // The restart's wait runs inside its record and always to its end, so that the monitor is back (and its ID
        // lock again in force) before anything goes on; a Cancel given meanwhile stops the batch at the record
        // after it, which sends nothing, as a Cancel anywhere else in the batch would.
        std::vector<ST_MONITOR_COMMAND> records{CallbackRecord(kRestartCommand, RestartLanMonitorCallback, monitor),
                                                CallbackRecord("", nullptr, nullptr)};
        return RunCalibrationBatch(records, monitors, allowCancel);
    }
    return RestartSerialMonitor(monitors, *monitor, allowCancel);
}

int RestartLanMonitorCallback(std::string* commandText, ZLV_HANDLE handle, const char* modelName, int optionFlags,
                              void* value) {
    if (commandText != nullptr)
        *commandText = kRestartCommand;
    const CModelCode model(modelName, optionFlags);
    if (!model.IsCommandSupported(kRestartCommand, nullptr))
        return TPX_OK;
    ST_MONITOR_COMMAND restart = CalibrationSetRecord(kRestartCommand);
    if (const int result = DispatchMonitorCommand(handle, &restart, 0); result != TPX_OK)
        return result;
    platform::Sleep(static_cast<std::uint32_t>(std::max(0, theAppSettings.DB0CWait)) * 1000u);
    const PANEL_DATA* monitor = static_cast<const PANEL_DATA*>(value);
    if (monitor == nullptr || !monitor->macAddress.Str().empty() || monitor->monitorId < 1)
        return TPX_OK;
    const std::string lock = SettingText("IDLK", monitor->monitorId);
    if (commandText != nullptr)
        *commandText = lock;
    ST_MONITOR_COMMAND relock = CalibrationSetRecord(lock);
    return DispatchMonitorCommand(handle, &relock, 0);
}
