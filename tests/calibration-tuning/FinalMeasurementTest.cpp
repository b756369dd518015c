// The final measurements: what each shows and stores, the judgement of white and grey against the target, and
// the way out of the display's factory mode on every path.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/pages/CCalibStateDetailedDlg.h"
#include "Stellwarden/calibration/pages/CalibStateRow.h"
#include "Stellwarden/calibration/pages/CalibrationResultTexts.h"
#include "Stellwarden/registry/CalibrationFileNames.h"
#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SpotreadReader.h"
#include "tests/calibration-engine/SpotreadScenario.h"
#include "tests/calibration-tuning/TuningFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

class FinalMeasurements : public TuningFixture {
protected:
    explicit FinalMeasurements(const std::string& model = "QVR-7709") : TuningFixture(model) {
        model_.modelName = model;
    }
    int Measure(FinalMeasurement kind) {
        int code = -1000;
        RunOnWorker([&] {
            if (LINWA_Connect(&monitors_) != 1)
                return;
            code = steps_.Measure(engine_, &job_, kind);
            LINWA_Dissconnect();
        });
        return code;
    }
};

TEST_F(FinalMeasurements, StoresTheSixColoursAndJudgesThemAgainstTheTarget) {
    data_.GetResult().SetGammaOutOfRange(); // left from before: cleared by the measurement
    AnswerBoxes(0);
    EXPECT_EQ(Measure(FinalMeasurement::CalibratedPcPatterns), 0);
    const CCalibrationResult& r = data_.GetResult();
    EXPECT_NEAR(r.CIE_RX, 0.64, 0.01);
    EXPECT_NEAR(r.CIE_GY, 0.60, 0.01);
    EXPECT_NEAR(r.CIE_BX, 0.15, 0.01);
    EXPECT_NEAR(r.CIE_WX, 0.300, 0.001);
    EXPECT_NEAR(r.BrightnessWhite, 450.65, 0.1);
    EXPECT_NEAR(r.BrightnessBlack, 0.65, 0.01);
    EXPECT_GT(r.ColorTemp, 7000) << "a bluish native white";
    EXPECT_NEAR(r.Gamma, 2.4, 0.05);
    EXPECT_EQ(r.GetGammaOutOfRange(), 1) << "2.4 against 2.2";
    EXPECT_EQ(r.GetWhiteOutOfRange(), 1) << "(0.300, 0.320) against (0.3127, 0.3290)";
    EXPECT_EQ(r.GetBrightnessState(), 1) << "450 against 200, with backlight left to lower";
    EXPECT_EQ(data_.GetBright(), 31);
    EXPECT_EQ(Sent(), Strings{"BCLB????"}) << "PC patterns: nothing but the backlight query";
    std::vector<long> patches;
    for (const Notice& notice : window_.notices) {
        if (notice.code == PATTERN_NOTIFY_COLOR)
            patches.push_back(notice.value);
    }
    EXPECT_EQ(patches, (std::vector<long>{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080, 0}));
}

// The instrument reads in single precision; the result of the run and the history's details of its file show each
// value as one number (black 0.65 cd/m2 read as 0.65 in float).
TEST_F(FinalMeasurements, TheResultAndTheHistoryShowOneNumberForEachValue) {
    AnswerBoxes(0);
    ASSERT_EQ(Measure(FinalMeasurement::CalibratedPcPatterns), 0);
    data_.SetMonitor("QVR-7709", "SN-R", kCalibrationTypeCalibration);
    const std::string folder = app_->GetCalibrationDataFolder();
    std::filesystem::create_directories(folder);
    ASSERT_TRUE(
        data_.SaveAs(folder + "/" + CalibrationDataFileName(kCalibrationTypeCalibration, "QVR-7709", "SN-R"), true));
    CCalibrationData saved;
    const std::unique_ptr<ST_CALIB_STATE> row = BuildCalibStateRow("[001] Monitor", "SN-R", "QVR-7709", &saved);
    ASSERT_EQ(row->hasData, 1);
    CCalibStateDetailedDlg details(row.get(), &saved, nullptr);

    const CalibrationResultTexts shown = FormatResultTexts(data_.GetResult(), false);
    EXPECT_EQ(shown.black, "Black  : 0.7 cd/m2");
    EXPECT_EQ(details.Text(CCalibStateDetailedDlg::kBlackBrightnessId), shown.black);
    EXPECT_EQ(details.Text(CCalibStateDetailedDlg::kWhiteBrightnessId), shown.white);
    EXPECT_EQ(details.Text(CCalibStateDetailedDlg::kRedId), shown.red);
    EXPECT_EQ(details.Text(CCalibStateDetailedDlg::kGreenId), shown.green);
    EXPECT_EQ(details.Text(CCalibStateDetailedDlg::kBlueId), shown.blue);
    EXPECT_EQ(details.Text(CCalibStateDetailedDlg::kWhiteId), shown.whitePoint);
    EXPECT_EQ(details.Text(CCalibStateDetailedDlg::kGammaId), shown.gamma);
}

// One case of the luminance judgement: the target, the backlight the monitor reports and the state.
struct LuminanceCase {
    int brightnessVal; // target 80 + 10 x this
    const char* reply; // the monitor's answer to the backlight query; null: the query fails
    int state;
    int bright; // the record's Bright afterwards (starts at 7)
    friend void PrintTo(const LuminanceCase& c, std::ostream* out) {
        *out << 80 + 10 * c.brightnessVal << " cd/m2, reply " << (c.reply ? c.reply : "none");
    }
};

class LuminanceJudgement : public FinalMeasurements, public ::testing::WithParamInterface<LuminanceCase> {};

TEST_P(LuminanceJudgement, SetsTheStateFromTheBacklight) {
    const LuminanceCase c = GetParam();
    target_.BrightnessVal = c.brightnessVal;
    data_.SetBright(7);
    sim::FaultRule answer = Fault("BCLB", "query", c.reply ? "value" : "locked");
    answer.text = c.reply ? c.reply : "";
    monitor_.addFault(answer);
    if (!c.reply)
        AnswerBoxes(1);
    EXPECT_EQ(Measure(FinalMeasurement::CalibratedPcPatterns), 0);
    EXPECT_EQ(data_.GetResult().GetBrightnessState(), c.state);
    EXPECT_EQ(data_.GetBright(), c.bright);
    if (!c.reply) {
        EXPECT_THAT(BoxTexts(), ElementsAre("Fail to send command.(CODE=003)"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LuminanceJudgement,
    ::testing::Values(LuminanceCase{0, "0", 3, 0},       // dimmer wanted (80), backlight at 0: nothing left to lower
                      LuminanceCase{52, "31", 2, 31},    // brighter wanted (600), backlight at 31
                      LuminanceCase{52, "20", 1, 20},    // brighter wanted, backlight could rise
                      LuminanceCase{37, "31", 0, 7},     // 450 is within 15 of 450: no query
                      LuminanceCase{52, nullptr, 1, 7}), // no answer: Bright and the state stay as they were
    [](const auto& info) { return "case" + std::to_string(info.index); });

class DisplayPatterns : public FinalMeasurements {
protected:
    DisplayPatterns() : FinalMeasurements("QVR-7710") { job_.patternSource = 1; }
};

TEST_F(DisplayPatterns, LeaveTheFactoryModeOnEveryWayOut) {
    target_.Brightness = 0;
    EXPECT_EQ(Measure(FinalMeasurement::CalibratedDisplayPatterns), 0);
    EXPECT_EQ(Sent().front(), "FACT0001");
    EXPECT_THAT(Sent(), ::testing::Contains("PATC151515"));
    const Strings sent = Sent();
    EXPECT_EQ(Strings(sent.end() - 2, sent.end()), (Strings{"PATC999999", "FACT0104"}));

    // A failed reading ends the patterns and the factory mode too.
    hub.clearLog();
    colorimeter_.setSwitch("failNext", "3");
    EXPECT_EQ(Measure(FinalMeasurement::DisplayPatterns), -1);
    EXPECT_EQ(Sent(), (Strings{"FACT0001", "PATC150000", "PATC999999", "FACT0104"}));

    // So does a cancel, which the measurement reports only in the job.
    hub.clearLog();
    cancel_ = 1;
    cancelAnswers_.push_back(CMultiCalibrationCancelDlg::kOkId);
    EXPECT_EQ(Measure(FinalMeasurement::DisplayPatterns), 0);
    EXPECT_EQ(job_.result, 1);
    EXPECT_EQ(Sent(), (Strings{"FACT0001", "PATC999999", "FACT0104", "BCLB????"}));
}

TEST_F(FinalMeasurements, AMeasurementRunReportsTheInstrumentsAlarm) {
    CCalibratorColormunkiXrite colormunki;
    colormunki.Open();
    g_pCalibrator = &colormunki;
    colorimeter_.setSwitch("alarmNext", "1");
    EXPECT_EQ(Measure(FinalMeasurement::PcPatterns), -99);
    EXPECT_THAT(Sent(), IsEmpty());
    g_pCalibrator = instrument_.get();
}

// Two measurement runs, each on a worker thread of its own, against the spotread stand-in: the instrument's
// spotread is started once, at the first reading, and serves every reading of both runs.
TEST_F(FinalMeasurements, OneSpotreadProcessServesEveryReadingOfTheSession) {
    calibtest::Scenario scenario;
    scenario.Put("usage.txt", " -c listno            Set instrument port from the following list (default 1)\n"
                              "    1 = 'usb:/bus1/dev4/ (GretagMacbeth i1 Display)'\n"
                              " -t                   Use transmission measurement mode\n");
    scenario.Put("read.txt", " Result is XYZ: 237.700000 250.000000 272.300000, Yxy: 250.000000 0.312763 0.328947\n");
    CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(
        std::make_shared<instruments::SpotreadReader>(calibtest::Scenario::Program())));
    ASSERT_TRUE(i1.Open());
    g_pCalibrator = &i1;
    EXPECT_EQ(Measure(FinalMeasurement::PcPatterns), 0);
    EXPECT_EQ(Measure(FinalMeasurement::PcPatterns), 0);
    g_pCalibrator = instrument_.get();
    EXPECT_EQ(scenario.Count("-c 1 -e -x"), 1);
    EXPECT_EQ(scenario.Count("-?"), 1);
    EXPECT_EQ(scenario.Lines("reads.log").size(), 12u) << "six colours, twice";
}

} // namespace
} // namespace enginetest
