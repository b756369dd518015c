// The tone curve a calibration leaves on a display whose user gamma is written in blocks: a tuning starts from what
// the monitor shows, and a run whose curve is not the one it measured (a grey step moved after its reading, a curve
// that falls) is judged out of range, though its gamma target ("Standard value") is not judged by the final grey.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"
#include "tests/calibration-tuning/TuningFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Grey steps at the given 10-bit levels and white, on the simulator's panel.
std::string AdjustIni(const std::vector<int>& greyLevels, const std::string& stepExtra = "") {
    std::string ini = "[main]\nnstep=" + std::to_string(greyLevels.size() + 1) + "\n[step0]\n" + kPanelIniStep0 +
                      "rad=0.0015\nins_rad=0.003\nmtun=3\nto=30\nspeed=600\nspeed_lv=400\nto_lv=30\nrad_lv=0.02\n"
                      "ins_rad_lv=0.05\nmax_bright=31\n" +
                      stepExtra;
    for (std::size_t s = 0; s < greyLevels.size(); ++s)
        ini += (s ? "[step" + std::to_string(s) + "]\n" : "") + "level=" + std::to_string(greyLevels[s]) + "\n";
    return ini + "[step" + std::to_string(greyLevels.size()) + "]\nlevel=1023\nrad_lv=5\nins_rad_lv=10\n";
}

// A script that resets the user gamma, takes white as the base luminance (with the gamma tolerance given) and then
// tunes the luminance of the listed grey steps in that order, each shown by the PC at its level.
std::string Script(const std::vector<std::pair<int, int>>& stepsAndLevels, const std::string& tolerance = "0.05") {
    std::string script = "set10bit\nreadwbini_ug\ncomsendcommand,0,UGRS0000\ncomreceive,0,OK\n"
                         "comsendcommand,0,GAMM0004\ncomreceive,0,OK\ncolorpat,255,255,255\n"
                         "mesbaselv_ug,0,0,1000,20," +
                         tolerance + "\n";
    for (const auto& [s, level] : stepsAndLevels) {
        const std::string grey = std::to_string(level / 4);
        script += "colorpat," + grey + "," + grey + "," + grey + "\nsetinigainlv_ug_l," + std::to_string(s) +
                  "\ntun_lv_ug,0," + std::to_string(s) + "\n";
    }
    return script;
}

class ToneCurve : public TuningFixture {
protected:
    ToneCurve() : TuningFixture("QVR-7706") {
        // A panel whose white is the target's, at its full luminance; "Standard value", which the final measurement
        // does not judge by the gamma of its grey: what decides the verdict is the curve.
        sim::DisplayParams params = monitor_.displayParams();
        params.white = {0.3127, 0.3290};
        monitor_.setDisplayParams(params);
        target_.Brightness = 0;
        target_.GAMMAType = 1;
    }
    // A whole calibration with the script and settings, as the worker runs it.
    void Calibrate(const std::string& ini, const std::string& script) {
        WriteAdjustIni(ini);
        WriteScript(script);
        unsigned returned = 99;
        RunOnWorker([&] { returned = CalibrationThreadProc(&job_, engine_); });
        EXPECT_EQ(returned, 0u);
        EXPECT_EQ(job_.result, 0);
        EXPECT_THAT(BoxTexts(), IsEmpty());
    }
    std::vector<std::string> CurveVerdicts() {
        std::vector<std::string> lines;
        for (const std::string& line : LogLines()) {
            if (line.find("[tone_curve_ng]") != std::string::npos)
                lines.push_back(line);
        }
        return lines;
    }
};

// A step whose start gains the monitor does not hold at the step's level first writes them, so the reading it
// takes is of what it starts from; one that passes at once leaves them on the monitor, as its result says.
TEST_F(ToneCurve, ATuningMeasuresWhatItStartsFrom) {
    // A tolerance as wide as the base luminance lets the first reading pass, whatever the gains.
    WriteAdjustIni(AdjustIni({512}));
    WriteScript("set10bit\nreadwbini_ug\ncomsendcommand,0,UGRS0000\ncomreceive,0,OK\ncolorpat,255,255,255\n"
                "mesbaselv_ug,0,0,1000,20,-2.2\ncolorpat,128,128,128\nsetinigainlv_ug,700,690,680\ntun_lv_ug,0,0\n");
    int result = -100;
    RunOnWorker([&] {
        if (LINWA_Connect(&monitors_) == 1)
            result = engine_.RunCalibration(&job_);
        LINWA_Dissconnect();
    });
    ASSERT_EQ(result, 0);
    EXPECT_EQ(steps_.State().LuminanceResult(0, 0), (Gains{700, 690, 680}));
    const sim::GammaTable held = monitor_.userGamma();
    EXPECT_EQ(held[0][256], 700);
    EXPECT_EQ(held[1][256], 690);
    EXPECT_EQ(held[2][256], 680);
    for (int channel = 0; channel < 3; ++channel) {
        const CCalibrationEngine::GammaTable& table = engine_.Gamma(channel);
        EXPECT_TRUE(std::equal(table.begin(), table.end(), held[static_cast<std::size_t>(channel)].begin()))
            << "channel " << channel;
    }
}

// The verdict on the curve a run leaves, over scripts that tune their grey steps in different orders.
TEST_F(ToneCurve, ARunIsInRangeOnlyWhenItsCurveIsTheOneItMeasured) {
    struct Case {
        const char* name;
        std::vector<int> levels;
        std::vector<std::pair<int, int>> tuned; // step, level, in the script's order
        const char* verdict;                    // what the log says of the curve; empty when it holds
    } cases[] = {
        {"top down, as the installed scripts tune", {192, 512}, {{1, 512}, {0, 192}}, ""},
        {"bottom up: the upper step's line moves the lower step's point",
         {192, 512},
         {{0, 192}, {1, 512}},
         "moved after its reading"},
        {"a step below an untuned one that its tuning passes", {192, 208}, {{0, 192}}, "falls"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(engine_.Log().FilePath());
        Calibrate(AdjustIni(c.levels), Script(c.tuned));
        const CCalibrationResult& result = data_.GetResult();
        if (*c.verdict == '\0') {
            EXPECT_EQ(result.GetGammaOutOfRange(), 0);
            EXPECT_THAT(CurveVerdicts(), IsEmpty());
        } else {
            EXPECT_EQ(result.GetGammaOutOfRange(), 1);
            EXPECT_THAT(CurveVerdicts(), Contains(HasSubstr(c.verdict)));
        }
        data_.Judge();
        EXPECT_EQ(data_.Result == "OK", *c.verdict == '\0') << data_.ResultComment;
    }
}

} // namespace
} // namespace enginetest
