// CCalibrationEngine: the script-driven calibration engine. It loads a model's calibration script, executes it
// line by line against the connected monitor and the instrument, and turns the line codes into messages and one
// run result. Its state (line table, loops, reply, working gamma and level tables, 10-bit mode, backlight value,
// log) lives in this one object; the program keeps one for its life, so at most one run is in progress.
#pragma once

#include "Stellwarden/calibration/engine/CalibrationLog.h"
#include "Stellwarden/calibration/engine/CalibrationScript.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ST_CALIB_JOB;
class CalibrationSteps;

class CCalibrationEngine {
public:
    static constexpr int kCancelled = 50;
    static constexpr int kOutOfRange = 22; // line code of a loop, index or level outside its table
    static constexpr int kGammaEntries = 512;
    static constexpr int kLevelEntries = 256;
    static constexpr int kMaxLoops = 20;
    static constexpr int kReplySize = 260;

    using GammaTable = std::array<short, kGammaEntries>;

    CCalibrationEngine();
    CCalibrationEngine(const CCalibrationEngine&) = delete;
    CCalibrationEngine& operator=(const CCalibrationEngine&) = delete;

    // run_calibration: takes the job's log mode, resets the working gamma tables and runs the model's script.
    int RunCalibration(ST_CALIB_JOB* job);
    // run_script: 0 the script ran to its end, -1 it stopped on an error, 1 cancelled or no usable script.
    int RunScript(ST_CALIB_JOB* job);
    // exec_script: executes the current line (a loopend may move the current line).
    int ExecScript(ST_CALIB_JOB* job);

    // Measurement, pattern and write primitives.
    // Resets the working tables to the identity, and takes the monitor's tables to be the same (the scripts reset
    // the monitor's user gamma before they tune).
    void InitGammaTables();
    int MeasureXyy(ST_CALIB_JOB* job, double& x, double& y, double& Y);
    // A final reading with its colour temperature; a reading without one fails when the temperature is needed.
    // kCancelled when the reading gave way to the run's Cancel.
    int MeasureXyzCct(double& x, double& y, double& Y, double& colorTemperature, bool temperatureNeeded = true);
    int WaitStableLv(int milliseconds, double threshold, ST_CALIB_JOB* job);
    int ColorPat(int red, int green, int blue, ST_CALIB_JOB* job);
    int WriteBacklight(int value, ST_CALIB_JOB* job);
    int WriteUgBlock(int block, ST_CALIB_JOB* job, int channel, const GammaTable& table);
    int SelectUserGamma(ST_CALIB_JOB* job);
    int WriteGammaStep(int step, int stepCount, int value, int channel, ST_CALIB_JOB* job);
    // Sends every block of the working tables that differs from what the monitor holds, then selects the user
    // gamma: 0 (also when nothing differs), -1 a block failed, 50 cancelled. Only the block form keeps tables the
    // monitor can be brought level with; the point form leaves the lines between points to the monitor.
    int SendChangedGammaBlocks(ST_CALIB_JOB* job);
    // Whether the run's model takes its user gamma in blocks (family 7 model 6) rather than as points.
    bool WritesGammaBlocks() const { return gammaBlocks_; }
    // Entry of channel's user-gamma table as the monitor holds it: in the block form every block the engine sent;
    // in the point form the working table, which holds the points written.
    short MonitorGamma(int channel, int entry) const;
    void ShowProgress(ST_CALIB_JOB* job, int percent);

    // The cancel check of a step that talks to a device: 0 go on; 50 after posting PATTERN_NOTIFY_ABORTED.
    int CheckStepCancel(ST_CALIB_JOB* job);
    // A message box owned by the job's window: text, then "(CODE=%03d)" filled with code.
    void ShowCodeBox(ST_CALIB_JOB* job, const std::string& text, int code);
    // A message box owned by the job's window with the caption string captionId (0: none) and style.
    void ShowBox(ST_CALIB_JOB* job, const std::string& text, int captionId, unsigned style);

    // The log of the run.
    CalibrationLog& Log() { return log_; }

    // State the steps share.
    GammaTable& Gamma(int channel) { return gamma_[static_cast<std::size_t>(channel)]; }
    std::array<std::uint16_t, kLevelEntries>& Levels() { return levels_; }
    int TenBitMode() const { return tenBitMode_; }
    int BacklightValue() const { return backlightValue_; }
    void SetBacklightValue(int value) { backlightValue_ = value; }
    const std::string& Reply() const { return reply_; }
    const std::string& ModelName() const { return modelName_; }
    const std::vector<ScriptLine>& Lines() const { return lines_; }
    int CurrentLine() const { return currentLine_; }
    // The tuning and checking steps (not owned); null leaves their keywords undefined.
    void SetSteps(CalibrationSteps* steps) { steps_ = steps; }
    CalibrationSteps* Steps() const { return steps_; }
    // Set by a reading that raised the instrument's alarm during the current line.
    bool AlarmInLine() const { return alarmInLine_; }

private:
    int LoadScript(ST_CALIB_JOB* job);
    // Acts on a line code after its line; false ends the script.
    bool ActOnLineCode(ST_CALIB_JOB* job, int code, const std::string& keyword);
    int ComSendCommand(ST_CALIB_JOB* job, const ScriptLine& line);
    int ReadBright(ST_CALIB_JOB* job);
    int Loop(const ScriptLine& line);
    int LoopEnd();
    const std::string& Field(const ScriptLine& line, std::size_t index) const;

    std::vector<ScriptLine> lines_;
    int currentLine_ = 0;
    std::string reply_;
    int loopCount_ = 0;
    int loopPass_ = 0;
    int loopDepth_ = 0;
    std::array<int, kMaxLoops> loopStart_{};
    int tenBitMode_ = 0;
    int backlightValue_ = 0;
    std::string modelName_;
    bool gammaBlocks_ = false; // the run's model writes its user gamma in blocks
    std::string noteText_;
    std::array<GammaTable, 3> gamma_{};
    std::array<GammaTable, 3> monitorGamma_{}; // the block form's tables as last sent to the monitor
    std::array<std::uint16_t, kLevelEntries> levels_{};
    CalibrationLog log_;
    CalibrationSteps* steps_ = nullptr;
    bool alarmInLine_ = false;
};

// The program's engine.
CCalibrationEngine& TheCalibrationEngine();

// The entries under their usual names, on the program's engine.
int run_calibration(ST_CALIB_JOB* job);
void init_gamma_tables();
int measure_xyy(ST_CALIB_JOB* job, double* x, double* y, double* Y);
int wait_stable_lv(int milliseconds, double threshold, ST_CALIB_JOB* job);
int colorpat(int red, int green, int blue, ST_CALIB_JOB* job);
void showprogress(ST_CALIB_JOB* job, int percent);
