// The adjustment settings of a calibration: the model's adjustment INI, the luminance aims worked out from the
// measured white, and the start gains of the tunings.
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CCalibrationTarget.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/NumberFormat.h"
#include "Stellwarden/registry/CDisplayModelInfo.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "ui/strings.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int kIdsNoAdjustIni = 7600;  // "Adjusting INI file for this model has not been defined."
constexpr int kIdsTooLow = 7643;       // "Brightness is too low. Measurement=%4.1f  Minimum=%4.1f"
constexpr int kIdsTooHigh = 7644;      // "Brightness is too high. Measurement=%4.1f  Maximum=%4.1f"
constexpr int kIdsSensorDefect = 7645; // "Sensor respondency defect."
constexpr int kCodeNoAdjustIni = 2;
constexpr int kCodeBaseCancelled = 113;
constexpr int kCodeBaseSensor = 71;
constexpr int kCodeBaseLow = 59;
constexpr int kCodeBaseHigh = 61;
// MesBaseLv returns these three values to its caller; the kCode constants above go to the message
// boxes instead.
constexpr int kSensorFailure = 7;
constexpr int kTooLow = 38;
constexpr int kTooHigh = 39;
constexpr int kBaseReadings = 3;
constexpr std::uint32_t kBaseWaitMs = 200;
constexpr int kTopLevel = 1023;

// Standard luminance ratios to white of 5, 15 and 31 points.
constexpr double kRatios5[] = {0.008578288, 0.081859703, 0.18886872, 0.335402272, 0.629025647};
// White itself has no entry in these tables: the last step takes the measured luminance directly,
// so a table of 15 serves a group of 16 steps.
constexpr double kRatios15[] = {0.000497716, 0.003630402, 0.008578288, 0.021196861, 0.043154936,
                                0.081859703, 0.132890268, 0.18886872,  0.260861928, 0.335402272,
                                0.426747863, 0.522865675, 0.629025647, 0.744964282, 0.866436351};
constexpr double kRatios31[] = {
    0.000819768, 0.001522427, 0.00240075,  0.003630402, 0.00535777,  0.008578288, 0.013584729, 0.021196861,
    0.030770582, 0.043154936, 0.060370067, 0.081859703, 0.107155405, 0.132890268, 0.158683687, 0.18886872,
    0.222362103, 0.260861928, 0.297341609, 0.335402272, 0.380372409, 0.426747863, 0.475406956, 0.522865675,
    0.574335402, 0.629025647, 0.686292306, 0.744964282, 0.803021431, 0.866436351, 0.93670219};

// A null result for any other number of points makes MesBaseLv keep to the plain power law.
const double* StandardRatios(int points) {
    switch (points) {
    case 5:
        return kRatios5;
    case 15:
        return kRatios15;
    case 31:
        return kRatios31;
    default:
        return nullptr;
    }
}

// A key of an adjustment INI: missing or "EMPTY" takes fallback.
class AdjustIni {
public:
    explicit AdjustIni(std::string path) : path_(std::move(path)) {}

    // Only a missing key or "EMPTY" takes the fallback. Other text that does not start with a
    // number gives 0 from strtod.
    double Real(const std::string& section, const char* key, double fallback) const {
        const std::string text = platform::ReadProfileString(section, key, kMissing, path_, kRealChars + 1);
        return text == kMissing || text == "EMPTY" ? fallback : std::strtod(text.c_str(), nullptr);
    }
    int Int(const std::string& section, const char* key, int fallback) const {
        const std::string text = platform::ReadProfileString(section, key, kMissing, path_);
        return text == kMissing || text == "EMPTY" ? fallback : ScriptInt(text);
    }

private:
    // Handed to the profile reader as its default, so that a missing key can be told from one that
    // is present with an empty value.
    static constexpr const char* kMissing = "\x01";
    static constexpr std::size_t kRealChars = 49;
    std::string path_;
};

// The model must not be null; ReadWbIni makes sure of that and lets only types 1 and 2 through, so
// the gamma file below is type 2's.
std::string AdjustIniPath(const ST_CALIB_JOB* job) {
    const CDisplayModelInfo* model = job->pModelInfo;
    if (model->GetCalibType() == 1)
        return model->GetPointAdjIniPath();
    return model->GetGammaAdjIniPath(job->patternSource != 0, job->grayStepIndex);
}

// Rounds to float precision and widens again, so 0.1 comes back as about 0.1000000015. Comparing
// such a value with the unrounded double would fail.
double Single(double value) {
    return static_cast<float>(value);
}

} // namespace

// Takes an index into the whole specs array, unchecked, and returns the log's own result; a value
// other than 0 makes ReadWbIni stop.
int CTuningSteps::LogSpec(int index) {
    const ST_SPEC_SET& p = state_.specs[static_cast<std::size_t>(index)];
    return engine_->Log().Printf(
        "[specset:%d],x:%1.4lf,y:%1.4lf,rad:%1.4lf,ins_rad:%1.4lf,to:%3d,tall:%3d,mtun:%d,speed:%4d,level:%4d,"
        "lv:%5.4lf,rad_lv:%5.4lf,ins_rad_lv:%5.4lf,speed_lv:%4d,to_lv:%4d,white_lv_type:%d,max_bright:%4d",
        index, p.x, p.y, p.rad, p.ins_rad, p.to, p.tall, p.mtun, p.speed, p.level, p.lv, p.rad_lv, p.ins_rad_lv,
        p.speed_lv, p.to_lv, p.white_lv_type, p.max_bright);
}

// Fills the steps from the model's file and the calibration target. The level table is cleared
// before the first check, so a refusal never leaves levels of an earlier run behind. A failure
// inside the loop keeps the steps already stored, so the state is usable only after a return of 0.
int CTuningSteps::ReadWbIni() {
    engine_->Levels().fill(0);
    const int type = job_->pModelInfo ? job_->pModelInfo->GetCalibType() : 0;
    if (type != 1 && type != 2) {
        CodeBox(kIdsNoAdjustIni, kCodeNoAdjustIni);
        return 1;
    }
    const AdjustIni ini(AdjustIniPath(job_));
    // Without "nstep" the count is 0: the loop is skipped and the result is still 0, but MesBaseLv
    // then refuses the group because it needs at least one step.
    const int steps = ini.Int("main", "nstep", 0);
    // A group of more steps than the result tables hold cannot be tuned: the line is refused whole.
    if (steps < 0 || steps > TuningState::kStepsPerGroup)
        return CCalibrationEngine::kOutOfRange;
    state_.stepCount = steps;

    const CCalibrationTarget* target = job_->pTarget;
    for (int s = 0; s < steps; ++s) {
        const std::string section = "step" + std::to_string(s);
        // Step 0 supplies the defaults of the later steps, so it has to be read first. If only
        // step0 has wp-x=0.3, every step gets 0.3. For step 0 itself both references name the same
        // entry, and a missing key keeps the value already there.
        const ST_BASE_PRIMARIES& p0 = state_.primaries[0];
        ST_BASE_PRIMARIES& p = state_.primaries[static_cast<std::size_t>(s)];
        p.baseR_x = ini.Real(section, "baseR-x", p0.baseR_x);
        p.baseR_y = ini.Real(section, "baseR-y", p0.baseR_y);
        p.baseG_x = ini.Real(section, "baseG-x", p0.baseG_x);
        p.baseG_y = ini.Real(section, "baseG-y", p0.baseG_y);
        p.baseB_x = ini.Real(section, "baseB-x", p0.baseB_x);
        p.baseB_y = ini.Real(section, "baseB-y", p0.baseB_y);
        p.wp_x = ini.Real(section, "wp-x", p0.wp_x);
        p.wp_y = ini.Real(section, "wp-y", p0.wp_y);

        const ST_SPEC_SET& s0 = state_.specs[0];
        ST_SPEC_SET& spec = state_.specs[static_cast<std::size_t>(s)];
        spec.rad = ini.Real(section, "rad", s0.rad);
        spec.ins_rad = ini.Real(section, "ins_rad", s0.ins_rad);
        spec.rad_lv = ini.Real(section, "rad_lv", s0.rad_lv);
        spec.ins_rad_lv = ini.Real(section, "ins_rad_lv", s0.ins_rad_lv);
        spec.mtun = ini.Int(section, "mtun", s0.mtun);
        spec.to = ini.Int(section, "to", s0.to);
        spec.speed = ini.Int(section, "speed", s0.speed);
        spec.level = ini.Int(section, "level", s0.level);
        spec.speed_lv = ini.Int(section, "speed_lv", s0.speed_lv);
        spec.to_lv = ini.Int(section, "to_lv", s0.to_lv);
        spec.max_bright = ini.Int(section, "max_bright", s0.max_bright);
        spec.tall = 0;
        // The aim is the same for every step at this point, and 0 without a target. MesBaseLv
        // later replaces lv with a luminance for each step's own level.
        spec.x = target ? Single(target->CIEX) : 0;
        spec.y = target ? Single(target->CIEY) : 0;
        spec.lv = target ? Single(std::strtod(target->GetBrightnessText().c_str(), nullptr)) : 0;
        spec.white_lv_type = target ? target->Brightness : 0;
        // A level outside the 10-bit range has no place in the user-gamma table.
        if (spec.level < 0 || spec.level > kTopLevel)
            return CCalibrationEngine::kOutOfRange;
        // The range check above keeps the cast from wrapping. SetIniGainFromTables reads this
        // table, not the specs.
        engine_->Levels()[static_cast<std::size_t>(s)] = static_cast<std::uint16_t>(spec.level);
        if (const int logged = LogSpec(s))
            return logged;
    }
    return 0;
}

// Averages three white readings and derives the luminance aim and tolerance of each step from
// them. The limits apply to each reading, not to the average, and a reading equal to a limit
// passes. Nothing is stored until all three have passed, so a failed or cancelled measurement
// leaves the earlier aims as they were.
int CTuningSteps::MesBaseLv(int g, double highest, double lowest, double tolerance) {
    const int n = state_.stepCount;
    if (n < 1 || !state_.Spec(g, n - 1))
        return CCalibrationEngine::kOutOfRange;
    double sum = 0;
    for (int i = 0; i < kBaseReadings; ++i) {
        platform::Sleep(kBaseWaitMs);
        double x = 0;
        double y = 0;
        double Y = 0;
        const int read = engine_->MeasureXyy(job_, x, y, Y);
        // Tested before the general failure, which would otherwise show the sensor message for a
        // cancel and return kSensorFailure.
        if (read == CCalibrationEngine::kCancelled) {
            CancelBox(kCodeBaseCancelled);
            return read;
        }
        if (read != 0) {
            CodeBox(kIdsSensorDefect, kCodeBaseSensor);
            return kSensorFailure;
        }
        if (Y < lowest) {
            engine_->ShowCodeBox(job_, FormatNumbers(ui::LoadResString(kIdsTooLow), {Y, lowest}), kCodeBaseLow);
            return kTooLow;
        }
        if (Y > highest) {
            engine_->ShowCodeBox(job_, FormatNumbers(ui::LoadResString(kIdsTooHigh), {Y, highest}), kCodeBaseHigh);
            return kTooHigh;
        }
        sum += Y;
    }
    const double base = Single(sum / kBaseReadings);
    state_.baseLuminance = base;
    // The last step is white and takes the average itself: readings of 399, 400 and 404 give 401.
    // The loop below leaves this step out, so its tolerances stay as they are.
    state_.Spec(g, n - 1)->lv = base;

    const CCalibrationTarget* target = job_->pTarget;
    const char* gammaText = target ? target->GetGammaText() : nullptr;
    const double targetGamma = gammaText ? std::strtod(gammaText, nullptr) : 0;
    const bool tenBit = engine_->TenBitMode() != 0;
    // The standard ratios need 10-bit mode, a target with GAMMAType 1 and a group of 6, 16 or 32
    // steps; otherwise the target's gamma alone sets the aims.
    const double* ratios = tenBit && target && target->GAMMAType == 1 ? StandardRatios(n - 1) : nullptr;
    for (int j = 0; j + 1 < n; ++j) {
        ST_SPEC_SET& spec = *state_.Spec(g, j);
        const double r = spec.level / (tenBit ? 1023.0 : 255.0);
        double gamma = targetGamma;
        // For example, a base of 400, level 51 in 8-bit mode and gamma 2 give r = 0.2 and an aim
        // of 400 * 0.04 = 16.
        spec.lv = base * std::pow(r, gamma);
        if (ratios) {
            spec.lv = base * ratios[j];
            // Works out the gamma that leads to the table's ratio at this level, so that the
            // tolerances below are centred on the table's aim. Ratio 0.629 at level 829 gives
            // about 2.20. At level 0 or at r = 1 the logarithms give no usable gamma, and the
            // target's stays.
            if (spec.level != 0 && r != 1)
                gamma = std::log(ratios[j]) / std::log(r);
        }
        if (tolerance != 0) {
            // The tolerance is an offset in gamma, turned here into a distance in luminance. In
            // the example with aim 16, a tolerance of 0.1 gives 400 * 0.2^2.1 = 13.62, so
            // ins_rad_lv is about 2.38 and rad_lv half of that, 1.19.
            spec.ins_rad_lv = std::fabs(base * std::pow(r, gamma + tolerance) - spec.lv);
            spec.rad_lv = spec.ins_rad_lv / 2;
        } else {
            // Here the step's own rad_lv and ins_rad_lv are the gamma offsets, and the luminance
            // distances overwrite them. A second call would take those distances for offsets, so
            // the settings must be read again first.
            spec.rad_lv = std::fabs(base * std::pow(r, gamma + spec.rad_lv) - spec.lv);
            spec.ins_rad_lv = std::fabs(base * std::pow(r, gamma + spec.ins_rad_lv) - spec.lv);
            // A dark aim in 10-bit mode gets a fixed rad_lv of 1, whatever the power law gave;
            // ins_rad_lv keeps its computed value.
            if (tenBit && spec.lv < 10)
                spec.rad_lv = 1;
        }
    }
    return 0;
}

// Takes the start gains from the three gamma tables at the step's level, so ReadWbIni must have
// filled the levels.
int CTuningSteps::SetIniGainFromTables(int s) {
    if (s < 0 || s >= CCalibrationEngine::kLevelEntries)
        return CCalibrationEngine::kOutOfRange;
    // Two neighbouring levels share one table entry: 700 and 701 both use 350, and the top level
    // 1023 uses 511.
    const int k = engine_->Levels()[static_cast<std::size_t>(s)] / 2;
    if (k >= CCalibrationEngine::kGammaEntries)
        return CCalibrationEngine::kOutOfRange;
    for (int c = 0; c < 3; ++c)
        state_.luminanceStart[static_cast<std::size_t>(c)] = engine_->Gamma(c)[static_cast<std::size_t>(k)];
    return 0;
}

// Starts step s from the finished result of step s + 1, so the steps have to be tuned from the
// last one downwards. The last step has no successor and is refused.
int CTuningSteps::SetIniGainScaled(int g, int s, bool fromColourResult) {
    if (!state_.Spec(g, s) || !state_.Spec(g, s + 1) || s + 1 >= state_.stepCount)
        return CCalibrationEngine::kOutOfRange;
    const int level = state_.specs[static_cast<std::size_t>(s)].level;
    const int nextLevel = state_.specs[static_cast<std::size_t>(s) + 1].level;
    // Gains cannot be scaled from a step at level 0: the line is refused and the gains stay.
    if (nextLevel == 0)
        return CCalibrationEngine::kOutOfRange;
    Gains next = fromColourResult ? state_.ColourResult(g, s + 1) : state_.LuminanceResult(g, s + 1);
    if (fromColourResult)
        next = {next[0], next[2], next[1]}; // stored red, blue, green
    // Multiplies before dividing because these are whole numbers: gain 600 with levels 400 and 800
    // gives 300, while 400 / 800 worked out first would give 0. Any remainder is dropped.
    for (int c = 0; c < 3; ++c)
        state_.luminanceStart[static_cast<std::size_t>(c)] = next[static_cast<std::size_t>(c)] * level / nextLevel;
    const Gains& gains = state_.luminanceStart;
    if (fromColourResult)
        return engine_->Log().Printf("[setinigainlv_ug_l_cal], ini*ganlv (,%4d,%4d,%4d,) gain[n+1] (,%4d,%4d,%4d,) "
                                     "level[n] level[n+1] (,%4d,%4d,)",
                                     gains[0], gains[1], gains[2], next[0], next[1], next[2], level, nextLevel);
    return engine_->Log().Printf("[setinigainlv_tun_lv_cal], ini*ganlv (,%4d,%4d,%4d,) gain[n+1] (,%4d,%4d,%4d,) "
                                 "level[n] level[n+1] (,%4d,%4d,)",
                                 gains[0], gains[1], gains[2], next[0], next[1], next[2], level, nextLevel);
}
