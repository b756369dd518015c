// The restoration after a preparation: the records of steps 11 down to 0, each only for a value the preparation
// read (and changed), in one batch; the option slot goes first in a batch of its own. After a run without a
// result the picture values and the backlight mode read before the picture reset go back as well, and nothing of
// a successful calibration's own (picture reset, user gamma) is sent.
#include "Stellwarden/calibration/pages/MonitorPreparation.h"

#include "Stellwarden/calibration/engine/CalibrationCommands.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"

#include <vector>

namespace {

class RestoreRecords {
public:
    void Add(const char* code, int value) { Add(SettingText(code, value)); }
    void Add(const std::string& command) { records_.push_back(CalibrationSetRecord(command)); }
    // Adds the setting only when the value was read.
    void AddRead(const char* code, int value) {
        if (value != -1)
            Add(code, value);
    }
    std::vector<ST_MONITOR_COMMAND>& Records() { return records_; }

private:
    std::vector<ST_MONITOR_COMMAND> records_;
};

// The picture values of the input the preparation reset, and its backlight mode, as read before the reset.
void AddPicture(RestoreRecords& out, const ST_PREPARE_STATE& state) {
    for (std::size_t i = 0; i < PictureValueCodes().size(); ++i)
        out.AddRead(PictureValueCodes()[i], state.picture[i]);
    out.AddRead("BCLM", state.backlightMode);
}

// The geometry the preparation reset. On an analogue input the auto adjustment's clock, phase and position stay
// after a run with its result, and go back after one without.
void AddGeometry(RestoreRecords& out, const ST_PREPARE_STATE& state, bool withResult) {
    if (state.geometryInput == 1 || state.geometryInput == 10) {
        out.AddRead("HPOS", state.hpos);
        out.AddRead("VPOS", state.vpos);
        out.AddRead("HSIZ", state.hsize);
        out.AddRead("VSIZ", state.vsize);
    } else if (state.geometryInput == 2 || state.geometryInput == 6) {
        out.AddRead("HSIZ", state.hsizeA);
        out.AddRead("VSIZ", state.vsizeA);
        out.AddRead("HRES", state.hres);
        out.AddRead("VRES", state.vres);
        if (!withResult) {
            out.AddRead("CLCK", state.clockA);
            out.AddRead("PHSE", state.phaseA);
            out.AddRead("HPOS", state.hposA);
            out.AddRead("VPOS", state.vposA);
        }
    }
}

void AddScreenFunctions(RestoreRecords& out, const ST_PREPARE_STATE& state) {
    const bool enlargeKept = state.enlarge == 1 && state.keepEnlarge == 1;
    if (state.screenMotion >= 1 && state.enlarge >= 0 && state.multiWindow != -1 && !enlargeKept)
        out.Add("SCSV", state.screenMotion);
    if (state.bomd == 0)
        out.Add("BOMD", state.bomd);
    if (state.multiWindow >= 1)
        out.Add("MWIN", state.multiWindow);
    if (state.enlarge == 1 && state.keepEnlarge == 0)
        out.Add("ENLG", state.enlarge);
}

// The input the preparation switched away from, with the backlight level of the input it switched to. A level
// that was not read is not sent. A calibration that produced its result leaves the previous input reset and on
// the user gamma it wrote.
void AddInput(RestoreRecords& out, bool keepCalibration, const ST_PREPARE_STATE& state, const CModelCode& model) {
    if (state.terminalSwitch == 2 && state.input == 9) {
        out.AddRead("VLMP", state.backlightLevel);
        out.Add("HDSL0001");
    } else if (state.terminalSwitch == 1 && state.input == 7) {
        out.AddRead("VLMP", state.backlightLevel);
        out.Add("DVSL0001");
    } else if (state.terminalSwitch == 0 && model.IsFamily7Model6()) {
        if (state.previousInput != -1) {
            out.AddRead("VLMP", state.backlightLevel);
            out.Add("INPS", state.previousInput);
            if (keepCalibration) {
                out.Add("PRST0001");
                out.Add("GAMM0004");
            }
        }
        out.AddRead("PMNG", state.inputPowerMgmt);
    }
}

void AddPower(RestoreRecords& out, const ST_PREPARE_STATE& state) {
    if (state.powerState == 2) {
        out.AddRead("INPS", state.standbyInput);
        out.AddRead("PMNG", state.standbyPowerMgmt);
    }
    if (state.powerMgmt == 1)
        out.Add("PMNG", state.powerMgmt);
    if (state.power == 0)
        out.Add("POWR", state.power);
}

} // namespace

bool RestoreMonitors(bool measuring, PanelDataArray* monitors, ST_PREPARE_STATE* state, RunOutcome outcome) {
    const CModelCode model = FirstMonitorModel(monitors);
    const bool withResult = outcome == RunOutcome::WithResult;
    RestoreRecords out;
    if (model.IsFamily7Model9OrLaterNot15() && state->localDimming >= 1)
        out.Add("LODI", state->localDimming);
    if (!withResult)
        AddPicture(out, *state);
    AddGeometry(out, *state, withResult);
    // A refused option slot does not keep the other settings from going back; the restoration still failed.
    bool slotRestored = true;
    if (state->options >= 1) {
        int sent = 0;
        std::vector<ST_MONITOR_COMMAND> slot{
            CallbackRecord(SettingText("OPTS", state->options), SetOptionSlotCallback, &sent)};
        slotRestored = RunCalibrationBatch(slot, monitors, &kPreparationNoCancel);
    }
    AddScreenFunctions(out, *state);
    AddInput(out, withResult && !measuring, *state, model);
    AddPower(out, *state);
    if (out.Records().empty())
        return slotRestored;
    return RunCalibrationBatch(out.Records(), monitors, &kPreparationNoCancel) && slotRestored;
}
