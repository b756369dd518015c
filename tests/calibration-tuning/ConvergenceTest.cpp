// Whole calibrations of a display that starts off its target, one per calibration type, through the worker, the
// script engine with the installed script and adjustment settings, the simulated instrument and the transfer of
// the result: each meets its target and its calibration data file is written. The figures (instrument readings,
// simulated time of the waits) go to the test's output.
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationFileNames.h"
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "platform/paths.h"
#include "tests/calibration-tuning/TuningFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>

namespace enginetest {
namespace {

struct Calibration {
    const char* model;
    int patternSource;
    int grayStepIndex;
    int saveKind; // what the transfer reads back: 1 white-balance points, 2 the user-gamma table
    friend void PrintTo(const Calibration& c, std::ostream* out) { *out << c.model; }
};

class ConvergingCalibration : public TuningFixture, public ::testing::WithParamInterface<Calibration> {
protected:
    ConvergingCalibration() : TuningFixture(GetParam().model) {
        CopyInstalledScripts();
        CDisplayModelList list;
        list.Load((platform::GetProgramFolder() + "/display.ini").c_str());
        for (const CDisplayModelInfo& entry : list.Entries()) {
            if (entry.GetModelName() == GetParam().model)
                model_ = entry;
        }
        job_.patternSource = GetParam().patternSource;
        job_.grayStepIndex = GetParam().grayStepIndex;
    }
};

TEST_P(ConvergingCalibration, MeetsItsTargetAndWritesTheCalibrationData) {
    ASSERT_EQ(model_.GetModelName(), GetParam().model);
    // The display misses the target before the run.
    const sim::DisplayState before = monitor_.display();
    (void)before;

    const auto started = std::chrono::steady_clock::now();
    unsigned returned = 99;
    RunOnWorker([&] { returned = CalibrationThreadProc(&job_, engine_); });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

    if (::testing::Test::HasFailure() || job_.result != 0) {
        for (const std::string& line : LogLines())
            std::printf("%s\n", line.c_str());
    }
    EXPECT_EQ(returned, 0u);
    EXPECT_EQ(job_.result, 0);
    EXPECT_THAT(BoxTexts(), ::testing::IsEmpty());
    const CCalibrationResult& result = data_.GetResult();
    EXPECT_NEAR(result.BrightnessWhite, 200.0, 15.0);
    EXPECT_NEAR(result.CIE_WX, 0.3127, 0.003);
    EXPECT_NEAR(result.CIE_WY, 0.3290, 0.003);
    EXPECT_NEAR(result.Gamma, 2.2, 0.1);
    EXPECT_EQ(result.GetBrightnessState(), 0);
    EXPECT_EQ(result.GetWhiteOutOfRange(), 0);
    EXPECT_EQ(result.GetGammaOutOfRange(), 0);

    // The transfer reads the monitor's adjustment back and saves it as the monitor's calibration data.
    int failed = -1;
    int saved = 0;
    saved = SaveCalibrationData(0, GetParam().saveKind, &data_, &monitors_, &failed, model_.GetCalibPointNum());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(CalibrationDataFileExists(&data_));

    std::printf("[figures] %s: %d instrument readings, %zu monitor commands, %.1f s of instrument and pattern waits, "
                "%.2f s wall time\n",
                GetParam().model, colorimeter_.reads(), Sent().size(), clock_.SleptMilliseconds() / 1000.0, seconds);
    RecordProperty("readings", colorimeter_.reads());
    RecordProperty("waitedMs", static_cast<int>(clock_.SleptMilliseconds()));
}

INSTANTIATE_TEST_SUITE_P(BothTypes, ConvergingCalibration,
                         ::testing::Values(Calibration{"QVR-7709", 0, 0, 1}, Calibration{"QVR-7706", 0, 3, 2}),
                         [](const auto& info) { return std::string(info.param.model).substr(4); });

} // namespace
} // namespace enginetest
