/*
 * Carries out the tuning keywords of a calibration script. Execute finds the handler for a line,
 * notes the engine and job, and runs it; the helpers reach both through engine_ and job_, so
 * Execute or Measure must have set them first. Start gains, step readings and the last
 * chromaticity live in state_ and pass from one line to later ones. Gain writes go through
 * WriteGain, which shows the box for a cancel or a communication failure and hands back the result
 * that stops the caller.
 */
#include "Stellwarden/calibration/engine/CTuningSteps.h"

#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "platform/clock.h"
#include "ui/prompt.h"
#include "ui/strings.h"

#include <algorithm>
#include <functional>
#include <map>

namespace {

constexpr int kIdsCalibration = 306;    // caption "Calibration"
constexpr int kIdsCancelled = 7648;     // "Cancelled."
constexpr int kIdsCode = 7655;          // "(CODE=%03d)"
constexpr int kIdsMonitorDefect = 7646; // "Monitor communication defect."
constexpr std::uint32_t kSettleMs = 200;
constexpr int kKeepBacklight = 9999;
constexpr int kTopGain = 1023;

// Index 0 of a line is the keyword, so arguments start at 1. A missing argument counts as 0 and is
// not an error.
int Int(const ScriptLine& line, std::size_t index) {
    return index < line.size() ? ScriptInt(line[index]) : 0;
}

double Real(const ScriptLine& line, std::size_t index) {
    return index < line.size() ? ScriptReal(line[index]) : 0.0;
}

} // namespace

CTuningSteps& TheTuningSteps() {
    // One object serves all callers, so the state of one script line is still there for the next,
    // and each call replaces the engine and job of the call before.
    static CTuningSteps steps;
    return steps;
}

std::optional<int> CTuningSteps::Execute(CCalibrationEngine& engine, ST_CALIB_JOB* job, const ScriptLine& line) {
    using Keyword = std::function<int(CTuningSteps&, const ScriptLine&)>;
    // The handlers get the object as an argument and capture nothing, which lets one table be
    // built on first use and kept.
    static const std::map<std::string, Keyword, std::less<>> keywords = {
        {"readwbini_ug", [](CTuningSteps& t, const ScriptLine&) { return t.ReadWbIni(); }},
        {"mesbaselv_ug",
         [](CTuningSteps& t, const ScriptLine& l) {
             // Argument 2 of this keyword is not read.
             return t.MesBaseLv(Int(l, 1), Real(l, 3), Real(l, 4), Real(l, 5));
         }},
        {"setinigain_ug",
         [](CTuningSteps& t, const ScriptLine& l) {
             t.state_.colourStart = {Int(l, 1), Int(l, 2), Int(l, 3)};
             return 0;
         }},
        {"setinigainlv_ug",
         [](CTuningSteps& t, const ScriptLine& l) {
             t.state_.luminanceStart = {Int(l, 1), Int(l, 2), Int(l, 3)};
             return 0;
         }},
        {"setinigainlv_ug_l", [](CTuningSteps& t, const ScriptLine& l) { return t.SetIniGainFromTables(Int(l, 1)); }},
        {"setinigainreflv_ug",
         [](CTuningSteps& t, const ScriptLine& l) {
             // Spec is asked first, so a pair without a specification never reaches the result
             // lookup.
             if (!t.state_.Spec(Int(l, 1), Int(l, 2)))
                 return CCalibrationEngine::kOutOfRange;
             t.state_.colourStart = t.state_.LuminanceResult(Int(l, 1), Int(l, 2));
             return 0;
         }},
        {"setinigainreftuna_ug",
         [](CTuningSteps& t, const ScriptLine& l) {
             if (!t.state_.Spec(Int(l, 1), Int(l, 2)))
                 return CCalibrationEngine::kOutOfRange;
             const Gains& stored = t.state_.ColourResult(Int(l, 1), Int(l, 2)); // red, blue, green
             // Start gains are kept as red, green, blue, so the last two are swapped: stored {500,
             // 480, 510} becomes {500, 510, 480}.
             t.state_.colourStart = {stored[0], stored[2], stored[1]};
             return 0;
         }},
        {"setinigainlv_ug_l_cal",
         [](CTuningSteps& t, const ScriptLine& l) { return t.SetIniGainScaled(Int(l, 1), Int(l, 2), true); }},
        {"setinigainlv_tun_lv_cal",
         [](CTuningSteps& t, const ScriptLine& l) { return t.SetIniGainScaled(Int(l, 1), Int(l, 2), false); }},
        {"tuna_ug", [](CTuningSteps& t, const ScriptLine& l) { return t.TunaUg(Int(l, 1), Int(l, 2)); }},
        {"tun_lv_ug", [](CTuningSteps& t, const ScriptLine& l) { return t.TunLv(Int(l, 1), Int(l, 2), false); }},
        {"tun_lva_ug", [](CTuningSteps& t, const ScriptLine& l) { return t.TunLv(Int(l, 1), Int(l, 2), true); }},
        {"tun_white_lv_ug",
         [](CTuningSteps& t, const ScriptLine& l) {
             // 9999 leaves the backlight value alone. An omitted third argument reads as 0 and
             // therefore sets it to 0.
             if (Int(l, 3) != kKeepBacklight)
                 t.engine_->SetBacklightValue(Int(l, 3));
             return t.TunWhiteLv(Int(l, 1), Int(l, 2));
         }},
        {"wbchk", [](CTuningSteps& t, const ScriptLine& l) { return t.WbChk(Int(l, 1), Int(l, 2)); }},
        {"lvchk", [](CTuningSteps& t, const ScriptLine& l) { return t.LvChk(Int(l, 1), Int(l, 2)); }},
    };
    // An empty line is looked up as an empty keyword, which the table does not hold. The empty
    // optional tells the caller that the line was not handled here, as distinct from a result of
    // 0.
    const auto found = keywords.find(line.empty() ? std::string() : line[0]);
    if (found == keywords.end())
        return std::nullopt;
    engine_ = &engine;
    job_ = job;
    return found->second(*this, line);
}

int CTuningSteps::Measure(CCalibrationEngine& engine, ST_CALIB_JOB* job, FinalMeasurement kind) {
    engine_ = &engine;
    job_ = job;
    return FinalMeasure(kind);
}

void CTuningSteps::BeginRun() {
    // Only the step readings are cleared; start gains and the last chromaticity survive into the
    // new run.
    state_.readings = {};
}

void CTuningSteps::CancelBox(int code) {
    engine_->ShowBox(job_, ui::LoadResString(kIdsCancelled) + ui::FormatResString(kIdsCode, {code}), kIdsCalibration,
                     ui::MB_OK | ui::MB_TOPMOST);
}

void CTuningSteps::CodeBox(int textId, int code) {
    engine_->ShowCodeBox(job_, ui::LoadResString(textId), code);
}

int CTuningSteps::SettledReading(double& x, double& y, double& Y) {
    // The pause comes before the reading so that the display can settle on what was last written.
    platform::Sleep(kSettleMs);
    const int result = engine_->MeasureXyy(job_, x, y, Y);
    // A failed or cancelled reading leaves the last good chromaticity in place.
    if (result == 0) {
        state_.lastX = x;
        state_.lastY = y;
    }
    return result;
}

// Writes one channel of a step. A cancel shows its box and is returned as it is, -1 shows the
// defect box and becomes failResult, and any other result passes through without a box.
int CTuningSteps::WriteGain(int s, int channel, int gain, int cancelCode, int failCode, int failResult) {
    const int result = engine_->WriteGammaStep(s, state_.stepCount, gain, channel, job_);
    if (result == CCalibrationEngine::kCancelled) {
        CancelBox(cancelCode);
        return result;
    }
    if (result == -1) {
        CodeBox(kIdsMonitorDefect, failCode);
        return failResult;
    }
    return result;
}

int CTuningSteps::WriteGains(int s, const Gains& gains, int cancelCode, int failCode, int failResult) {
    for (int channel = 0; channel < 3; ++channel) {
        // The channel is added to both codes, so with a cancelCode of 10 a cancel on channel 2
        // shows 12. The first non-zero result leaves the remaining channels unwritten.
        if (const int result = WriteGain(s, channel, gains[static_cast<std::size_t>(channel)], cancelCode + channel,
                                         failCode + channel, failResult))
            return result;
    }
    return 0;
}

namespace {

// The user-gamma entry of step s (its level halved), or -1 outside the tables.
int StepEntry(CCalibrationEngine& engine, int s) {
    // The range is tested before s is used as an index into the levels.
    if (s < 0 || s >= CCalibrationEngine::kLevelEntries)
        return -1;
    // Integer division makes two neighbouring levels share an entry: 1022 and 1023 both give 511.
    const int entry = engine.Levels()[static_cast<std::size_t>(s)] / 2;
    return entry < CCalibrationEngine::kGammaEntries ? entry : -1;
}

} // namespace

// Writes just the channels whose monitor value differs from the wanted gain. Where blocks are not
// in use or the step has no entry, it returns 0 and the caller carries on.
int CTuningSteps::ShowStartGains(int s, const Gains& gains, int cancelCode, int failCode, int failResult) {
    const int entry = StepEntry(*engine_, s);
    if (!engine_->WritesGammaBlocks() || entry < 0)
        return 0;
    for (int channel = 0; channel < 3; ++channel) {
        const int gain = gains[static_cast<std::size_t>(channel)];
        // The comparison uses the capped gain: 1100 counts as 1023, so a monitor already at 1023
        // is not written again.
        if (engine_->MonitorGamma(channel, entry) == std::min(gain, kTopGain))
            continue;
        if (const int result = WriteGain(s, channel, gain, cancelCode + channel, failCode + channel, failResult))
            return result;
    }
    return 0;
}

void CTuningSteps::NoteStepReading(int g, int s, double Y) {
    const ST_SPEC_SET* spec = state_.Spec(g, s);
    const int entry = StepEntry(*engine_, s);
    // The last step is left out: with a stepCount of 10, steps 0 to 8 are noted. A negative s has
    // already given entry -1.
    if (!spec || entry < 0 || s >= state_.stepCount - 1)
        return;
    StepReading& reading = state_.readings[static_cast<std::size_t>(s)];
    // The whole reading is replaced, so nothing from an earlier pass over this step remains. The
    // loop below then adds the gamma values held at this moment, which belong to the measured Y.
    reading = {true, Y, spec->lv, spec->ins_rad_lv, entry, {}};
    for (int channel = 0; channel < 3; ++channel)
        reading.held[static_cast<std::size_t>(channel)] = engine_->MonitorGamma(channel, entry);
}
