// wbchk and lvchk: the inspection of one adjustment step after its tuning. Each reads up to ten times and passes
// on the second reading inside the inspection tolerance. And the inspection of the tone curve a run leaves.
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kIdsSensorDefect = 7645; // "Sensor respondency defect."
constexpr int kReadings = 10;
constexpr int kRequiredPasses = 2;

// Squared distance against squared radius, so no root is needed and the rim counts as inside.
// Offsets of 0.003 in x and 0.003 in y give 0.000018, which passes an ins_rad of 0.005 (0.000025).
bool InsideWhiteRadius(const ST_SPEC_SET& spec, double x, double y, double) {
    return (spec.x - x) * (spec.x - x) + (spec.y - y) * (spec.y - y) <= spec.ins_rad * spec.ins_rad;
}

// Squaring both sides makes this a test of the absolute difference: with lv 100 and ins_rad_lv 2,
// readings from 98 to 102 pass.
bool InsideLuminanceTolerance(const ST_SPEC_SET& spec, double, double, double Y) {
    return (spec.lv - Y) * (spec.lv - Y) <= spec.ins_rad_lv * spec.ins_rad_lv;
}

} // namespace

// A set result means that nothing was judged, and the caller must return it as it is. Only when it
// is empty do spec, passed and the last reading have a meaning.
CTuningSteps::CheckOutcome CTuningSteps::RunCheck(int g, int s, InsideTolerance inside, const CheckCodes& codes) {
    CheckOutcome outcome;
    if (job_->executeMode == 1) {
        outcome.result = 0;
        return outcome;
    }
    outcome.spec = state_.Spec(g, s);
    if (!outcome.spec) {
        outcome.result = CCalibrationEngine::kOutOfRange;
        return outcome;
    }
    // Passes add up and an outside reading does not reset them: outside, inside, outside, inside
    // ends after the fourth reading as passed. One inside reading out of ten is a failure.
    int passes = 0;
    for (int i = 0; i < kReadings && passes < kRequiredPasses; ++i) {
        // Each reading overwrites the one before, so after a failed check the logged values are
        // those of the tenth reading, which may itself lie inside the tolerance.
        const int read = engine_->MeasureXyy(job_, outcome.x, outcome.y, outcome.Y);
        if (read == CCalibrationEngine::kCancelled) {
            CancelBox(codes.cancelCode);
            outcome.result = read;
            return outcome;
        }
        if (read != 0) {
            CodeBox(kIdsSensorDefect, codes.readFailCode);
            outcome.result = codes.readFailResult;
            return outcome;
        }
        state_.lastX = outcome.x;
        state_.lastY = outcome.y;
        // Noted before it is judged, so a reading outside the tolerance is recorded too.
        NoteStepReading(g, s, outcome.Y);
        if (inside(*outcome.spec, outcome.x, outcome.y, outcome.Y))
            ++passes;
    }
    outcome.passed = passes >= kRequiredPasses;
    return outcome;
}

int CTuningSteps::WbChk(int g, int s) {
    const CheckOutcome check = RunCheck(g, s, InsideWhiteRadius, {114, 62, 7});
    if (check.result)
        return *check.result;
    const ST_SPEC_SET& spec = *check.spec;
    const int logged =
        engine_->Log().Printf(check.passed ? "[wbchk_ok],step%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf"
                                           : "[wbchk_ng],step%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf",
                              s, check.x, check.y, check.Y, spec.x, spec.y, spec.rad, spec.ins_rad);
    // A non-zero result from the log outranks the verdict, even after a passed check; 9 is
    // returned only when the check failed and the line was logged.
    return logged || check.passed ? logged : 9;
}

int CTuningSteps::LvChk(int g, int s) {
    const CheckOutcome check = RunCheck(g, s, InsideLuminanceTolerance, {120, 63, 37});
    if (check.result)
        return *check.result;
    const ST_SPEC_SET& spec = *check.spec;
    if (check.passed)
        return engine_->Log().Printf("[lvchk_ok],step%d,vslv,%lf,,lslv,%lf,rad_lv,%lf,ins_rad_lv,%lf", s, check.Y,
                                     spec.lv, spec.rad_lv, spec.ins_rad_lv);
    const int logged =
        engine_->Log().Printf("[lvchk_ng],step%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,%lf),rad_lv,%lf,ins_rad_lv,%lf", s,
                              check.x, check.y, check.Y, spec.x, spec.y, spec.lv, spec.rad_lv, spec.ins_rad_lv);
    return logged ? logged : 40;
}

// Takes no new readings: it compares the recorded ones with what the engine says the monitor holds
// now. It goes on after the first mismatch, so that the log shows every step that does not hold.
bool CTuningSteps::ToneCurveKept() {
    bool kept = true;
    std::vector<int> entries; // the points the run measured, and white
    for (int s = 0; s < state_.stepCount && s < TuningState::kStepsPerGroup; ++s) {
        const StepReading& reading = state_.readings[static_cast<std::size_t>(s)];
        // A step without a reading is not judged, and its entry is no point of the curve in the
        // test for falls.
        if (!reading.taken)
            continue;
        entries.push_back(reading.entry);
        bool moved = false;
        // If any channel's value at this entry has changed since the reading, the recorded
        // luminance no longer describes the monitor, and the step fails even when that luminance
        // was within tolerance.
        for (int channel = 0; channel < 3; ++channel)
            moved = moved ||
                    engine_->MonitorGamma(channel, reading.entry) != reading.held[static_cast<std::size_t>(channel)];
        if (moved || std::fabs(reading.aim - reading.Y) > reading.tolerance) {
            kept = false;
            engine_->Log().Printf("[tone_curve_ng],step%d,%s,lv,%lf,aim,%lf,ins_rad_lv,%lf", s,
                                  moved ? "moved after its reading" : "out of tolerance", reading.Y, reading.aim,
                                  reading.tolerance);
        }
    }
    // In the block form the monitor holds the whole tables; in the point form it draws the lines between the points.
    entries.push_back(CCalibrationEngine::kGammaEntries - 1);
    if (engine_->WritesGammaBlocks()) {
        entries.clear();
        for (int entry = 0; entry < CCalibrationEngine::kGammaEntries; ++entry)
            entries.push_back(entry);
    }
    // Neighbours are compared in list order, so in the point form the test relies on the entries
    // rising with the step number. Equal values pass, and so does an entry listed twice, such as a
    // white step's entry followed by the appended last one.
    for (int channel = 0; channel < 3; ++channel) {
        for (std::size_t i = 1; i < entries.size(); ++i) {
            if (engine_->MonitorGamma(channel, entries[i]) >= engine_->MonitorGamma(channel, entries[i - 1]))
                continue;
            kept = false;
            engine_->Log().Printf("[tone_curve_ng],channel%d,falls,entry%d,%d,entry%d,%d", channel, entries[i - 1],
                                  engine_->MonitorGamma(channel, entries[i - 1]), entries[i],
                                  engine_->MonitorGamma(channel, entries[i]));
            // The first fall condemns the channel; later ones in the same channel are not logged.
            break;
        }
    }
    return kept;
}
