// wbchk and lvchk: the inspection of one adjustment step after its tuning. Each reads up to ten times and passes
// on the second reading inside the inspection tolerance.
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"

namespace {

constexpr int kIdsSensorDefect = 7645; // "Sensor respondency defect."
constexpr int kReadings = 10;
constexpr int kRequiredPasses = 2;

bool InsideWhiteRadius(const ST_SPEC_SET& spec, double x, double y, double) {
    return (spec.x - x) * (spec.x - x) + (spec.y - y) * (spec.y - y) <= spec.ins_rad * spec.ins_rad;
}

bool InsideLuminanceTolerance(const ST_SPEC_SET& spec, double, double, double Y) {
    return (spec.lv - Y) * (spec.lv - Y) <= spec.ins_rad_lv * spec.ins_rad_lv;
}

} // namespace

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
    int passes = 0;
    for (int i = 0; i < kReadings && passes < kRequiredPasses; ++i) {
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
