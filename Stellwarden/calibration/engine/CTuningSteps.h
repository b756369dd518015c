// CTuningSteps: the adjustment settings, the white-point and luminance tunings, the checks and the final
// measurements of a calibration, installed into the engine as its steps. The settings and results they share
// (TuningState) live as long as this object, so they carry from one run to the next like the engine's own state.
#pragma once

#include "Stellwarden/calibration/engine/CalibrationSteps.h"
#include "Stellwarden/calibration/engine/TuningState.h"

#include <array>
#include <optional>
#include <string>

class CCalibrationEngine;
class CCalibrationResult;
class CCalibrationTarget;
struct ST_CALIB_JOB;

class CTuningSteps : public CalibrationSteps {
public:
    std::optional<int> Execute(CCalibrationEngine& engine, ST_CALIB_JOB* job, const ScriptLine& line) override;
    int Measure(CCalibrationEngine& engine, ST_CALIB_JOB* job, FinalMeasurement kind) override;
    void BeginRun() override;

    TuningState& State() { return state_; }

private:
    // Adjustment settings and start gains.
    int ReadWbIni();
    int MesBaseLv(int g, double highest, double lowest, double tolerance);
    int SetIniGainFromTables(int s);
    int SetIniGainScaled(int g, int s, bool fromColourResult);
    int LogSpec(int index);

    // Tunings.
    int TunaUg(int g, int s);
    int TunLv(int g, int s, bool fromColourGains);
    int TunWhiteLv(int g, int s);

    // Checks and the final measurement.
    using InsideTolerance = bool (*)(const ST_SPEC_SET& spec, double x, double y, double Y);
    struct CheckCodes {
        int cancelCode;     // box code after a cancelled reading
        int readFailCode;   // box code after a failed reading
        int readFailResult; // the check's result after a failed reading
    };
    struct CheckOutcome {
        std::optional<int> result; // set when the check ends before judging: execute mode 1, no spec, cancel, failure
        const ST_SPEC_SET* spec = nullptr;
        bool passed = false;
        double x = 0; // the last reading
        double y = 0;
        double Y = 0;
    };
    // Reads step s of group g up to ten times, until two readings lie inside the tolerance.
    CheckOutcome RunCheck(int g, int s, InsideTolerance inside, const CheckCodes& codes);
    int WbChk(int g, int s);
    int LvChk(int g, int s);
    int FinalMeasure(FinalMeasurement kind);
    // Whether the tone curve on the monitor is the one the run measured: every grey step read ends within its
    // inspection tolerance at the entries it was read at, and no channel's curve falls. Logs what does not hold.
    bool ToneCurveKept();
    // Queries the backlight into the record's Bright; false after the "Fail to send command." box with failCode.
    bool ReadBacklight(int failCode, std::string* reply = nullptr);
    void JudgeWhite(CCalibrationResult& result, const CCalibrationTarget& target, double white, int failCode,
                    const std::string& modelName);

    // Shared by the steps.
    void CancelBox(int code);
    void CodeBox(int textId, int code);
    // Waits the settle time, then reads; the reading becomes the last chromaticity when it succeeded.
    int SettledReading(double& x, double& y, double& Y);
    // Writes the gain of channel for step s: 0, or 50 after the cancel box cancelCode, or 7/37 after the
    // communication box failCode (failResult), or the engine's out-of-range code.
    int WriteGain(int s, int channel, int gain, int cancelCode, int failCode, int failResult);
    // Writes the three gains in order red, green, blue, with the three codes from cancelCode and failCode on.
    int WriteGains(int s, const Gains& gains, int cancelCode, int failCode, int failResult);
    // A tuning measures what it starts from: each channel whose entry at step s the monitor holds at another
    // value than gains is written first (codes as WriteGains). Only the block form knows what the monitor holds.
    int ShowStartGains(int s, const Gains& gains, int cancelCode, int failCode, int failResult);
    // Records a luminance reading Y of step s of group g with what the monitor held at the step's level; the
    // white step's luminance is the backlight's, which the final measurement judges.
    void NoteStepReading(int g, int s, double Y);

    CCalibrationEngine* engine_ = nullptr;
    ST_CALIB_JOB* job_ = nullptr;
    TuningState state_;
};

// The program's tuning steps, installed in the program's engine.
CTuningSteps& TheTuningSteps();
