// The luminance loops: a grey step's three gains moved together (tun_lv_ug, tun_lva_ug), and white by the
// backlight (tun_white_lv_ug).
#include "Stellwarden/calibration/engine/CCalibrationData.h"
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/engine/NumberFormat.h"
#include "platform/clock.h"
#include "ui/strings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIdsSensorDefect = 7645;     // "Sensor respondency defect."
constexpr int kIdsMonitorDefect = 7646;    // "Monitor communication defect."
constexpr int kIdsNotStabilized = 7649;    // "Fail to stabilize brightness."
constexpr int kIdsSensorDefectBare = 7650; // "Sensor respondency defect"
constexpr int kIdsAdjustingGamma = 7677;   // "Adjusting gamma value  %d times  %d %d %d"
constexpr int kIdsAdjustingBright = 7679;  // "Adjusting brightness %d %3.1f"

// Zero has to remain the passing value: TunWhiteLv returns the log call's result directly once a
// reading is accepted, and elsewhere a non-zero result from a helper ends the step with that code.
constexpr int kPassed = 0;
constexpr int kTimedOutInSpec = 36;
constexpr int kFailed = 37;
constexpr int kReadAttempts = 5;
constexpr int kTopGain = 1023;
constexpr std::uint32_t kSettleMs = 200;

// Steps are cut to int before they are applied, so a step of 0.4 would move nothing and the loop
// would repeat the same reading. A magnitude below 1 becomes 1 with its sign kept: 0.4 gives 1,
// -0.4 gives -1, while 12.7 passes through and is cut to 12 by the caller. An exact 0 gives 0 or
// 1, as the flag says.
double UnitIfSmall(double step, bool zeroStaysZero) {
    if (std::fabs(step) >= 1)
        return step;
    if (step < 0)
        return -1;
    return step > 0 || !zeroStaysZero ? 1 : 0;
}

} // namespace

// Reads first and corrects afterwards, so there are at most last + 1 readings with last
// corrections between them. A reading within rad_lv ends the loop; when the count runs out,
// ins_rad_lv decides between kTimedOutInSpec and kFailed. The plain variant starts from
// luminanceStart and leaves its accepted gains in colourStart, which is where the quiet variant
// starts.
int CTuningSteps::TunLv(int g, int s, bool fromColourGains) {
    const bool plain = !fromColourGains; // tun_lv_ug; tun_lva_ug is the quiet variant
    if (engine_->CheckStepCancel(job_)) {
        CancelBox(plain ? 127 : 128);
        return CCalibrationEngine::kCancelled;
    }
    ST_SPEC_SET* specPtr = state_.Spec(g, s);
    if (!specPtr)
        return CCalibrationEngine::kOutOfRange;
    const ST_SPEC_SET spec = *specPtr;
    Gains gains = fromColourGains ? state_.colourStart : state_.luminanceStart;
    Gains saved = gains;
    if (plain) {
        if (const int logged = LogSpec(state_.SpecIndex(g, s)))
            return logged;
    }
    // Without an aim the step has nothing to divide by: it cannot be tuned.
    if (!(spec.lv > 0))
        return kFailed;
    // The loop takes its first reading before it writes any gains, so that reading relies on the
    // start gains handed over here.
    if (const int shown = ShowStartGains(s, gains, plain ? 138 : 144, plain ? 90 : 102, kFailed))
        return shown;
    const int last = std::max(spec.to_lv, 0); // a negative count takes one reading and judges it
    double lastLuminance = spec.lv;
    double previous = spec.lv;
    double x = 0;
    double y = 0;
    double Y = 0;
    StepReading beforeLast; // the reading before the last one, with the gains the saved gains restore
    auto logLine = [&](const char* format) {
        return engine_->Log().Printf(format, s, gains[0], gains[1], gains[2], x, y, Y, spec.x, spec.y, spec.rad_lv,
                                     spec.ins_rad_lv);
    };
    for (int count = 0; count <= last; ++count) {
        previous = lastLuminance;
        int read = -1;
        if (plain) {
            // The pause comes once per count, ahead of the first attempt; repeated attempts follow
            // one another directly. The first successful read ends them, and a cancellation is not
            // retried.
            platform::Sleep(kSettleMs);
            for (int attempt = 0; attempt < kReadAttempts && read != 0; ++attempt) {
                read = engine_->MeasureXyy(job_, x, y, Y);
                if (read == CCalibrationEngine::kCancelled)
                    break;
            }
        } else {
            read = SettledReading(x, y, Y);
        }
        if (read == CCalibrationEngine::kCancelled) {
            CancelBox(plain ? 122 : 123);
            return read;
        }
        if (read != 0) {
            CodeBox(kIdsSensorDefect, plain ? 67 : 69);
            return kFailed;
        }
        lastLuminance = Y;
        state_.lastX = x;
        state_.lastY = y;
        // This copy must be made before NoteStepReading receives the new Y for the same step,
        // otherwise the earlier reading could not be put back when its gains are restored after
        // the loop.
        beforeLast = state_.readings[static_cast<std::size_t>(s)]; // s is within the tables: it has a spec set
        NoteStepReading(g, s, Y);
        // Comparing squares tests the distance from the aim in both directions: with an aim of 100
        // and a rad_lv of 2, both 98 and 102 pass.
        if ((spec.lv - Y) * (spec.lv - Y) <= spec.rad_lv * spec.rad_lv) {
            state_.LuminanceResult(g, s) = gains;
            if (!plain)
                return kPassed;
            if (const int logged = logLine("[tun_lv_ok],step%d,ixgan(,%d,%d,%d,),vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),"
                                           "rad_lv,%lf,ins_rad_lv,%lf"))
                return logged;
            state_.colourStart = gains;
            return kPassed;
        }
        // Leaving before the correction keeps the final reading matched with the gains it was
        // taken under. It also leaves saved at the gains of the reading before, the pair the
        // fallback needs.
        if (count == last)
            break;
        saved = gains;
        double step = 0;
        if (plain) {
            PostPatternStatus(job_,
                              FormatNumbers(ui::LoadResString(kIdsAdjustingGamma),
                                            {double(count + 1), double(gains[0]), double(gains[1]), double(gains[2])}));
            // The step is proportional to the mean gain and to the relative error. With gains of
            // 500 each, speed_lv 1000, an aim of 100 and a reading of 90, it is 500 * 1000 / 1000
            // * 10 / 100 = 50, so the gains become 550.
            step = UnitIfSmall((gains[0] + gains[1] + gains[2]) / 3.0 * spec.speed_lv / 1000 * (spec.lv - Y) / spec.lv,
                               false);
        } else {
            // Here the mean gain plays no part: an aim of 100, a reading of 90 and a speed_lv of
            // 50 give a step of 5.
            step = UnitIfSmall((spec.lv - Y) * spec.speed_lv / spec.lv, true);
        }
        const int integer = static_cast<int>(step);
        // Each gain is limited on its own, so the differences between the three shrink once one
        // reaches an end: adding 50 to 1000 and 900 gives 1023 and 950.
        for (int& gain : gains)
            gain = std::clamp(gain + integer, 0, kTopGain);
        if (integer != 0) {
            if (const int written = WriteGains(s, gains, plain ? 138 : 144, plain ? 90 : 102, kFailed))
                return written;
        }
        if (plain) {
            // The line pairs the new gains with the reading taken under the old ones. It prints
            // the step rounded, so a step of 12.7 appears as 13 although 12 was added.
            if (const int logged = engine_->Log().Printf(
                    "[lv],count%2d,step%4d,ixgan(,%4d,%4d,%4d,),mes,(,%lf,%lf,%lf,)dgan(,%4.0lf,%4.0lf,%4.0lf,)", count,
                    s, gains[0], gains[1], gains[2], x, y, Y, step, step, step))
                return logged;
        }
        // The new gains are recorded before they have been read back, so a failed reading in the
        // next round leaves them as the step's result.
        state_.LuminanceResult(g, s) = gains;
    }

    // Count exhausted: fall back to the better of the last two readings.
    if ((spec.lv - Y) * (spec.lv - Y) > (spec.lv - previous) * (spec.lv - previous)) {
        // With an aim of 100 and last readings of 96 and then 107, 49 exceeds 16, so 96 and its
        // gains return and the check below judges 96.
        Y = previous;
        gains = saved;
        state_.LuminanceResult(g, s) = gains;
        if (const int written = WriteGains(s, gains, plain ? 141 : 147, plain ? 93 : 105, kFailed))
            return written;
        // The saved gains are back on the monitor: the reading taken with them is the step's (a single reading
        // has none before it and stays).
        if (beforeLast.taken && last > 0)
            state_.readings[static_cast<std::size_t>(s)] = beforeLast;
    }
    const bool inSpec = (spec.lv - Y) * (spec.lv - Y) <= spec.ins_rad_lv * spec.ins_rad_lv;
    if (!plain)
        return inSpec ? kTimedOutInSpec : kFailed;
    if (inSpec) {
        if (const int logged = logLine(
                "[tun_lv_ok],step%d,ixgan(,%d,%d,%d,),vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad_lv,%lf,ins_rad_lv,%lf"))
            return logged;
        state_.colourStart = gains;
        return kTimedOutInSpec;
    }
    // A failed step leaves colourStart as it was. A non-zero log result takes precedence over
    // kFailed.
    const int logged =
        logLine("[tun_lv_ng],step%d,ixgan(,%d,%d,%d,),vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad_lv,%lf,ins_rad_lv,%lf");
    return logged ? logged : kFailed;
}

// Same read-then-correct loop as TunLv, but the backlight value c moves while the gains stay at
// luminanceStart. White that cannot reach its aim because c is already at a limit is accepted at
// that limit.
int CTuningSteps::TunWhiteLv(int g, int s) {
    if (engine_->CheckStepCancel(job_)) {
        CancelBox(129);
        return CCalibrationEngine::kCancelled;
    }
    ST_SPEC_SET* specPtr = state_.Spec(g, s);
    if (!specPtr)
        return CCalibrationEngine::kOutOfRange;
    const ST_SPEC_SET spec = *specPtr;
    int c = engine_->BacklightValue();
    if (const int logged = LogSpec(state_.SpecIndex(g, s)))
        return logged;
    const int last = std::max(spec.to_lv, 0);
    double lastLuminance = spec.lv;
    double previous = spec.lv;
    int beforeChange = c;
    double x = 0;
    double y = 0;
    double Y = 0;
    // The gains do not change in this method, so the result recorded for the step is the starting
    // set.
    auto record = [&] { state_.LuminanceResult(g, s) = state_.luminanceStart; };
    auto setBright = [&](int value) {
        if (job_->pData)
            job_->pData->SetBright(value);
    };
    auto logLine = [&](const char* format) {
        return engine_->Log().Printf(format, s, c, x, y, Y, spec.x, spec.y, spec.rad_lv, spec.ins_rad_lv);
    };
    for (int count = 0; count <= last; ++count) {
        previous = lastLuminance;
        // A reading taken while the brightness still drifts would be credited to the new backlight
        // value, so the wait comes before every reading, including the first.
        const int stable = engine_->WaitStableLv(1000, 3.0, job_);
        if (stable == CCalibrationEngine::kCancelled) {
            CancelBox(124);
            return stable;
        }
        if (stable != 0) {
            CodeBox(kIdsNotStabilized, 116);
            return kFailed;
        }
        const int read = SettledReading(x, y, Y);
        if (read == CCalibrationEngine::kCancelled) {
            CancelBox(125);
            return read;
        }
        if (read != 0) {
            CodeBox(kIdsSensorDefectBare, 118);
            return kFailed;
        }
        lastLuminance = Y;
        PostPatternStatus(job_, FormatNumbers(ui::LoadResString(kIdsAdjustingBright), {double(c), Y}));
        // Serves as both the verdict and the log format: null means another correction is needed.
        // The formats must take the same arguments in the same order, because logLine passes one
        // fixed list.
        const char* passedAs = nullptr;
        // A white_lv_type of 0 accepts the first reading whatever its distance from the aim.
        if (spec.white_lv_type == 0 || std::fabs(spec.lv - Y) <= spec.rad_lv) {
            record();
            passedAs = "[tun_white_ok],step%d,bright,%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad_lv,%lf,ins_rad_lv,%lf";
            state_.colourStart = state_.luminanceStart;
        } else if (c == spec.max_bright && Y < spec.lv) {
            passedAs = "[tun_white_MAX],step%d,bright,%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad_lv,%lf,ins_rad_lv,%lf";
        } else if (c == 0 && Y > spec.lv) {
            passedAs = "[tun_white_MIN],step%d,bright,%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad_lv,%lf,ins_rad_lv,%lf";
        }
        if (passedAs) {
            setBright(c);
            engine_->SetBacklightValue(c);
            return logLine(passedAs);
        }
        if (count == last)
            break;
        // Without light there is no proportion to step by: the white cannot be tuned.
        if (!(Y > 0))
            return kFailed;
        // The error is taken relative to the measured Y, not to the aim as in TunLv. With c at 50,
        // speed_lv 1000, an aim of 120 and a reading of 100, the step is 20 * 50 / 100 = 10 and c
        // becomes 60.
        const double step = UnitIfSmall((spec.lv - Y) * (c * spec.speed_lv / 1000) / Y, true);
        const int integer = static_cast<int>(step);
        // Holds the backlight value that produced the current Y, so that it can be restored if the
        // next reading is worse.
        beforeChange = c;
        c += integer;
        // Stopping exactly at the limit lets the next round recognise it: with max_bright 100, 95
        // plus 10 becomes 100, and a reading still below the aim is then accepted as the maximum.
        if (c >= spec.max_bright)
            c = spec.max_bright;
        if (c < 1)
            c = 0;
        if (integer != 0) {
            const int written = engine_->WriteBacklight(c, job_);
            if (written == CCalibrationEngine::kCancelled) {
                CancelBox(130);
                return written;
            }
            if (written != 0) {
                CodeBox(kIdsMonitorDefect, 110);
                return kFailed;
            }
            record();
        }
    }

    // An aim of 120 with last readings of 117 and then 125 compares 5 with 3, so the backlight
    // goes back to the value that gave 117.
    if (std::fabs(spec.lv - Y) > std::fabs(spec.lv - previous)) {
        c = beforeChange;
        record();
        const int written = engine_->WriteBacklight(c, job_);
        if (written == CCalibrationEngine::kCancelled) {
            CancelBox(131);
            return written;
        }
        if (written != 0) {
            CodeBox(kIdsMonitorDefect, 111);
            return kFailed;
        }
    }
    if (std::fabs(spec.lv - Y) <= spec.ins_rad_lv) {
        setBright(c);
        state_.colourStart = state_.luminanceStart;
        const int logged =
            logLine("[tun_white_ok],step%d,bright,%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad_lv,%lf,ins_rad_lv,%lf");
        return logged ? logged : kTimedOutInSpec;
    }
    const int logged =
        logLine("[tun_white_ng],step%d,bright,%d,vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad_lv,%lf,ins_rad_lv,%lf");
    return logged ? logged : kFailed;
}
