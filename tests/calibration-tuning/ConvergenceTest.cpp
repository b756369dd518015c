// Whole calibrations of a display that starts off its target, through the worker, the script engine with the
// installed script and adjustment settings, the simulated instrument and the transfer of the result: each meets
// its target and its calibration data file is written; with the display's own patterns the gamma judged from its
// grey and white is the gamma the display then has, and a "Standard value" run leaves the display's tone curve on
// the standard ratios at the script's levels. On the demo's panel, for both grey-step counts, panel exponents, gamma
// targets and pattern sources, the tone curve the run leaves is the one it measured and never falls. The figures
// (instrument readings, simulated time of the waits) go to the test's output. A calibration whose instrument stops
// answering ends within two seconds of Cancel.
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CalibrationDataSave.h"
#include "Stellwarden/calibration/engine/CalibrationScript.h"
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SpotreadReader.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/calibration-engine/SpotreadScenario.h"
#include "tests/calibration-tuning/TuningFixture.h"

#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <optional>

namespace enginetest {
namespace {

struct Calibration {
    const char* model;
    int patternSource; // 0 the PC draws the patterns, 1 the display
    int grayStepIndex; // into 2, 4, 6, 8, 16, 32, ...
    int saveKind;      // what the transfer reads back: 1 white-balance points, 2 the user-gamma table
    friend void PrintTo(const Calibration& c, std::ostream* out) { *out << c.model; }
};

constexpr int kSixSteps = 2;
constexpr int kSixteenSteps = 4;

class ConvergenceFixture : public TuningFixture {
protected:
    explicit ConvergenceFixture(const Calibration& c) : TuningFixture(c.model), calibration_(c) {
        CopyInstalledScripts();
        CDisplayModelList list;
        list.Load((platform::GetProgramFolder() + "/display.ini").c_str());
        for (const CDisplayModelInfo& entry : list.Entries()) {
            if (entry.GetModelName() == c.model)
                model_ = entry;
        }
        job_.patternSource = c.patternSource;
        job_.grayStepIndex = c.grayStepIndex;
    }

    // Runs the calibration as the worker does; the run's log goes to the output when it did not end well.
    void Calibrate() {
        ASSERT_EQ(model_.GetModelName(), calibration_.model);
        const auto started = std::chrono::steady_clock::now();
        unsigned returned = 99;
        RunOnWorker([&] { returned = CalibrationThreadProc(&job_, engine_); });
        seconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (returned != 0 || job_.result != 0) {
            for (const std::string& line : LogLines())
                std::printf("%s\n", line.c_str());
        }
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(job_.result, 0);
        EXPECT_THAT(BoxTexts(), ::testing::IsEmpty());
    }

    // What the display now shows for a grey of the PC's input (through its tone, colour and backlight stages).
    double Luminance(int grey) {
        monitor_.setPcSource(monitor_.display().input, grey, grey, grey);
        return monitor_.display().reading.Y;
    }

    // The adjustment settings' levels of the run's script.
    std::vector<int> Levels() const {
        const std::string ini = model_.GetGammaAdjIniPath(calibration_.patternSource != 0, calibration_.grayStepIndex);
        std::vector<int> levels;
        const int steps = platform::ReadProfileInt("main", "nstep", 0, ini);
        for (int s = 0; s < steps; ++s)
            levels.push_back(platform::ReadProfileInt("step" + std::to_string(s), "level", -1, ini));
        return levels;
    }

    Calibration calibration_;
    double seconds_ = 0;
};

class ConvergingCalibration : public ConvergenceFixture, public ::testing::WithParamInterface<Calibration> {
protected:
    ConvergingCalibration() : ConvergenceFixture(GetParam()) {}
};

TEST_P(ConvergingCalibration, MeetsItsTargetAndWritesTheCalibrationData) {
    Calibrate();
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
    const int saved =
        SaveCalibrationData(0, GetParam().saveKind, &data_, &monitors_, &failed, model_.GetCalibPointNum());
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(CalibrationDataFileExists(&data_));

    std::printf("[figures] %s: %d instrument readings, %zu monitor commands, %.1f s of instrument and pattern waits, "
                "%.2f s wall time\n",
                GetParam().model, colorimeter_.reads(), Sent().size(), clock_.SleptMilliseconds() / 1000.0, seconds_);
    RecordProperty("readings", colorimeter_.reads());
    RecordProperty("waitedMs", static_cast<int>(clock_.SleptMilliseconds()));
}

INSTANTIATE_TEST_SUITE_P(BothTypesBothSources, ConvergingCalibration,
                         ::testing::Values(Calibration{"QVR-7709", 0, 0, 1}, Calibration{"QVR-7709", 1, 0, 1},
                                           Calibration{"QVR-7706", 0, kSixSteps, 2},
                                           Calibration{"QVR-7706", 1, kSixSteps, 2}),
                         [](const auto& info) {
                             return std::string(info.param.model).substr(4) +
                                    (info.param.patternSource ? "Display" : "Pc");
                         });

// The demo's calibration: QVR-7706 in six grey steps of its own patterns.
class OwnPatternCalibration : public ConvergenceFixture {
protected:
    OwnPatternCalibration() : ConvergenceFixture({"QVR-7706", 1, kSixSteps, 2}) {}
};

// The final measurement judges the gamma from the display's own grey ("PATC070707") and white: it is the gamma
// the calibrated display has at grey 128 of its input, so a display tuned to 2.2 is judged 2.2 and passes.
TEST_F(OwnPatternCalibration, TheJudgedGammaIsTheGammaTheDisplayHasAtMidGrey) {
    Calibrate();
    const CCalibrationResult& result = data_.GetResult();
    const double real = std::log(Luminance(128) / Luminance(255)) / std::log(128.0 / 255.0);
    EXPECT_NEAR(result.Gamma, real, 0.05);
    EXPECT_NEAR(real, 2.2, 0.1);
    EXPECT_EQ(result.GetGammaOutOfRange(), 0);
}

// With "Standard value" each grey step aims at its standard ratio of white; after the run the display's tone
// curve meets each ratio at the script's level within the step's inspection tolerance and rises step by step, the
// gamma it implies falling smoothly from the dark steps to the light ones.
TEST_F(OwnPatternCalibration, AStandardValueRunLeavesTheToneCurveOnTheStandardRatios) {
    target_.GAMMAType = 1;
    Calibrate();
    const std::vector<int> levels = Levels();
    ASSERT_EQ(levels.size(), 6u);
    const double ratios[] = {0.008578288, 0.081859703, 0.18886872, 0.335402272, 0.629025647};
    const double white = Luminance(255);
    double previousY = 0;
    double previousGamma = 99;
    for (std::size_t s = 0; s + 1 < levels.size(); ++s) {
        SCOPED_TRACE("step " + std::to_string(s) + " at level " + std::to_string(levels[s]));
        const ST_SPEC_SET& spec = steps_.State().specs[s];
        const double Y = Luminance(levels[s] / 4);
        EXPECT_NEAR(spec.lv, steps_.State().baseLuminance * ratios[s], 1e-6) << "the aim is the standard ratio";
        EXPECT_LE(std::fabs(Y - spec.lv), spec.ins_rad_lv) << "Y " << Y << ", aim " << spec.lv;
        EXPECT_GT(Y, previousY);
        const double gamma = std::log(Y / white) / std::log(levels[s] / 1023.0);
        EXPECT_LT(gamma, previousGamma);
        EXPECT_LT(std::fabs(gamma - std::log(ratios[s]) / std::log(levels[s] / 1023.0)), 0.05);
        previousY = Y;
        previousGamma = gamma;
    }
}

// An instrument that answers the run's first reading and then never again, through either back end: Cancel,
// pressed while the second reading waits, ends that reading (and its spotread) and is answered at once; quitting
// ends the run within two seconds, as cancelled, with no sensor message. A calibration stops in the step that
// read (its own "Cancelled." box); a measurement on the display's patterns asks before its next colour, and one
// on the PC's patterns ends as a run cancelled after its last check, without a question.
struct StoppingInstrument {
    const char* name;
    bool spotread; // the spotread stand-in, else the simulator's colorimeter
    int mode;      // 0 calibrate, 1 measure
    int patternSource;
    bool asked;        // the cancel question comes
    bool stepBox;      // the step's "Cancelled." box comes
    unsigned returned; // the worker's return value
};

class AnInstrumentThatStopsAnswering : public ConvergenceFixture,
                                       public ::testing::WithParamInterface<StoppingInstrument> {
protected:
    AnInstrumentThatStopsAnswering() : ConvergenceFixture({"QVR-7709", GetParam().patternSource, 0, 1}) {
        job_.mode = GetParam().mode;
    }
};

TEST_P(AnInstrumentThatStopsAnswering, EndsTheRunWithinTwoSecondsOfCancel) {
    using Clock = std::chrono::steady_clock;
    const StoppingInstrument& c = GetParam();
    calibtest::Scenario scenario;
    std::unique_ptr<CCalibratorI1Xrite> spotreadI1;
    if (c.spotread) {
        scenario.Put("usage.txt", " -c listno            Set instrument port from the following list (default 1)\n"
                                  "    1 = 'usb:/bus1/dev4/ (GretagMacbeth i1 Display)'\n");
        scenario.Put("read.txt",
                     " Result is XYZ: 237.700000 250.000000 272.300000, Yxy: 250.000000 0.312763 0.328947\n");
        scenario.Put("hang.after", "1");
        // The program's own bounds: a reading of a running session waits far longer than the test.
        spotreadI1 = std::make_unique<CCalibratorI1Xrite>(std::make_unique<instruments::ReaderI1Sdk>(
            std::make_shared<instruments::SpotreadReader>(calibtest::Scenario::Program())));
        ASSERT_TRUE(spotreadI1->Open());
        g_pCalibrator = spotreadI1.get();
    } else {
        ASSERT_TRUE(colorimeter_.setSwitch("stallAfter", "1"));
    }
    const auto secondReadingWaits = [&] {
        return c.spotread ? scenario.Lines("reads.log").size() >= 2 : colorimeter_.reads() >= 2;
    };
    std::optional<Clock::time_point> waitingSince;
    std::optional<Clock::time_point> pressed;
    QTimer operatorTimer;
    operatorTimer.setInterval(10);
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        if (pressed || !secondReadingWaits())
            return;
        if (!waitingSince)
            waitingSince = Clock::now();
        else if (Clock::now() - *waitingSince > std::chrono::milliseconds(300)) {
            pressed = Clock::now();
            cancel_ = 1;
        }
    });
    operatorTimer.start();
    if (c.stepBox)
        AnswerBoxes(1);
    unsigned returned = 99;
    Clock::time_point ended;
    RunOnWorker([&] {
        returned = CalibrationThreadProc(&job_, engine_);
        ended = Clock::now();
    });
    operatorTimer.stop();
    g_pCalibrator = instrument_.get();

    ASSERT_TRUE(pressed) << "the second reading never came";
    EXPECT_LT(ended - *pressed, std::chrono::seconds(2));
    EXPECT_EQ(job_.result, 1);
    EXPECT_EQ(returned, c.returned);
    EXPECT_EQ(cancelQuestions_.size(), c.asked ? 1u : 0u);
    const std::vector<std::string> boxes = BoxTexts();
    if (c.stepBox) {
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_THAT(boxes[0], ::testing::StartsWith("Cancelled.(CODE="));
    } else {
        EXPECT_THAT(boxes, ::testing::IsEmpty()) << "no sensor message for a reading given up";
    }
    EXPECT_EQ(window_.Codes().back(), PATTERN_NOTIFY_FINISHED);
    if (c.spotread) {
        EXPECT_EQ(scenario.Lines("reads.log").size(), 2u) << "the waiting reading was not taken again";
        for (const std::string& pid : scenario.Lines("pids.log"))
            EXPECT_TRUE(calibtest::ProcessGone(std::stoi(pid))) << "no spotread is left waiting";
    } else {
        EXPECT_EQ(colorimeter_.reads(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(
    BackEndsAndRuns, AnInstrumentThatStopsAnswering,
    ::testing::Values(StoppingInstrument{"SpotreadCalibration", true, 0, 0, true, true, 0},
                      StoppingInstrument{"SimulatedCalibration", false, 0, 0, true, true, 0},
                      StoppingInstrument{"SimulatedMeasurementOfPcPatterns", false, 1, 0, false, false, 1},
                      StoppingInstrument{"SimulatedMeasurementOfDisplayPatterns", false, 1, 1, true, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// One calibration of the demo's panel (native white D65) as a new user makes it: the grey-step count, the pattern
// source, the panel's own exponent and the gamma target.
struct CurveCase {
    int stepIndex; // kSixSteps or kSixteenSteps
    int patternSource;
    double panelGamma;
    bool standard; // "Standard value", else gamma 2.2
    friend void PrintTo(const CurveCase& c, std::ostream* out) {
        *out << (c.stepIndex == kSixSteps ? 6 : 16) << " steps, " << (c.patternSource ? "display" : "PC")
             << " patterns, panel " << c.panelGamma << ", " << (c.standard ? "\"Standard value\"" : "gamma 2.2");
    }
};

class ToneCurveCalibration : public ConvergenceFixture, public ::testing::WithParamInterface<CurveCase> {
protected:
    ToneCurveCalibration() : ConvergenceFixture({"QVR-7706", GetParam().patternSource, GetParam().stepIndex, 2}) {
        sim::DisplayParams params = monitor_.displayParams();
        params.white = {0.3127, 0.3290};
        params.panelGamma = GetParam().panelGamma;
        monitor_.setDisplayParams(params);
        target_.GAMMAType = GetParam().standard ? 1 : 0;
    }

    // The steps whose luminance the run's script tunes.
    std::vector<int> TunedSteps() const {
        std::vector<int> steps;
        const ScriptFile script =
            ReadScriptFile(model_.GetGammaScriptPath(GetParam().patternSource != 0, GetParam().stepIndex));
        for (const ScriptLine& line : script.lines) {
            const int s = line.size() > 2 ? ScriptInt(line[2]) : -1;
            if (line[0] == "tun_lv_ug" && std::find(steps.begin(), steps.end(), s) == steps.end())
                steps.push_back(s);
        }
        return steps;
    }
};

TEST_P(ToneCurveCalibration, EveryTunedStepEndsInToleranceAndTheCurveNeverFalls) {
    Calibrate();
    const CCalibrationResult& result = data_.GetResult();
    EXPECT_EQ(result.GetBrightnessState(), 0);
    EXPECT_EQ(result.GetWhiteOutOfRange(), 0);
    EXPECT_EQ(result.GetGammaOutOfRange(), 0) << "the run is judged in the range of its target";

    const std::vector<int> levels = Levels();
    const std::vector<int> tuned = TunedSteps();
    EXPECT_GE(tuned.size(), levels.size() - 2) << "every grey step but the darkest is tuned";
    for (int s : tuned) {
        const ST_SPEC_SET& spec = steps_.State().specs[static_cast<std::size_t>(s)];
        const double Y = Luminance(levels[static_cast<std::size_t>(s)] / 4);
        EXPECT_LE(std::fabs(Y - spec.lv), spec.ins_rad_lv)
            << "step " << s << " at level " << levels[static_cast<std::size_t>(s)] << ": Y " << Y << ", aim "
            << spec.lv;
    }

    double below = Luminance(0);
    for (int grey = 1; grey < 256; ++grey) {
        const double Y = Luminance(grey);
        EXPECT_GE(Y, below) << "grey " << grey << " is darker than grey " << grey - 1;
        below = Y;
    }

    const sim::GammaTable held = monitor_.userGamma();
    for (int channel = 0; channel < 3; ++channel) {
        const CCalibrationEngine::GammaTable& table = engine_.Gamma(channel);
        EXPECT_TRUE(std::equal(table.begin(), table.end(), held[static_cast<std::size_t>(channel)].begin()))
            << "channel " << channel << ": the monitor holds the engine's table";
    }
    std::printf("[figures] %d instrument readings, %zu monitor commands, %.2f s wall time\n", colorimeter_.reads(),
                Sent().size(), seconds_);
}

std::vector<CurveCase> CurveCases() {
    std::vector<CurveCase> cases;
    for (int stepIndex : {kSixSteps, kSixteenSteps})
        for (int source : {1, 0})
            for (double panelGamma : {2.2, 2.4})
                for (bool standard : {true, false})
                    cases.push_back({stepIndex, source, panelGamma, standard});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(DemoPanel, ToneCurveCalibration, ::testing::ValuesIn(CurveCases()), [](const auto& info) {
    const CurveCase& c = info.param;
    return std::string(c.patternSource ? "Display" : "Pc") + (c.stepIndex == kSixSteps ? "6" : "16") + "Steps_Panel" +
           (c.panelGamma == 2.2 ? "22" : "24") + (c.standard ? "_StandardValue" : "_Gamma22");
});

} // namespace
} // namespace enginetest
