// tuna_ug: the white point of one adjustment step, tuned by the red, green and blue gains of the step in the
// user-gamma table.
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/engine/NumberFormat.h"
#include "Stellwarden/calibration/engine/WhitePointMath.h"
#include "ui/strings.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kIdsSensorDefect = 7645; // "Sensor respondency defect."
constexpr int kIdsAdjusting = 7676;    // "Adjusting color coordinates %d times  %d, %d, %d %.4f %.4f"

// Result codes of TunaUg. kPassed is returned after the scaled fallback at the end; a reading
// inside the tuning radius returns the log call's own result instead.
constexpr int kPassed = 0;
constexpr int kTimedOutInSpec = 6;
constexpr int kOutOfSpec = 7;
constexpr int kFallbackFailed = 37;
constexpr int kAlarm = 99;
constexpr int kReadAttempts = 5;
constexpr int kHistory = 100;
constexpr int kOscillationFrom = 11;
constexpr int kTopGain = 1023;

enum Channel { kRed = 0, kGreen = 1, kBlue = 2, kNone = -1 };

// Left squared, so callers compare it with squared radii and need no root.
double Distance2(double ax, double ay, double x, double y) {
    return (ax - x) * (ax - x) + (ay - y) * (ay - y);
}

double Sign(double value) {
    return value > 0 ? 1.0 : value < 0 ? -1.0 : 0.0;
}

// The channel method 3 holds: the one the aim needs most of (green first, then red).
int ChooseFixed(const Vector3& t, const Vector3& m) {
    const double dR = t[0] - m[0];
    const double dG = t[1] - m[1];
    const double dB = t[2] - m[2];
    if (dG >= dR && dG >= dB)
        return kGreen;
    return dR >= dB ? kRed : kBlue;
}

// The channel with the largest aim value; red wins a tie with either other, green a tie with blue.
int LargestAim(const Vector3& t) {
    if (t[0] >= t[1] && t[0] >= t[2])
        return kRed;
    return t[1] >= t[2] ? kGreen : kBlue;
}

// Whether the triple at c repeats with a fixed period: it stood at j1 and j2 with j1 - j2 = c - j1.
bool Oscillates(const std::vector<Gains>& history, int c) {
    // The two latest matches are kept, newest first. With c = 12, matches at 10 and 8 count, as 10
    // - 8 = 12 - 10. A triple that no longer changes repeats with period 1 and counts too.
    int found[2] = {-1, -1};
    int count = 0;
    for (int j = c - 1; j >= 0 && count < 2; --j) {
        if (history[static_cast<std::size_t>(j)] == history[static_cast<std::size_t>(c)])
            found[count++] = j;
    }
    return count == 2 && found[0] - found[1] == c - found[0];
}

} // namespace

// Tunes step s in rounds: read, compare with the aim, derive steps by the method in spec.mtun,
// write the changed gains. When the rounds run out or the gains repeat, the better of the last two
// readings is judged by the inspection radius, and a step that still fails borrows the gains of
// step s + 1.
int CTuningSteps::TunaUg(int g, int s) {
    if (engine_->CheckStepCancel(job_)) {
        CancelBox(126);
        return CCalibrationEngine::kCancelled;
    }
    ST_SPEC_SET* specPtr = state_.Spec(g, s);
    if (!specPtr)
        return CCalibrationEngine::kOutOfRange;
    const ST_SPEC_SET spec = *specPtr;
    const int index = state_.SpecIndex(g, s);
    // A method without a step rule cannot tune.
    if (spec.mtun != 0 && spec.mtun != 3 && spec.mtun != 5)
        return CCalibrationEngine::kOutOfRange;
    Gains gains = state_.colourStart;
    Gains saved = gains;
    if (const int logged = LogSpec(index))
        return logged;
    // Degenerate primaries or an aim without y give no RGB to steer by: the step cannot be tuned.
    const std::optional<PanelRgbSpace> space = PanelRgbSpace::Build(*state_.Primaries(g, s));
    const std::optional<Vector3> aim = space ? space->Rgb(spec.x, spec.y) : std::nullopt;
    // The step formula divides by each aim component, so none of them may be zero.
    if (!aim || (*aim)[0] == 0 || (*aim)[1] == 0 || (*aim)[2] == 0)
        return kOutOfSpec;
    const Vector3& t = *aim;
    if (const int shown = ShowStartGains(s, gains, 132, 78, kOutOfSpec))
        return shown;
    const int last = std::max(spec.to, 0); // a negative count takes one reading and judges it
    const double rad2 = spec.rad * spec.rad;

    // Green and blue change places in storage; the fallback at the end swaps them back, and the
    // two orders must stay matched.
    auto storeResult = [&] { state_.ColourResult(g, s) = {gains[kRed], gains[kBlue], gains[kGreen]}; };
    auto logLine = [&](const char* format, double x, double y, double Y) {
        return engine_->Log().Printf(format, s, gains[kRed], gains[kGreen], gains[kBlue], x, y, Y, spec.x, spec.y,
                                     spec.rad, spec.ins_rad);
    };

    std::vector<Gains> history(kHistory);
    std::array<int, 3> steps{};
    Vector3 real{};
    int fixed = kNone;
    int nextFixed = kNone;
    double prevX = 0;
    double prevY = 0;
    double x = 0;
    double y = 0;
    double Y = 0;
    for (int c = 0;; ++c) {
        // Must be taken before the new reading, because the state holds the last chromaticity
        // read. In round 0 it comes from before this loop.
        prevX = state_.lastX;
        prevY = state_.lastY;
        // Damps the steps late in a long tuning. A speed of 500 becomes 250 from round 21 and 166
        // from round 30; the division is an integer one.
        const int speed = c >= 21 ? spec.speed / (c / 10) : spec.speed;
        int read = -1;
        // A failed reading is repeated up to five times in all, but a cancel or -99 ends the
        // tuning at once.
        for (int attempt = 0; attempt < kReadAttempts && read != 0; ++attempt) {
            read = SettledReading(x, y, Y);
            if (read == CCalibrationEngine::kCancelled) {
                CancelBox(121);
                return read;
            }
            if (read == -99)
                return kAlarm;
        }
        if (read != 0) {
            CodeBox(kIdsSensorDefect, 65);
            return kOutOfSpec;
        }
        NoteStepReading(g, s, Y);
        if (Distance2(spec.x, spec.y, x, y) <= rad2) {
            storeResult();
            return logLine("[tuna_ug_ok],step%d,ixgan(,%d,%d,%d,),vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf",
                           x, y, Y);
        }
        // The last round only judges: with spec.to at 3, rounds 0 to 2 adjust and round 3 reads
        // the outcome.
        if (c == last)
            break;
        // Keeps the gains as they stood before this round changes them.
        saved = gains;
        PostPatternStatus(
            job_, FormatNumbers(ui::LoadResString(kIdsAdjusting), {double(c + 1), double(gains[kRed]),
                                                                   double(gains[kGreen]), double(gains[kBlue]), x, y}));
        const std::optional<Vector3> measured = space->Rgb(x, y);
        if (!measured)
            return kOutOfSpec; // a reading without y gives no direction
        const Vector3& m = *measured;
        Vector3 d{};
        // The relative error scaled by gain and speed. Gain 800 at speed 500 gives 400, and an aim
        // of 1.0 against a reading of 1.05 then gives about -20. The product with speed is divided
        // as integers, so a gain whose product stays under 1000 yields no step here.
        for (int ch = 0; ch < 3; ++ch)
            d[static_cast<std::size_t>(ch)] = static_cast<double>(gains[static_cast<std::size_t>(ch)] * speed / 1000) *
                                              (t[static_cast<std::size_t>(ch)] - m[static_cast<std::size_t>(ch)]) /
                                              t[static_cast<std::size_t>(ch)];
        bool direct = false;
        auto integerParts = [&] {
            // The cast drops the fraction towards zero, so steps inside [-1, 1] have to pass
            // clamp_step_direction first or 0.8 would be lost.
            for (int ch = 0; ch < 3; ++ch)
                steps[static_cast<std::size_t>(ch)] = static_cast<int>(d[static_cast<std::size_t>(ch)]);
        };
        // Method 0 holds green as the reference and steers with red and blue alone.
        if (spec.mtun == 0) {
            d[kGreen] = 0;
            // Two small steps could both round to 0 and stall the tuning, so the larger gets a
            // full unit. Red 0.04 with blue -0.02 moves red by 1 and leaves blue alone.
            if (std::fabs(d[kRed]) < 1 && std::fabs(d[kBlue]) < 1) {
                const int larger = std::fabs(d[kRed]) > std::fabs(d[kBlue]) ? kRed : kBlue;
                d[static_cast<std::size_t>(larger)] =
                    Sign(t[static_cast<std::size_t>(larger)] - m[static_cast<std::size_t>(larger)]);
            }
            // A very large error in the first round is answered by setting the gains from the
            // aim's ratios: green 800 with aims of 0.75 for red and 1.0 for green puts red at 600.
            // In later rounds the steps are held to 20 either way.
            if (std::fabs(d[kRed]) > 256 || std::fabs(d[kBlue]) > 256) {
                if (c == 0) {
                    gains[kRed] = static_cast<int>(std::floor(gains[kGreen] * t[kRed] / t[kGreen]));
                    gains[kBlue] = static_cast<int>(std::floor(gains[kGreen] * t[kBlue] / t[kGreen]));
                    direct = true;
                } else {
                    for (std::size_t ch : {std::size_t{kRed}, std::size_t{kBlue}})
                        d[ch] = std::clamp(d[ch], -20.0, 20.0);
                }
            }
            if (!direct) {
                clamp_step_direction(d);
                d[kGreen] = 0;
                integerParts();
            }
        } else if (spec.mtun == 3) {
            // As in method 0, a full unit keeps the tuning moving, but here each channel with an
            // error gets one.
            if (std::fabs(d[0]) < 1 && std::fabs(d[1]) < 1 && std::fabs(d[2]) < 1) {
                for (std::size_t ch = 0; ch < 3; ++ch)
                    d[ch] = Sign(t[ch] - m[ch]);
            }
            const bool large = std::fabs(d[0]) > 256 || std::fabs(d[1]) > 256 || std::fabs(d[2]) > 256;
            // The channel with the largest aim goes to 1023 and the others follow in proportion;
            // an aim half as large gives 511.
            if (large && c == 0) {
                const int top = LargestAim(t);
                for (std::size_t ch = 0; ch < 3; ++ch)
                    gains[ch] = static_cast<int>(ch) == top
                                    ? kTopGain
                                    : static_cast<int>(std::floor(kTopGain * t[ch] / t[static_cast<std::size_t>(top)]));
                // The channel to hold is picked from this reading but takes effect only in the
                // first later round without a large step.
                nextFixed = ChooseFixed(t, m);
                fixed = kNone;
                direct = true;
            } else if (large) {
                for (double& step : d)
                    step = std::min(step / 10, 20.0);
                clamp_step_direction(d);
                integerParts();
            } else {
                if (c == 0)
                    fixed = ChooseFixed(t, m);
                else if (fixed == kNone)
                    fixed = nextFixed;
                // A gain at the top of the present mode has no room to rise, so its upward step is
                // dropped while a downward one stays.
                const int limit = engine_->TenBitMode() ? 1023 : 255;
                for (std::size_t ch = 0; ch < 3; ++ch) {
                    if (gains[ch] == limit && d[ch] >= 0)
                        d[ch] = 0;
                }
                clamp_step_direction(d);
                integerParts();
            }
            // Done after the steps are made integers, so the held channel stays put whatever was
            // computed for it.
            if (!direct && fixed != kNone)
                steps[static_cast<std::size_t>(fixed)] = 0;
        } else {
            // Method 5 only lowers gains. Round 0 has no previous steps and uses the proportional
            // ones; later rounds use unit steps once the last steps were all within -1 to 1. After
            // steps of -4, 0, -1 the proportional rule applies again.
            const std::optional<std::array<int, 3>> unit =
                c > 0 ? calc_step_direction(steps, spec.x, spec.y, x, y) : std::nullopt;
            if (unit) {
                steps = *unit;
                for (std::size_t ch = 0; ch < 3; ++ch)
                    d[ch] = steps[ch];
            } else {
                // Upward steps are cut to 0, which leaves the channels that are too strong to come
                // down.
                for (double& step : d)
                    step = std::min(step, 0.0);
                clamp_step_direction(d);
                integerParts();
            }
        }
        real = d;
        if (!direct) {
            for (std::size_t ch = 0; ch < 3; ++ch)
                gains[ch] += steps[ch];
        }
        // The floor of 1 matters because the next steps are proportional to the gain: from 0 the
        // formula could not raise it again.
        for (int& gain : gains)
            gain = std::clamp(gain, 1, kTopGain);
        // Rounds from 100 on are neither recorded nor tested for repeats, which keeps the index
        // inside the history.
        if (c < kHistory) {
            history[static_cast<std::size_t>(c)] = gains;
            if (c >= kOscillationFrom && Oscillates(history, c))
                break;
        }
        const bool writeRed = direct ? gains[kRed] != 0 : steps[kRed] != 0;
        // Green is sent in round 0 even when unchanged; afterwards method 0 leaves it alone and
        // the others send it when it moved.
        const bool writeGreen = c == 0 || (spec.mtun != 0 && steps[kGreen] != 0);
        const bool writeBlue = direct ? gains[kBlue] != 0 : steps[kBlue] != 0;
        const bool write[3] = {writeRed, writeGreen, writeBlue};
        for (int ch = 0; ch < 3; ++ch) {
            if (!write[ch])
                continue;
            if (const int result = WriteGain(s, ch, gains[static_cast<std::size_t>(ch)], 132 + ch, 78 + ch, kOutOfSpec))
                return result;
        }
        if (direct) {
            for (std::size_t ch = 0; ch < 3; ++ch)
                steps[ch] = gains[ch] - saved[ch];
        }
        if (const int logged = engine_->Log().Printf(
                "[in_tuna_ug],count%2d,step%4d,i(,%4d,%4d,%4d,)mes(,%lf,%lf,%lf,)d(,%4.0lf,%4.0lf,%4.0lf,),t(,%lf,%lf,"
                "%lf,) s(,%lf,%lf,%lf,)",
                c, s, gains[kRed], gains[kGreen], gains[kBlue], x, y, Y, real[0], real[1], real[2], t[0], t[1], t[2],
                m[0], m[1], m[2]))
            return logged;
        // Stored after each adjustment, so an early return in a later round still leaves the
        // latest gains as the result.
        storeResult();
        if (c + 1 > last)
            break;
    }

    // Count exhausted or oscillation: fall back to the better of the last two readings.
    if (Distance2(spec.x, spec.y, x, y) > Distance2(spec.x, spec.y, prevX, prevY)) {
        x = prevX;
        y = prevY;
        gains = saved;
        storeResult();
        const int codes[3][2] = {{135, 81}, {136, 82}, {137, 83}};
        for (int ch = 0; ch < 3; ++ch) {
            if (ch == kGreen && spec.mtun != 5)
                continue;
            if (const int result =
                    WriteGain(s, ch, gains[static_cast<std::size_t>(ch)], codes[ch][0], codes[ch][1], kOutOfSpec))
                return result;
        }
    }
    // A miss of the tuning radius may still meet the inspection radius, and that outcome has its
    // own code. A nonzero log result takes precedence over it.
    if (Distance2(spec.x, spec.y, x, y) <= spec.ins_rad * spec.ins_rad) {
        const int logged =
            logLine("[tuna_ug_ok],step%d,i(,%d,%d,%d,),vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf", x, y, Y);
        return logged ? logged : kTimedOutInSpec;
    }
    // The highest step has no neighbour above to borrow from, so it fails here.
    if (s == state_.stepCount - 1) {
        const int logged =
            logLine("[tuna_ug_ng],step%d,i(,%d,%d,%d,),vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf", x, y, Y);
        return logged ? logged : kOutOfSpec;
    }
    // Time-out below the last step: the step takes the gains of the step above, scaled to its level.
    const int level = state_.specs[static_cast<std::size_t>(index)].level;
    const int nextLevel = state_.specs[static_cast<std::size_t>(index) + 1].level;
    // The next level is the divisor of the scaling below.
    if (nextLevel == 0)
        return kOutOfSpec;
    Gains& result = state_.ColourResult(g, s);
    // Step s + 1 needs its result stored before this step is tuned, otherwise there is nothing
    // meaningful to scale.
    const Gains& above = state_.ColourResult(g, s + 1);
    for (std::size_t i = 0; i < 3; ++i)
        result[i] = above[i] * level / nextLevel;
    gains = {result[0], result[2], result[1]};
    if (const int written = WriteGain(s, kGreen, gains[kGreen], 136, 82, kOutOfSpec))
        return written;
    // The reading is taken for the log and the step's record; it is not compared with a radius, so
    // a completed measurement is enough for kPassed. A failed one has a code of its own.
    const int read = engine_->MeasureXyy(job_, x, y, Y);
    if (read == CCalibrationEngine::kCancelled) {
        CancelBox(122);
        return read;
    }
    if (read != 0) {
        CodeBox(kIdsSensorDefect, 67);
        return kFallbackFailed;
    }
    NoteStepReading(g, s, Y);
    const int logged =
        logLine("[tuna_ug_timeout],step%d,i(,%d,%d,%d,),vs(,%lf,%lf,%lf,),ls(,%lf,%lf,),rad,%lf,ins_rad,%lf", x, y, Y);
    return logged ? logged : kPassed;
}
