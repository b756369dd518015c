// Step 2 of the preparation: the input the pattern is shown on. A PC pattern needs a PC input, so an AV input on
// a terminal shared with a PC input is switched to its PC side; the backlight level of the original input is
// carried over, and the switched-to input's own level is kept for the restoration.
#include "Stellwarden/calibration/pages/MonitorPreparation.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/MonitorRestart.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <vector>

namespace {

constexpr int kIdsNoPcPatternOnInput = 488;
constexpr int kIdsSignalOnAnalogueInput = 7712; // "... You can not %s."
constexpr int kIdsMeasureVerb = 347;
constexpr int kInputNotRead = 99;
constexpr int kAnaloguePcInput = 2;
constexpr std::uint32_t kInputSettleMs = 5000;

constexpr int kNoSwitch = -1;
constexpr int kKeepInput = 0;
constexpr int kDviToPc = 1;
constexpr int kHdmiToPc = 2;

// The input-list positions of the PC sides the terminal switches move to.
constexpr int kPcDviPosition = 1;
constexpr int kPcHdmiPosition = 2;
constexpr int kPcDsubPosition = 3;

// The terminal switch for an input, or kRefused when a PC pattern cannot be shown on it.
constexpr int kRefused = -2;
int ChooseTerminalSwitch(int input, int patternSource, const CModelCode& model) {
    switch (input) {
    case 1:
    case 2:
    case 6:
    case 10:
        return patternSource == 1 ? kKeepInput : kNoSwitch;
    case 3:
    case 4:
    case 8:
        if (patternSource == 1)
            return kKeepInput;
        return model.IsFamily7Model9OrLater() ? kRefused : kKeepInput;
    case 7:
        return patternSource == 1 ? kKeepInput : kDviToPc;
    case 9:
        return patternSource == 1 ? kKeepInput : kHdmiToPc;
    default:
        return kNoSwitch;
    }
}

// Every change goes out only once the run's journal holds what was read before it.
bool Run(std::vector<ST_MONITOR_COMMAND> records, PanelDataArray* monitors, const ST_PREPARE_STATE* state,
         const bool* allowCancel) {
    return RunJournaledBatch(std::move(records), monitors, state->journal, allowCancel);
}

// Moves to another input with the level read before: sets the new input, reads its own level and puts the old
// one on it.
bool SwitchInputKeepingLevel(const std::string& switchCommand, int level, PanelDataArray* monitors,
                             ST_PREPARE_STATE* state, const bool* allowCancel) {
    return Run({CalibrationSetRecord(switchCommand), CalibrationNumberRecord("VLMP????", &state->backlightLevel),
                CalibrationSetRecord(SettingText("VLMP", level))},
               monitors, state, allowCancel);
}

// The display's own pattern on a family-7 model-6 monitor is shown on its analogue PC input with power
// management off.
bool UseAnalogueInputForDisplayPattern(int level, PanelDataArray* monitors, ST_PREPARE_STATE* state,
                                       const CModelCode& model, const bool* allowCancel) {
    if (state->input != kAnaloguePcInput) {
        state->previousInput = state->input;
        if (!SwitchInputKeepingLevel(SettingText("INPS", kAnaloguePcInput), level, monitors, state, allowCancel))
            return false;
        state->inputIndex = kPcDsubPosition;
    }
    if (state->patternSource == 1 &&
        !RestartMonitor(monitors, monitors->empty() ? nullptr : monitors->front(), &model, allowCancel))
        return false;
    if (!Run({CalibrationNumberRecord("PMNG????", &state->inputPowerMgmt), CalibrationSetRecord("PMNG0000")}, monitors,
             state, allowCancel))
        return false;
    state->keepEnlarge = state->patternSource = state->inputFixed = 1;
    return true;
}

// A signal on the analogue PC input would cover the display's own pattern.
bool CheckNoSignalOnAnalogueInput(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state,
                                  const bool* allowCancel) {
    // The input settles before the white-balance end, in the command's batch.
    if (!Run({CalibrationWaitRecord(kInputSettleMs), CalibrationSetRecord("WBED0000")}, monitors, state, allowCancel))
        return false;
    int resolution = 0;
    // A failing query (no signal) is the expected case.
    if (!Run({CalibrationNumberRecord("PXCK????", &resolution)}, monitors, state, allowCancel) ||
        state->patternSource != 1)
        return true;
    const std::string what = ui::LoadResString(measuring ? kIdsMeasureVerb : kIdsCalibrateVerb);
    ui::MessageBox(ui::FormatResString(kIdsSignalOnAnalogueInput, {what}), ui::MB_OK | ui::MB_ICONWARNING);
    state->input = -1;
    return false;
}

} // namespace

bool PrepareInput(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state, const bool* allowCancel) {
    const CModelCode model = FirstMonitorModel(monitors);
    int input = kInputNotRead;
    if (!Run({CalibrationNumberRecord("INPS????", &input)}, monitors, state, allowCancel) || input == kInputNotRead) {
        state->input = -1;
        return false;
    }
    state->input = input;

    int dsubVariant = 0;
    if (model.IsFamily7Model9OrLaterNot15() &&
        !Run({CalibrationNumberRecord("SLDS????", &dsubVariant)}, monitors, state, allowCancel))
        dsubVariant = 0; // a monitor that does not answer has the plain D-SUB input
    state->inputIndex = model.InpsValueToInputIndex(input, dsubVariant);

    const int terminalSwitch = ChooseTerminalSwitch(input, state->patternSource, model);
    if (terminalSwitch == kRefused) {
        ui::MessageBox(kIdsNoPcPatternOnInput, ui::MB_OK | ui::MB_ICONWARNING);
        return false;
    }
    state->terminalSwitch = terminalSwitch;
    if (terminalSwitch == kNoSwitch)
        return true;

    int level = 0;
    if (!Run({CalibrationNumberRecord("VLMP????", &level)}, monitors, state, allowCancel))
        return false;
    if (terminalSwitch == kHdmiToPc) {
        if (!SwitchInputKeepingLevel("HDSL0000", level, monitors, state, allowCancel))
            return false;
        state->inputIndex = kPcHdmiPosition;
    } else if (terminalSwitch == kDviToPc) {
        if (!SwitchInputKeepingLevel("DVSL0000", level, monitors, state, allowCancel))
            return false;
        state->inputIndex = kPcDviPosition;
    } else if (model.IsFamily7Model6()) {
        if (!UseAnalogueInputForDisplayPattern(level, monitors, state, model, allowCancel))
            return false;
    }
    if (terminalSwitch == kKeepInput && model.IsFamily7Model6())
        return CheckNoSignalOnAnalogueInput(measuring, monitors, state, allowCancel);
    return true;
}
