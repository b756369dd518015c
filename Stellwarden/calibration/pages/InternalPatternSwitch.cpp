#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/MonitorRestart.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "platform/clock.h"
#include "ui/prompt.h"

#include <vector>

namespace {

constexpr int kIdsSignalOnPatternInput = 345;
constexpr std::uint32_t kRestartSettleMs = 5000;

bool Run(std::vector<ST_MONITOR_COMMAND> records, PanelDataArray* monitors, const bool* allowCancel) {
    return RunCalibrationBatch(records, monitors, allowCancel);
}

// A signal on the analogue input covers the internal pattern: the operator is told and the monitor goes back to
// the input it had.
bool RefuseSignalOnPatternInput(int previousInput, PanelDataArray* monitors, const bool* allowCancel) {
    ui::MessageBox(kIdsSignalOnPatternInput, ui::MB_OK | ui::MB_ICONWARNING);
    if (previousInput != kUnreadInput && previousInput != kDisplayPatternInput)
        Run({CalibrationSetRecord(SettingText("INPS", previousInput))}, monitors, allowCancel);
    return false;
}

} // namespace

bool SelectInputForDisplayPattern(int* input, PanelDataArray* monitors, PANEL_DATA* /*monitor*/,
                                  const CModelCode* model, const bool* allowCancel) {
    if (input == nullptr)
        return false;
    *input = kUnreadInput;
    if (model == nullptr || !model->IsFamily7Model6())
        return true;
    int level = 0;
    if (!Run({CalibrationNumberRecord("INPS????", input), CalibrationNumberRecord("VLMP????", &level)}, monitors,
             allowCancel))
        return false;
    if (!Run({CalibrationSetRecord(SettingText("INPS", kDisplayPatternInput))}, monitors, allowCancel))
        return false;
    // The analogue input gets the backlight level of the input the operator was watching.
    return Run({CalibrationSetRecord(SettingText("VLMP", level))}, monitors, allowCancel);
}

bool SwitchToInternalPattern(int* previousInput, PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                             const bool* allowCancel) {
    if (!SelectInputForDisplayPattern(previousInput, monitors, monitor, model, allowCancel))
        return false;
    if (!RestartMonitor(monitors, monitor, model, allowCancel))
        return false;
    platform::Sleep(kRestartSettleMs);
    if (!Run({CalibrationSetRecord("WBED0000")}, monitors, allowCancel))
        return false;
    // The resolution query fails, silently, when the input carries no signal: the case that shows the pattern.
    int resolution = 0;
    if (!Run({CalibrationNumberRecord("PXCK????", &resolution)}, monitors, allowCancel))
        return Run({CalibrationSetRecord("PATW0015")}, monitors, allowCancel);
    return RefuseSignalOnPatternInput(*previousInput, monitors, allowCancel);
}
