// The engine's measurement, pattern and write primitives.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibrationEngine.h"
#include "Stellwarden/calibration/engine/CCalibrator.h"
#include "Stellwarden/calibration/engine/CalibrationJob.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/engine/ColorTemperature.h"
#include "Stellwarden/calibration/engine/UserGammaCommands.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "outside/instruments/InstrumentReader.h"
#include "platform/clock.h"
#include "ui/strings.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int kIdsColorpatInvalid = 7647; // "colorpat parameter is invalid."
constexpr int kIdsNotStable = 7651;       // "Brightness is not stable. Aging time may not be enough."
constexpr int kIdsDisplayingColor = 7678; // "Displaying color RGB=%d %d %d"

constexpr int kCodeColorpatInvalid = 112;
constexpr int kCodeNotStable = 119;
// As a line code, 37 stops the script with message 7628 and CODE 42; the 119 above is shown only
// in the box of WaitStableLv.
constexpr int kNotStable = 37;
constexpr int kStableAttempts = 10;
constexpr std::uint32_t kPatchWaitMs = 1000;
constexpr std::uint32_t kFinalReadingWaitMs = 2000;
constexpr int kTopLevel = 1023;
constexpr int kLastEntry = CCalibrationEngine::kGammaEntries - 1;
constexpr int kUserGammaSelect = 4;

// Success is a return of exactly 1 from LINWA_SetCommandA. An empty command counts as failed and
// is not sent.
int SendSetting(const std::string& command) {
    return !command.empty() && LINWA_SetCommandA(command.c_str()) == 1 ? 0 : -1;
}

} // namespace

// Entry i gets level 2 * i, so entry 100 holds 200. The last entry is set apart because doubling
// gives even numbers only and could not reach 1023. Both table sets end up equal, so
// SendChangedGammaBlocks later finds only what was changed after this call.
void CCalibrationEngine::InitGammaTables() {
    for (GammaTable& table : gamma_) {
        for (int i = 0; i < kLastEntry; ++i)
            table[static_cast<std::size_t>(i)] = static_cast<short>(2 * i);
        table[kLastEntry] = kTopLevel;
    }
    monitorGamma_ = gamma_;
}

// With block writes this is the value the monitor last accepted, which can differ from gamma_
// until the block is sent. The indexes are not checked here.
short CCalibrationEngine::MonitorGamma(int channel, int entry) const {
    const auto c = static_cast<std::size_t>(channel);
    const auto k = static_cast<std::size_t>(entry);
    return WritesGammaBlocks() ? monitorGamma_[c][k] : gamma_[c][k];
}

// Repeats only when a reading gave way to Cancel; the check at the top then decides between
// stopping and measuring again. Success and sensor failures return at once.
int CCalibrationEngine::MeasureXyy(ST_CALIB_JOB* job, double& x, double& y, double& Y) {
    for (;;) {
        if (const int cancelled = CheckStepCancel(job))
            return cancelled;
        if (!g_pCalibrator)
            return CCalibrator::kMeasureFailed;
        const int result = g_pCalibrator->Measure(&x, &y, &Y);
        // A reading that gave way to Cancel is no sensor failure: the operator is asked, and the reading is taken
        // again when the run goes on.
        if (result != CCalibrator::kMeasureOk && instruments::ReadingCancelRequested())
            continue;
        // The flag keeps the misplaced disk known even when a caller replaces the result, as
        // WaitStableLv does with kNotStable.
        if (result == CCalibrator::kMeasureDiskMisplaced)
            alarmInLine_ = true;
        return result;
    }
}

// Has no job through which to ask the operator, so a reading that gave way to Cancel ends with
// kCancelled instead of being repeated as in MeasureXyy. colorTemperature is 0 on each return
// before the conversion.
int CCalibrationEngine::MeasureXyzCct(double& x, double& y, double& Y, double& colorTemperature,
                                      bool temperatureNeeded) {
    platform::Sleep(kFinalReadingWaitMs);
    const int result = g_pCalibrator ? g_pCalibrator->Measure(&x, &y, &Y) : CCalibrator::kMeasureFailed;
    colorTemperature = 0;
    if (result != CCalibrator::kMeasureOk && instruments::ReadingCancelRequested())
        return kCancelled;
    if (result == CCalibrator::kMeasureDiskMisplaced) {
        alarmInLine_ = true;
        return result;
    }
    // Without light (y = 0) there are no tristimulus values to take the temperature of.
    if (y == 0 || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(Y))
        return CCalibrator::kMeasureFailed;
    // Converts xyY to XYZ, with Y unchanged: x 0.3127, y 0.3290 and Y 100 give X 95.05 and Z
    // 108.9. The division relies on the test for y = 0 above.
    const double X = x * Y / y;
    const double Z = (1 - x - y) * Y / y;
    // A chromaticity far from the black-body line has no colour temperature: no use where one is needed.
    const bool hasTemperature = xyz_to_cct(X, Y, Z, &colorTemperature) == 0;
    if (temperatureNeeded && !hasTemperature)
        return CCalibrator::kMeasureFailed;
    return result == CCalibrator::kMeasureOk ? 0 : CCalibrator::kMeasureFailed;
}

// Ends once two readings in a row differ by less than threshold: with 95, 99, 99.5 and a threshold
// of 1, the third reading ends it. The first is compared with 0, so it passes only when it is
// itself below the threshold.
int CCalibrationEngine::WaitStableLv(int milliseconds, double threshold, ST_CALIB_JOB* job) {
    if (const int cancelled = CheckStepCancel(job))
        return cancelled;
    double previous = 0;
    for (int attempt = 0; attempt < kStableAttempts; ++attempt) {
        // A negative time would turn into a very long unsigned wait, so it is raised to 0 first.
        platform::Sleep(static_cast<std::uint32_t>(std::max(0, milliseconds)));
        double x = 0;
        double y = 0;
        double Y = 0;
        const int result = MeasureXyy(job, x, y, Y);
        if (result == kCancelled)
            return kCancelled;
        // A failed reading gives the same code as ten unsteady ones, but without the box.
        if (result != 0)
            return kNotStable;
        if (std::fabs(Y - previous) < threshold)
            return 0;
        previous = Y;
    }
    ShowCodeBox(job, ui::LoadResString(kIdsNotStable), kCodeNotStable);
    return kNotStable;
}

int CCalibrationEngine::ColorPat(int red, int green, int blue, ST_CALIB_JOB* job) {
    // All three levels are checked before anything is posted, so a bad one leaves the patch as it
    // was. PatternColor keeps only the low eight bits and would paint 256 as 0.
    for (int level : {red, green, blue}) {
        if (level < 0 || level > 255) {
            ShowCodeBox(job, ui::LoadResString(kIdsColorpatInvalid), kCodeColorpatInvalid);
            return -1;
        }
    }
    PostPatternStatus(job, ui::FormatResString(kIdsDisplayingColor, {red, green, blue}));
    PostPatternNotify(job, PATTERN_NOTIFY_COLOR, PatternColor(red, green, blue));
    // Posting does not wait for the window to paint; the pause gives the patch time to appear
    // before a caller measures it.
    platform::Sleep(kPatchWaitMs);
    return 0;
}

void CCalibrationEngine::ShowProgress(ST_CALIB_JOB* job, int percent) {
    PostPatternNotify(job, PATTERN_NOTIFY_PROGRESS, percent);
}

int CCalibrationEngine::WriteBacklight(int value, ST_CALIB_JOB* job) {
    if (const int cancelled = CheckStepCancel(job))
        return cancelled;
    char command[32];
    // Pads with zeros, so 75 is sent as BCLB0075. The width is a minimum: only 0 to 9999 keep the
    // four-digit form.
    std::snprintf(command, sizeof command, "BCLB%04d", value);
    return SendSetting(command);
}

int CCalibrationEngine::WriteUgBlock(int block, ST_CALIB_JOB* job, int channel, const GammaTable& table) {
    if (const int cancelled = CheckStepCancel(job))
        return cancelled;
    const int result = SendSetting(FormatUserGammaBlock(channel, block, table));
    // The block the monitor took is what it now holds (a block outside 1-16 is never sent).
    if (result == 0) {
        // Blocks count from 1, hence block - 1. A refused block is not copied, so it still differs
        // from the table and SendChangedGammaBlocks will send it again.
        const auto first = table.begin() + (block - 1) * kUserGammaBlockValues;
        std::copy(first, first + kUserGammaBlockValues,
                  monitorGamma_[static_cast<std::size_t>(channel)].begin() + (block - 1) * kUserGammaBlockValues);
    }
    return result;
}

// Compares block by block and stops at the first failure. Blocks accepted before it are already
// recorded, so a repeated call goes on with the rest.
int CCalibrationEngine::SendChangedGammaBlocks(ST_CALIB_JOB* job) {
    if (!WritesGammaBlocks())
        return 0;
    bool sent = false;
    for (int channel = 0; channel < 3; ++channel) {
        const GammaTable& table = gamma_[static_cast<std::size_t>(channel)];
        const GammaTable& held = monitorGamma_[static_cast<std::size_t>(channel)];
        for (int block = 1; block <= kUserGammaBlocks; ++block) {
            const auto first = static_cast<std::ptrdiff_t>((block - 1) * kUserGammaBlockValues);
            if (std::equal(table.begin() + first, table.begin() + first + kUserGammaBlockValues, held.begin() + first))
                continue;
            if (const int result = WriteUgBlock(block, job, channel, table))
                return result;
            sent = true;
        }
    }
    // One selection follows the last changed block; when nothing differed, nothing is sent.
    return sent ? SelectUserGamma(job) : 0;
}

int CCalibrationEngine::SelectUserGamma(ST_CALIB_JOB* job) {
    if (const int cancelled = CheckStepCancel(job))
        return cancelled;
    char command[32];
    std::snprintf(command, sizeof command, "GAMM%04d", kUserGammaSelect);
    return SendSetting(command);
}

// Sets one point of a channel's table. Point form sends the point with the index of the next one;
// block form also redraws the lines around it and sends whole blocks.
int CCalibrationEngine::WriteGammaStep(int step, int stepCount, int value, int channel, ST_CALIB_JOB* job) {
    const bool lastStep = step >= stepCount - 1;
    // Except at the last step, the following level is read too, so step + 1 must also be a valid
    // index.
    if (channel < 0 || channel > 2 || step < 0 || step >= kLevelEntries || (!lastStep && step + 1 >= kLevelEntries))
        return kOutOfRange;
    // A level is twice its entry index, as in InitGammaTables: level 400 lies at entry 200. After
    // the last step the end of the table serves as the next point.
    const int k = levels_[static_cast<std::size_t>(step)] / 2;
    const int next = lastStep ? kLastEntry : levels_[static_cast<std::size_t>(step) + 1] / 2;
    if (k > kLastEntry || next > kLastEntry)
        return kOutOfRange;
    GammaTable& table = gamma_[static_cast<std::size_t>(channel)];
    table[static_cast<std::size_t>(k)] = static_cast<short>(value >= kTopLevel + 1 ? kTopLevel : value);

    if (!gammaBlocks_)
        return SendSetting(FormatUserGammaPoint(channel, k, table[static_cast<std::size_t>(k)], next));

    // Block form: the lines below and above the point are written into the table, then every block they touch.
    int previous = 0;
    if (k > 0) {
        // The line starts at entry 0, not at the previous step: 300 at entry 100 puts 150 at entry
        // 50. It overwrites lower points, so in block form the steps keep their values only when
        // written from the highest down.
        const double slope = static_cast<double>(table[static_cast<std::size_t>(k)]) / k;
        for (int i = 1; i < k; ++i)
            table[static_cast<std::size_t>(i)] = static_cast<short>(slope * i);
        // Marks only where sending starts. Entries below it have changed in the table too, and
        // reach the monitor with a later step or SendChangedGammaBlocks.
        previous = step > 0 ? levels_[static_cast<std::size_t>(step) - 1] / 2 : 0;
    }
    int kn = k;
    if (k < kLastEntry) {
        kn = next;
        const double vk = table[static_cast<std::size_t>(k)];
        const double vn = lastStep ? kTopLevel : table[static_cast<std::size_t>(kn)];
        for (int i = k + 1; i < kn; ++i) {
            // Halfway from 500 at entry 200 to 540 at entry 210, entry 205 gets 520. The cast
            // drops the fraction, so only values from 1024 up need the cap.
            const double v = vk + (vn - vk) * (i - k) / (kn - k);
            table[static_cast<std::size_t>(i)] = static_cast<short>(v >= kTopLevel + 1 ? kTopLevel : v);
        }
    }
    int firstBlock = previous / kUserGammaBlockValues + 1;
    const int lastBlock = std::min(kn, kLastEntry) / kUserGammaBlockValues + 1;
    // A range of one or two blocks is widened by the block below it, unless it starts at block 1:
    // blocks 2 to 3 become 1 to 3.
    if (lastBlock < firstBlock + 2 && firstBlock >= 2)
        --firstBlock;
    for (int block = firstBlock; block <= lastBlock; ++block) {
        if (const int result = WriteUgBlock(block, job, channel, table))
            return result;
    }
    // Reached only when each block was accepted; a failed one returns before the selection.
    return SelectUserGamma(job);
}

// This and the functions below forward to the one engine that TheCalibrationEngine returns, so
// they share its tables and flags.
void init_gamma_tables() {
    TheCalibrationEngine().InitGammaTables();
}

// The pointers are turned into references unchecked, so none may be null.
int measure_xyy(ST_CALIB_JOB* job, double* x, double* y, double* Y) {
    return TheCalibrationEngine().MeasureXyy(job, *x, *y, *Y);
}

int wait_stable_lv(int milliseconds, double threshold, ST_CALIB_JOB* job) {
    return TheCalibrationEngine().WaitStableLv(milliseconds, threshold, job);
}

int colorpat(int red, int green, int blue, ST_CALIB_JOB* job) {
    return TheCalibrationEngine().ColorPat(red, green, blue, job);
}

void showprogress(ST_CALIB_JOB* job, int percent) {
    TheCalibrationEngine().ShowProgress(job, percent);
}
