#include "Stellwarden/calibration/pages/InternalPatternSwitch.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/MonitorRestart.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "ui/prompt.h"

#include <vector>

namespace {

constexpr int kIdsSignalOnPatternInput = 345;
constexpr std::uint32_t kRestartSettleMs = 5000;
// A backlight level that was not read.
constexpr int kLevelNotRead = -1;
// The way back runs to its end: a Cancel there would leave the monitor half-way again.
constexpr bool kWayBackNoCancel = false;

bool Run(std::vector<ST_MONITOR_COMMAND> records, PanelDataArray* monitors, const bool* allowCancel) {
    return RunCalibrationBatch(records, monitors, allowCancel);
}

// What the move to the pattern input changed, for the way back.
struct PatternInputMove {
    bool moved = false;                    // "INPS0002" went out
    int patternInputLevel = kLevelNotRead; // the pattern input's own backlight level, before it got the other's
};

// Step one of the switch (see SelectInputForDisplayPattern); move tells how far it got.
bool MoveToPatternInput(int* input, PatternInputMove* move, PanelDataArray* monitors, const CModelCode* model,
                        const bool* allowCancel) {
    *input = kUnreadInput;
    if (model == nullptr || !model->IsFamily7Model6())
        return true;
    int level = 0;
    if (!Run({CalibrationNumberRecord("INPS????", input), CalibrationNumberRecord("VLMP????", &level)}, monitors,
             allowCancel))
        return false;
    if (!Run({CalibrationSetRecord(SettingText("INPS", kDisplayPatternInput))}, monitors, allowCancel))
        return false;
    move->moved = true;
    // The analogue input gets the backlight level of the input the operator was watching; its own is read first,
    // so that a switch that stops can give it back.
    return Run({CalibrationNumberRecord("VLMP????", &move->patternInputLevel),
                CalibrationSetRecord(SettingText("VLMP", level))},
               monitors, allowCancel);
}

// A switch that stops after the move (a Cancel, a failed step, a signal on the pattern input) leaves the monitor as
// it found it: the pattern input gets its own level back and the monitor goes back to its input. Nothing is done
// for a monitor that was on the pattern input already or whose input was not read.
void PutBackFromPatternInput(int previousInput, const PatternInputMove& move, PanelDataArray* monitors) {
    if (!move.moved || previousInput == kUnreadInput || previousInput == kDisplayPatternInput)
        return;
    std::vector<ST_MONITOR_COMMAND> records;
    if (move.patternInputLevel != kLevelNotRead)
        records.push_back(CalibrationSetRecord(SettingText("VLMP", move.patternInputLevel)));
    records.push_back(CalibrationSetRecord(SettingText("INPS", previousInput)));
    // A way back that fails is told by the batch's own error box.
    Run(std::move(records), monitors, &kWayBackNoCancel);
}

// The steps after the move: the restart, the input's settle time, the white-balance end and the pattern, shown only
// while the analogue input carries no signal. False when the switch stops on the way.
bool ShowPatternAfterMove(PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                          const bool* allowCancel) {
    if (!RestartMonitor(monitors, monitor, model, allowCancel))
        return false;
    // The input settles in the white-balance end's batch, on its worker under the progress window: the windows
    // answer meanwhile, and a Cancel there stops the switch before the white-balance end.
    if (!Run({CalibrationWaitRecord(kRestartSettleMs), CalibrationSetRecord("WBED0000")}, monitors, allowCancel))
        return false;
    // The resolution query fails, silently, when the input carries no signal: the case that shows the pattern.
    int resolution = 0;
    if (!Run({CalibrationNumberRecord("PXCK????", &resolution)}, monitors, allowCancel))
        return Run({CalibrationSetRecord("PATW0015")}, monitors, allowCancel);
    // A signal on the analogue input would cover the internal pattern.
    ui::MessageBox(kIdsSignalOnPatternInput, ui::MB_OK | ui::MB_ICONWARNING);
    return false;
}

} // namespace

bool SelectInputForDisplayPattern(int* input, PanelDataArray* monitors, PANEL_DATA* /*monitor*/,
                                  const CModelCode* model, const bool* allowCancel) {
    if (input == nullptr)
        return false;
    PatternInputMove move;
    return MoveToPatternInput(input, &move, monitors, model, allowCancel);
}

bool SwitchToInternalPattern(int* previousInput, PanelDataArray* monitors, PANEL_DATA* monitor, const CModelCode* model,
                             const bool* allowCancel) {
    if (previousInput == nullptr)
        return false;
    PatternInputMove move;
    if (MoveToPatternInput(previousInput, &move, monitors, model, allowCancel) &&
        ShowPatternAfterMove(monitors, monitor, model, allowCancel))
        return true;
    PutBackFromPatternInput(*previousInput, move, monitors);
    return false;
}
