// wbchk and lvchk: the inspection of one adjustment step after its tuning. Each reads up to ten times and passes
// on the second reading inside the inspection tolerance.
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"

namespace {

constexpr int kIdsSensorDefect = 7645; // "Sensor respondency defect."
constexpr int kReadings = 10;
constexpr int kRequiredPasses = 2;

} // namespace

int CTuningSteps::WbChk(int g, int s) {
    if (job_->executeMode == 1)
        return 0;
    ST_SPEC_SET* specPtr = state_.Spec(g, s);
    if (!specPtr)
        return CCalibrationEngine::kOutOfRange;
    const ST_SPEC_SET& spec = *specPtr;
    int passes = 0;
    double x = 0;
    double y = 0;
    double Y = 0;
    for (int i = 0; i < kReadings && passes < kRequiredPasses; ++i) {
        const int read = engine_->MeasureXyy(job_, x, y, Y);
        if (read == CCalibrationEngine::kCancelled) {
            CancelBox(114);
            return read;
        }
        if (read != 0) {
            CodeBox(kIdsSensorDefect, 62);
            return 7;
        }
        state_.lastX = x;
        state_.lastY = y;
        if ((spec.x - x) * (spec.x - x) + (spec.y - y) * (spec.y - y) <= spec.ins_rad * spec.ins_rad)
            ++passes;
    }
    const bool passed = passes >= kRequiredPasses;
    const int logged =
        engine_->Log().Printf(passed ? "[wbchk_ok],step%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf"
                                     : "[wbchk_ng],step%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf",
                              s, x, y, Y, spec.x, spec.y, spec.rad, spec.ins_rad);
    return logged || passed ? logged : 9;
}

int CTuningSteps::LvChk(int g, int s) {
    if (job_->executeMode == 1)
        return 0;
    ST_SPEC_SET* specPtr = state_.Spec(g, s);
    if (!specPtr)
        return CCalibrationEngine::kOutOfRange;
    const ST_SPEC_SET& spec = *specPtr;
    int passes = 0;
    double x = 0;
    double y = 0;
    double Y = 0;
    for (int i = 0; i < kReadings && passes < kRequiredPasses; ++i) {
        const int read = engine_->MeasureXyy(job_, x, y, Y);
        if (read == CCalibrationEngine::kCancelled) {
            CancelBox(120);
            return read;
        }
        if (read != 0) {
            CodeBox(kIdsSensorDefect, 63);
            return 37;
        }
        state_.lastX = x;
        state_.lastY = y;
        if ((spec.lv - Y) * (spec.lv - Y) <= spec.ins_rad_lv * spec.ins_rad_lv)
            ++passes;
    }
    if (passes >= kRequiredPasses)
        return engine_->Log().Printf("[lvchk_ok],step%d,vslv,%lf,,lslv,%lf,rad_lv,%lf,ins_rad_lv,%lf", s, Y, spec.lv,
                                     spec.rad_lv, spec.ins_rad_lv);
    const int logged =
        engine_->Log().Printf("[lvchk_ng],step%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,%lf),rad_lv,%lf,ins_rad_lv,%lf", s, x, y,
                              Y, spec.x, spec.y, spec.lv, spec.rad_lv, spec.ins_rad_lv);
    return logged ? logged : 40;
}
