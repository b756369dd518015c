// The adjustment settings, start gains, tunings and checks, each on a simulated monitor whose display starts off
// the target (native white (0.300, 0.320), panel exponent 2.4), read by the simulator's colorimeter.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/engine/WhitePointMath.h"
#include "outside/instruments/ReaderSdks.h"
#include "tests/calibration-tuning/TuningFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Cuts a script line at its commas, so "tuna_ug,0,1" gives three fields with the name first. An
// empty line gives no fields, and a trailing comma adds no empty one.
ScriptLine Split(const std::string& line) {
    ScriptLine fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, ',');)
        fields.push_back(field);
    return fields;
}

// Two steps: grey 512 and white, with the simulator's panel for the white-point tuning.
std::string TwoSteps(const std::string& step0Extra = "", const std::string& step1Extra = "") {
    // Step 0 spells out the full set of values, while step 1 gives just its level and luminance
    // tolerances and takes the rest from step 0. The extras land at the end of their own section,
    // so a test can add or override keys for one step without touching the other.
    return std::string("[main]\nnstep=2\n[step0]\n") + kPanelIniStep0 +
           "rad=0.0015\nins_rad=0.003\nmtun=3\nto=30\nspeed=600\nspeed_lv=400\nto_lv=30\nrad_lv=0.02\n"
           "ins_rad_lv=0.05\nmax_bright=31\nlevel=512\n" +
           step0Extra + "[step1]\nlevel=1023\nrad_lv=5\nins_rad_lv=10\n" + step1Extra;
}

class TuningSteps : public TuningFixture {
protected:
    TuningSteps() { monitor_.set("GAMM", 4); }
    // Loads the settings as a run does (10-bit mode, the adjustment INI), then executes each line as a step and
    // returns the codes of the lines.
    std::vector<int> Steps(const std::string& ini, const std::vector<std::string>& lines) {
        // The settings stay in steps_ after this returns. A test may therefore pass no lines,
        // change the state by hand and go on with Execute, which does not read the INI again.
        WriteAdjustIni(ini);
        EXPECT_EQ(RunScript("set10bit\nreadwbini_ug\n"), 0);
        return Execute(lines);
    }
    std::vector<int> Execute(const std::vector<std::string>& lines) {
        std::vector<int> codes;
        RunOnWorker([&] {
            // When the connection fails the vector stays empty, so an ElementsAre on the codes
            // fails instead of passing unnoticed.
            if (LINWA_Connect(&monitors_) != 1)
                return;
            // A failing line does not stop the loop, so a test can expect one code per line, such
            // as 9 and 40. A step that returns no code appears as -1000, which no test here
            // expects.
            for (const std::string& line : lines)
                codes.push_back(steps_.Execute(engine_, &job_, Split(line)).value_or(-1000));
            LINWA_Dissconnect();
        });
        return codes;
    }
    // The PC's picture is 8-bit while the steps' levels are 10-bit: 255 belongs to level 1023 and
    // 128 to level 512.
    void ShowGrey(int level) { monitor_.setPcSource(1, level, level, level); }
    sim::Reading Reading() const { return monitor_.display().reading; }
    std::vector<std::string> SentStarting(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const std::string& line : Sent()) {
            if (line.starts_with(prefix))
                lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(TuningSteps, SettingsFallBackToStepZeroAndFillTheLevels) {
    EXPECT_THAT(Steps(TwoSteps("", "rad=EMPTY\nspeed=EMPTY\nmtun=5\n"), {}), IsEmpty());
    const TuningState& state = steps_.State();
    ASSERT_EQ(state.stepCount, 2);
    EXPECT_DOUBLE_EQ(state.specs[1].rad, 0.0015) << "EMPTY takes step 0's value";
    EXPECT_EQ(state.specs[1].speed, 600);
    EXPECT_EQ(state.specs[1].mtun, 5);
    EXPECT_DOUBLE_EQ(state.primaries[1].wp_x, 0.3127);
    // The expected value goes through float because 0.3127 as a float and as a double differ by
    // far more than the four units in the last place that EXPECT_DOUBLE_EQ allows. The INI's wp_x
    // above is compared as a plain double.
    EXPECT_DOUBLE_EQ(state.specs[1].x, static_cast<float>(0.3127)) << "the target's white point, single precision";
    EXPECT_DOUBLE_EQ(state.specs[0].lv, 200.0) << "the target's luminance";
    EXPECT_EQ(engine_.Levels()[0], 512);
    EXPECT_EQ(engine_.Levels()[1], 1023);
    EXPECT_THAT(LogLines(), Contains(HasSubstr("[specset:1],x:0.3127,y:0.3290,rad:0.0015")));
}

TEST_F(TuningSteps, AnAdjustIniBeyondTheTablesIsRefused) {
    WriteAdjustIni("[main]\nnstep=65\n");
    // The answer has to be queued before the run, because the refusal opens a message box while
    // the script is being executed.
    AnswerBoxes(1);
    EXPECT_EQ(RunScript("readwbini_ug\n"), -1);
    EXPECT_THAT(BoxTexts(), ElementsAre(HasSubstr("The line is out of a range. readwbini_ug(CODE=040)")));
}

TEST_F(TuningSteps, BaseLuminanceSetsTheAimsOfTheGroup) {
    ShowGrey(255);
    EXPECT_THAT(Steps(TwoSteps(), {"mesbaselv_ug,0,0,1000,20,0"}), ElementsAre(0));
    const TuningState& state = steps_.State();
    const double white = state.specs[1].lv;
    EXPECT_NEAR(white, 450.65, 0.1) << "the mean of three readings of white";
    // Grey's aim is white scaled by the target gamma: 450.65 * (512 / 1023)^2.2 is about 98.3
    // cd/m2.
    EXPECT_NEAR(state.specs[0].lv, white * std::pow(512.0 / 1023, 2.2), 1e-9);
    // The INI's gamma offsets become luminance tolerances.
    EXPECT_NEAR(state.specs[0].rad_lv, std::fabs(white * std::pow(512.0 / 1023, 2.22) - state.specs[0].lv), 1e-9);
    EXPECT_DOUBLE_EQ(state.specs[1].rad_lv, 5) << "white keeps its own tolerances";

    AnswerBoxes(1);
    // The fourth number is the minimum for white. About 450.65 cd/m2 passed the 20 above but falls
    // short of 460, so the same measurement now ends with code 38 and a box.
    EXPECT_THAT(Execute({"mesbaselv_ug,0,0,1000,460,0"}), ElementsAre(38));
    EXPECT_THAT(BoxTexts().back(), HasSubstr("Brightness is too low. Measurement=450.6  Minimum=460.0(CODE=059)"));
}

// An instrument whose every reading is the same X, Y, Z.
class FixedReader : public instruments::InstrumentReader {
public:
    FixedReader(double X, double Y, double Z) : X_(X), Y_(Y), Z_(Z) {}
    bool IsUsable() const override { return true; }
    bool IsConnected(instruments::InstrumentKind) override { return true; }
    instruments::InstrumentReading Read(instruments::InstrumentKind) override {
        instruments::InstrumentReading reading;
        // The status says Ok even for values such as NaN, so a refusal has to come from the
        // judgement of X, Y and Z and not from the reader's status.
        reading.status = instruments::InstrumentReading::Status::Ok;
        reading.X = X_;
        reading.Y = Y_;
        reading.Z = Z_;
        return reading;
    }

private:
    double X_, Y_, Z_;
};

// Readings that are no numbers of light are failed readings: the step reports the sensor, not the monitor.
TEST_F(TuningSteps, ReadingsThatAreNoLightReportTheSensor) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        double X, Y, Z;
    } cases[] = {
        {"not a number", nan, 250, 270}, {"infinite", 240, inf, 270}, {"negative", -2, -1, -1}, {"all zero", 0, 0, 0}};
    ShowGrey(255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCalibratorI1Xrite i1(std::make_unique<instruments::ReaderI1Sdk>(std::make_shared<FixedReader>(c.X, c.Y, c.Z)));
        ASSERT_TRUE(i1.Open());
        // The global now points at a local of this loop pass. It must be set back to the fixture's
        // instrument before i1 is destroyed.
        g_pCalibrator = &i1;
        AnswerBoxes(1);
        ::testing::internal::CaptureStdout();
        const auto codes = Steps(TwoSteps(), {"mesbaselv_ug,0,0,1000,20,0"});
        ::testing::internal::GetCapturedStdout();
        g_pCalibrator = instrument_.get();
        // This assertion can leave the test early, so it stands after the global has been
        // restored. It also guards the index on the next line.
        ASSERT_EQ(codes.size(), 1u);
        EXPECT_NE(codes[0], 0);
        EXPECT_THAT(BoxTexts().back(), HasSubstr("Sensor respondency defect."));
    }
}

TEST_F(TuningSteps, StartGainsComeFromResultsInTheirStoredOrder) {
    Steps(TwoSteps(), {});
    TuningState& state = steps_.State();
    // Colour results are stored as red, blue, green, but start gains are red, green, blue: {900,
    // 700, 800} must come out as {900, 800, 700}. Luminance results keep the order of the gains,
    // so {600, 500, 400} passes through unchanged.
    state.ColourResult(0, 1) = {900, 700, 800}; // red, blue, green
    state.LuminanceResult(0, 1) = {600, 500, 400};
    EXPECT_THAT(Execute({"setinigainreftuna_ug,0,1"}), ElementsAre(0));
    EXPECT_EQ(state.colourStart, (Gains{900, 800, 700}));
    EXPECT_THAT(Execute({"setinigainreflv_ug,0,1", "setinigainlv_ug_l_cal,0,0"}), ElementsAre(0, 0));
    EXPECT_EQ(state.colourStart, (Gains{600, 500, 400}));
    // The gains of step 1 are scaled by the ratio of the two levels in whole numbers, with the
    // remainder dropped: 900 * 512 / 1023 is 450, then 400 and 350. The multiplication has to come
    // first, since 512 / 1023 alone would be 0.
    EXPECT_EQ(state.luminanceStart, (Gains{900 * 512 / 1023, 800 * 512 / 1023, 700 * 512 / 1023}));
    EXPECT_THAT(Execute({"setinigainlv_tun_lv_cal,0,0"}), ElementsAre(0));
    // The same scaling applied to the luminance result gives 300, 250 and 200.
    EXPECT_EQ(state.luminanceStart, (Gains{600 * 512 / 1023, 500 * 512 / 1023, 400 * 512 / 1023}));
    // A step at level 0 above cannot scale anything: the line is refused and the gains stay.
    state.specs[1].level = 0;
    EXPECT_THAT(Execute({"setinigainlv_ug_l_cal,0,0", "setinigainlv_ug_l_cal,0,1"}),
                ElementsAre(CCalibrationEngine::kOutOfRange, CCalibrationEngine::kOutOfRange));
    EXPECT_EQ(state.luminanceStart, (Gains{600 * 512 / 1023, 500 * 512 / 1023, 400 * 512 / 1023}));
}

TEST(WhitePointMath, StepDirections) {
    Vector3 steps{0.5, -0.05, -3.0};
    // A fraction large enough to matter grows to a whole step (0.5 to 1), a tiny one drops to none
    // (-0.05 to 0), and a step beyond one keeps its size (-3).
    clamp_step_direction(steps);
    EXPECT_EQ(steps, (Vector3{1, 0, -3}));
    struct Case {
        double dx, dy;
        std::array<int, 3> expected;
    };
    // The offsets are the measured point minus the target at (0.3, 0.3). The cases walk round the
    // target, because the choice depends on the signs of both offsets and also on their sizes:
    // with dx = 0.01, a dy of -0.02 moves one channel and -0.005 moves two.
    for (const Case& c : {Case{0.01, 0.0, {0, 0, -1}}, Case{-0.01, 0.03, {0, 0, -1}}, Case{-0.01, 0.01, {-1, 0, 0}},
                          Case{-0.01, -0.001, {-1, 0, 0}}, Case{-0.01, -0.02, {0, -1, 0}},
                          Case{0.01, -0.02, {0, -1, 0}}, Case{0.01, -0.005, {0, -1, -1}}}) {
        EXPECT_EQ(calc_step_direction({1, 0, -1}, 0.3 + c.dx, 0.3 + c.dy, 0.3, 0.3), c.expected) << c.dx << "," << c.dy;
    }
    EXPECT_FALSE(calc_step_direction({2, 0, 0}, 0.31, 0.3, 0.3, 0.3)) << "only after unit steps";
    // The second row is twice the first, so the determinant is zero and there is no inverse.
    EXPECT_FALSE(invert_matrix3({{{1, 2, 3}, {2, 4, 6}, {0, 0, 1}}}));
    // The first two primaries are the same point, (0.3, 0.6). The three span no triangle, and no
    // colour space can be built from them.
    ST_BASE_PRIMARIES degenerate{0.3, 0.6, 0.3, 0.6, 0.15, 0.06, 0.3127, 0.329};
    EXPECT_FALSE(PanelRgbSpace::Build(degenerate));
}

class WhitePointTuning : public TuningSteps, public ::testing::WithParamInterface<int> {};

TEST_P(WhitePointTuning, BringsAnOffWhiteDisplayWithinTheRadius) {
    const int method = GetParam();
    ShowGrey(255);
    // Method 0 leaves green where it starts, so red needs room above it; the others start from the monitor's gains.
    const std::string start = method == 0 ? "setinigain_ug,900,900,900" : "setinigain_ug,1023,1023,1023";
    // The method is set for step 1 alone, and the radius comes from step 0. The closing wbchk
    // makes the engine judge its own result before the test measures independently.
    const std::vector<int> codes =
        Steps(TwoSteps("", "mtun=" + std::to_string(method) + "\n"), {start, "tuna_ug,0,1", "wbchk,0,1"});
    EXPECT_THAT(codes, ElementsAre(0, 0, 0));
    const sim::Reading reading = Reading();
    // The display starts about 0.0156 from the target, roughly ten times the radius, so the tuning
    // must really move the white point to pass.
    EXPECT_LE(std::hypot(reading.x - 0.3127, reading.y - 0.3290), 0.0015);
    const Gains stored = steps_.State().ColourResult(0, 1);
    // Entry 511 is the last of the table and belongs to white. The monitor's tables run red,
    // green, blue, so the second stored value is compared with table 2 and not table 1.
    EXPECT_EQ(stored[0], monitor_.display().userGamma[0][511])
        << "the result is what the monitor holds (red, blue, green)";
    EXPECT_EQ(stored[1], monitor_.display().userGamma[2][511]);
    if (method == 0) {
        EXPECT_EQ(SentStarting("UGFG").size(), 1u) << "method 0 writes green only at its first adjustment";
    }
    if (method == 5) {
        // The gain is the four characters from offset 7 of the command. Checking the sent commands
        // catches a value above the start even if a later write lowered it again.
        for (const std::string& line : SentStarting("UGF"))
            EXPECT_LE(std::stoi(line.substr(7, 4)), 1023);
        EXPECT_EQ(monitor_.display().userGamma[0][511] + monitor_.display().userGamma[1][511] +
                          monitor_.display().userGamma[2][511] <
                      3 * 1023,
                  true)
            << "method 5 only decreases";
    }
    EXPECT_THAT(LogLines(), Contains(HasSubstr("[tuna_ug_ok],step1")));
}

INSTANTIATE_TEST_SUITE_P(Methods, WhitePointTuning, ::testing::Values(0, 3, 5));

TEST_F(TuningSteps, AWhitePointAlreadyInsideTheRadiusWritesNothing) {
    sim::DisplayParams params = monitor_.displayParams();
    params.white = {0.3127, 0.3290};
    monitor_.setDisplayParams(params);
    ShowGrey(255);
    EXPECT_THAT(Steps(TwoSteps(), {"setinigain_ug,1000,990,980", "tuna_ug,0,1"}), ElementsAre(0, 0));
    EXPECT_THAT(SentStarting("UGF"), IsEmpty());
    // Nothing was adjusted, yet the start gains are stored as the step's result, in the order red,
    // blue, green: 1000, 990, 980 becomes {1000, 980, 990}.
    EXPECT_EQ(steps_.State().ColourResult(0, 1), (Gains{1000, 980, 990}));
}

TEST_F(TuningSteps, AStepWithoutAColourSpaceFailsWithoutWriting) {
    ShowGrey(255);
    // Step 1 inherits red at (0.640, 0.330) from step 0, and this puts green on the same point.
    // The start gains still load with code 0; the tuning then fails with 7.
    const std::string degenerate = "baseG-x=0.640\nbaseG-y=0.330\n";
    EXPECT_THAT(Steps(TwoSteps("", degenerate), {"setinigain_ug,1023,1023,1023", "tuna_ug,0,1"}), ElementsAre(0, 7));
    EXPECT_THAT(SentStarting("UGF"), IsEmpty());
}

TEST_F(TuningSteps, AMethodWithoutARuleIsRefused) {
    ShowGrey(255);
    EXPECT_THAT(Steps(TwoSteps("", "mtun=4\n"), {"tuna_ug,0,1"}), ElementsAre(CCalibrationEngine::kOutOfRange));
}

TEST_F(TuningSteps, GreyLuminanceConvergesOnItsAim) {
    ShowGrey(128); // level 512: table entry 256
    Steps(TwoSteps(), {});
    // The INI's 0.02 is a gamma offset that mesbaselv_ug would turn into cd/m2. That step is not
    // run here, so tolerances in cd/m2 are put in directly.
    steps_.State().specs[0].rad_lv = 2; // cd/m2, as mesbaselv_ug would leave them
    steps_.State().specs[0].ins_rad_lv = 4;
    EXPECT_THAT(Execute({"setinigainlv_ug_l,0", "tun_lv_ug,0,0", "lvchk,0,0"}), ElementsAre(0, 0, 0));
    EXPECT_NEAR(Reading().Y, 200.0, 4.0) << "the INI's luminance aim";
    const Gains gains = steps_.State().LuminanceResult(0, 0);
    EXPECT_EQ(gains[0], gains[1]);
    // At the identity a 2.4 panel gives about 450 * (512 / 1023)^2.4, or 85 cd/m2. Reaching 200
    // takes a gain near 730.
    EXPECT_GT(gains[0], 512) << "a 2.4 panel needs more than the identity for 200 cd/m2 of 450";
    EXPECT_EQ(steps_.State().colourStart, gains) << "a passed tuning hands its gains on";
    EXPECT_EQ(monitor_.display().userGamma[1][256], gains[1]);
}

TEST_F(TuningSteps, TheLuminanceLoopsRefuseAnAimOfZero) {
    ShowGrey(128);
    target_.BrightnessVal = -8; // 0 cd/m2
    // Setting the start gains needs no aim and succeeds. Both loops then return 37 without sending
    // a gain.
    EXPECT_THAT(Steps(TwoSteps(), {"setinigainlv_ug_l,0", "tun_lv_ug,0,0", "tun_lva_ug,0,0"}), ElementsAre(0, 37, 37));
    EXPECT_THAT(SentStarting("UGF"), IsEmpty());
}

TEST_F(TuningSteps, WhiteLuminanceIsSetByTheBacklight) {
    ShowGrey(255);
    // The engine starts with a value that differs from the monitor's 31, so the agreement checked
    // below cannot come from the two having been equal beforehand.
    engine_.SetBacklightValue(5);
    EXPECT_THAT(Steps(TwoSteps(), {"tun_white_lv_ug,0,1,31"}), ElementsAre(0));
    EXPECT_NEAR(Reading().Y, 200.0, 5.0);
    EXPECT_EQ(engine_.BacklightValue(), monitor_.get("BCLB"));
    EXPECT_EQ(data_.GetBright(), monitor_.get("BCLB"));
    EXPECT_THAT(LogLines(), Contains(HasSubstr("[tun_white_ok],step1,bright,")));
}

TEST_F(TuningSteps, WhiteLuminanceStopsAtTheBacklightLimits) {
    ShowGrey(255);
    target_.BrightnessVal = 52; // 600 cd/m2: more than the panel gives
    // Running into the upper limit is not a failure: the step returns 0 and the log marks it as
    // MAX.
    EXPECT_THAT(Steps(TwoSteps(), {"tun_white_lv_ug,0,1,20"}), ElementsAre(0));
    EXPECT_EQ(monitor_.get("BCLB"), 31);
    EXPECT_THAT(LogLines(), Contains(HasSubstr("[tun_white_MAX],step1,bright,31,")));

    target_.Brightness = 0; // maximum: the first reading passes and the backlight stays
    EXPECT_THAT(Steps(TwoSteps(), {"tun_white_lv_ug,0,1,12"}), ElementsAre(0));
    // The engine takes over the line's last number, 12, while the monitor keeps its 31 because the
    // first reading already passed.
    EXPECT_EQ(engine_.BacklightValue(), 12);
    EXPECT_EQ(monitor_.get("BCLB"), 31) << "nothing written";
}

TEST_F(TuningSteps, ChecksCountTwoPassesAndAreSkippedInTheirMode) {
    ShowGrey(255);
    EXPECT_THAT(Steps(TwoSteps(), {"wbchk,0,1", "lvchk,0,1"}), ElementsAre(9, 40)) << "the display is off target";
    EXPECT_THAT(LogLines(), Contains(HasSubstr("[wbchk_ng],step1,vs(,0.300000,0.320000,")));
    // The count is taken after the measured checks, so the later comparison covers just the two
    // run in executeMode 1.
    const int reads = colorimeter_.reads();
    job_.executeMode = 1;
    EXPECT_THAT(Execute({"wbchk,0,1", "lvchk,0,1"}), ElementsAre(0, 0));
    EXPECT_EQ(colorimeter_.reads(), reads) << "nothing measured";
}

TEST_F(TuningSteps, ACancelDuringATuningShowsItsCode) {
    ShowGrey(255);
    WriteAdjustIni(TwoSteps());
    // The request is pending before the script starts. Two answers are needed: one for the
    // question whether to cancel, one for the box that reports it. RunScript is called directly
    // because Steps expects its script to end with 0.
    cancel_ = 1;
    cancelAnswers_.push_back(CMultiCalibrationCancelDlg::kOkId);
    AnswerBoxes(1);
    EXPECT_EQ(RunScript("set10bit\nreadwbini_ug\ntuna_ug,0,1\n"), 1);
    EXPECT_THAT(BoxTexts(), ElementsAre("Cancelled.(CODE=126)"));
}

} // namespace
} // namespace enginetest
