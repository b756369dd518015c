// The calibration scripts and adjustment settings installed with the program, over every calibrated model of the
// shipped model table: every grey-step count its calibration tab offers, for each pattern source, names files that
// are there, read-only and fit the engine's tables; each script shows every step's level with the pattern source it
// is chosen for before it tunes that step; the luminance aims the engine works out at the scripts' levels form a
// smooth, rising tone curve, for a gamma target and for the standard ratios; and each script runs to its end when
// every tuning and check passes.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CTuningSteps.h"
#include "Stellwarden/calibration/engine/CalibrationScript.h"
#include "Stellwarden/calibration/engine/CalibrationSteps.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/calibration-script/EngineFixture.h"
#include "tools/monitor-sim/DisplayModel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace enginetest {
namespace {

using ::testing::Contains;

std::string InstalledFolder() {
    return platform::GetProgramFolder() + "/CalibrationScript";
}

// Where a script is chosen: for patterns drawn by the PC, for the display's own, or (a white-balance point model's
// one script) for both.
enum class Source { Pc, Display, Both };

// One calibration the calibration tab offers: its model, the count of grey steps and the pattern source, and the
// files the model names for it.
struct Calibration {
    CDisplayModelInfo model;
    Source source = Source::Both;
    int count = 0; // grey steps of a gamma calibration; the point count of a white-balance one
    int stepIndex = 0;
    std::string script;
    std::string adjIni;
    std::string Name() const {
        const char* source = this->source == Source::Pc ? "PC" : this->source == Source::Display ? "display" : "both";
        return model.GetModelName() + " " + std::to_string(count) + " steps, " + source + ": " + script;
    }
};

constexpr int kGreyStepCounts[] = {2, 4, 6, 8, 16, 32, 64, 128, 256};

// The grey-step counts the calibration tab offers a model: 6, 16 and 32 to family 7 models 6, 9 and 15, every
// count to the others; with the display's own patterns only those up to 16.
std::vector<int> OfferedCountIndexes(const CDisplayModelInfo& model, Source source) {
    const CModelCode code(model.GetModelName().c_str(), 1);
    const bool threeCounts = code.IsFamily7Model6() || code.IsFamily7Model9() || code.IsFamily7Model15();
    std::vector<int> indexes;
    for (int i = 0; i < CDisplayModelInfo::kPcGammaSteps; ++i) {
        const int count = kGreyStepCounts[i];
        if (threeCounts && count != 6 && count != 16 && count != 32)
            continue;
        if (source == Source::Display && i >= CDisplayModelInfo::kInternalGammaSteps)
            continue;
        indexes.push_back(i);
    }
    return indexes;
}

std::vector<Calibration> OfferedCalibrations() {
    CDisplayModelList list;
    list.Load((platform::GetProgramFolder() + "/display.ini").c_str());
    std::vector<Calibration> calibrations;
    for (const CDisplayModelInfo& model : list.Entries()) {
        if (model.GetCalibType() == 1)
            calibrations.push_back(
                {model, Source::Both, model.GetCalibPointNum(), 0, model.pointScriptName, model.pointAdjIni});
        if (model.GetCalibType() != 2)
            continue;
        for (Source source : {Source::Pc, Source::Display}) {
            for (int i : OfferedCountIndexes(model, source)) {
                const CDisplayModelInfo::ScriptPair& pair = source == Source::Pc
                                                                ? model.pcGamma[static_cast<std::size_t>(i)]
                                                                : model.internalGamma[static_cast<std::size_t>(i)];
                calibrations.push_back({model, source, kGreyStepCounts[i], i, pair.script, pair.adjIni});
            }
        }
    }
    return calibrations;
}

std::string ScriptPath(const Calibration& c) {
    return InstalledFolder() + "/" + c.script;
}
std::string IniPath(const Calibration& c) {
    return InstalledFolder() + "/" + c.adjIni;
}

std::vector<int> Levels(const Calibration& c) {
    std::vector<int> levels;
    const int steps = platform::ReadProfileInt("main", "nstep", 0, IniPath(c));
    for (int s = 0; s < steps; ++s)
        levels.push_back(platform::ReadProfileInt("step" + std::to_string(s), "level", -1, IniPath(c)));
    return levels;
}

// The 10-bit level a source colour stands for (entry k of the user-gamma table is level 2k, colour v is level 4v).
int TenBitLevel(int grey) {
    return grey >= 255 ? 1023 : 4 * grey;
}

// What a script line puts on the screen, as a 10-bit grey level: -1 for a pattern that ends or is not grey.
std::optional<int> ShownLevel(const ScriptLine& line) {
    if (line[0] == "colorpat" && line.size() > 3) {
        const int r = ScriptInt(line[1]);
        return r == ScriptInt(line[2]) && r == ScriptInt(line[3]) ? TenBitLevel(r) : -1;
    }
    if (line[0] == "comsendcommand" && line.size() > 2 && line[2].starts_with("PATC")) {
        const std::string levels = line[2].substr(4);
        if (levels.size() != 6 || levels == "999999" || levels.substr(0, 2) != levels.substr(2, 2) ||
            levels.substr(0, 2) != levels.substr(4, 2))
            return -1;
        return TenBitLevel(sim::DisplayModel::PatternGrey(ScriptInt(levels.substr(0, 2))));
    }
    return std::nullopt;
}

bool DrawsOnThePc(const ScriptLine& line) {
    return line[0] == "colorpat";
}
bool UsesTheDisplaysPatterns(const ScriptLine& line) {
    return line[0] == "comsendcommand" && line.size() > 2 &&
           (line[2].starts_with("PATC") || line[2].starts_with("PATW") || line[2].starts_with("CADP"));
}

// Below this level a grey step's aim lies under what the panel's black and the room's light let a display reach
// (a few tenths of a per cent of white); the scripts leave such steps to the line from black up to the next step.
constexpr int kDarkestTunedLevel = 96;

// A level the display's own patterns can show.
bool DisplayShows(int level) {
    for (int pattern = 0; pattern <= 15; ++pattern) {
        if (TenBitLevel(sim::DisplayModel::PatternGrey(pattern)) == level)
            return true;
    }
    return false;
}

// A level a grey of the PC's 8-bit patches stands for.
bool PcShows(int level) {
    return level == 1023 || (level >= 0 && level < 1020 && level % 4 == 0);
}

TEST(InstalledScripts, EveryOfferedCountNamesReadOnlyFilesThatFitTheEngine) {
    const std::vector<Calibration> calibrations = OfferedCalibrations();
    std::set<std::string> offered;
    for (const Calibration& c : calibrations)
        offered.insert(c.Name());
    EXPECT_THAT(offered, Contains("QVR-7709 6 steps, both: QVR-7709_point.csv"));
    EXPECT_THAT(offered, Contains("QVR-7706 6 steps, display: QVR-7706_internal_6step.csv"));
    EXPECT_THAT(offered, Contains("QVR-7706 6 steps, PC: QVR-7706_pc_6step.csv")) << "the tab's first choice";
    EXPECT_EQ(calibrations.size(), 6u) << "QVR-7709's points; QVR-7706's 6 and 16 steps of the display, 6, 16 and 32 "
                                          "of the PC";

    for (const Calibration& c : calibrations) {
        SCOPED_TRACE(c.Name());
        ASSERT_TRUE(std::filesystem::exists(ScriptPath(c)));
        ASSERT_TRUE(std::filesystem::exists(IniPath(c)));
        EXPECT_TRUE(platform::IsReadOnly(ScriptPath(c)));
        EXPECT_TRUE(platform::IsReadOnly(IniPath(c)));
        const ScriptFile script = ReadScriptFile(ScriptPath(c));
        ASSERT_TRUE(script.opened);
        EXPECT_EQ(script.oversizedLine, 0);

        const std::vector<int> levels = Levels(c);
        ASSERT_EQ(static_cast<int>(levels.size()), c.count);
        EXPECT_GE(levels.front(), 0) << "the first step may be black";
        EXPECT_EQ(std::adjacent_find(levels.begin(), levels.end(), std::greater_equal<>()), levels.end())
            << "levels rise step by step";
        EXPECT_EQ(levels.back(), 1023) << "the last step is white";
        for (const ScriptLine& line : script.lines) {
            // The keywords whose fields 1 and 2 name a group and a step.
            if ((IsCheckOrTuningKeyword(line[0]) || line[0].starts_with("setinigainref")) && line.size() > 2) {
                EXPECT_EQ(ScriptInt(line[1]), 0) << "group 0";
                EXPECT_LT(ScriptInt(line[2]), c.count) << line[0];
            }
        }
    }
}

// Every step's level can be shown by the pattern source the script is chosen for, and before a step is tuned or
// checked the screen shows it, drawn that way: by the PC, or by the display itself; a point model's one script
// serves both sources, so it shows the display's own patterns, which cover whatever the PC draws. Every step is
// tuned and checked, but for the darkest, whose aims no display reaches.
TEST(InstalledScripts, EachStepIsShownFromItsPatternSourceBeforeItIsTuned) {
    for (const Calibration& c : OfferedCalibrations()) {
        SCOPED_TRACE(c.Name());
        const std::vector<int> levels = Levels(c);
        const ScriptFile script = ReadScriptFile(ScriptPath(c));
        std::optional<int> shown;
        std::map<int, std::set<std::string>> stepsDone;
        for (const ScriptLine& line : script.lines) {
            if (c.source == Source::Pc) {
                EXPECT_FALSE(UsesTheDisplaysPatterns(line)) << line[0] << " " << line[2];
            } else {
                EXPECT_FALSE(DrawsOnThePc(line)) << line[0];
            }
            if (std::optional<int> level = ShownLevel(line))
                shown = level;
            if (IsCheckOrTuningKeyword(line[0]) && line.size() > 2) {
                const int s = ScriptInt(line[2]);
                ASSERT_LT(s, static_cast<int>(levels.size()));
                EXPECT_EQ(shown, levels[static_cast<std::size_t>(s)]) << line[0] << " of step " << s;
                stepsDone[s].insert(line[0]);
            }
        }
        for (std::size_t s = 0; s < levels.size(); ++s) {
            EXPECT_TRUE(c.source == Source::Pc ? PcShows(levels[s]) : DisplayShows(levels[s]))
                << "step " << s << " at level " << levels[s] << " cannot be shown";
            const std::set<std::string>& done = stepsDone[static_cast<int>(s)];
            if (levels[s] < kDarkestTunedLevel) {
                EXPECT_TRUE(done.empty()) << "step " << s << " is out of reach";
                continue;
            }
            const char* tuning = s + 1 == levels.size() ? "tun_white_lv_ug" : "tun_lv_ug";
            for (const char* keyword : {tuning, "tuna_ug", "wbchk"})
                EXPECT_THAT(done, Contains(keyword)) << "step " << s;
            if (s + 1 < levels.size()) {
                EXPECT_THAT(done, Contains("lvchk")) << "step " << s;
            }
        }
    }
}

// The engine's own tuning steps on a simulated monitor showing white: what readwbini_ug and mesbaselv_ug make of
// each installed adjustment INI.
class InstalledAims : public EngineFixture {
protected:
    InstalledAims() {
        engine_.SetSteps(&steps_);
        target_.Brightness = 0;
        target_.GAMMA = 12; // 2.2
        job_.logMode = 0;
        for (const auto& entry : std::filesystem::directory_iterator(InstalledFolder()))
            std::filesystem::copy_file(entry.path(),
                                       programFolder_ + "/CalibrationScript/" + entry.path().filename().string());
    }

    // The luminance aim of each step, white last.
    std::vector<double> Aims(const Calibration& c, int gammaType) {
        model_.pointAdjIni = c.adjIni;
        target_.GAMMAType = gammaType;
        EXPECT_EQ(RunScript("set10bit\ncolorpat,255,255,255\nreadwbini_ug\nmesbaselv_ug,0,0,1000,20,0.05\n"), 0);
        std::vector<double> aims;
        for (int s = 0; s < steps_.State().stepCount; ++s)
            aims.push_back(steps_.State().specs[static_cast<std::size_t>(s)].lv);
        return aims;
    }

    CTuningSteps steps_;
};

// For a gamma target every grey step aims at the target gamma; for "Standard value" at the standard ratios, which
// stand for the scripts' levels: the tone curve rises and the gamma it implies at each step changes smoothly (a
// ratio taken at the wrong level shows as a jump of several tenths).
TEST_F(InstalledAims, AimsAreASmoothRisingToneCurveAtTheScriptsLevels) {
    for (const Calibration& c : OfferedCalibrations()) {
        const std::vector<int> levels = Levels(c);
        for (int gammaType : {0, 1}) {
            SCOPED_TRACE(c.Name() + (gammaType ? ", standard ratios" : ", gamma 2.2"));
            const std::vector<double> aims = Aims(c, gammaType);
            ASSERT_EQ(aims.size(), levels.size());
            const double white = aims.back();
            ASSERT_GT(white, 400.0) << "the simulated display's white";
            std::vector<double> gammas;
            for (std::size_t s = 0; s + 1 < aims.size(); ++s) {
                EXPECT_LT(aims[s], aims[s + 1]) << "step " << s;
                if (levels[s] == 0)
                    continue; // black has no gamma
                gammas.push_back(std::log(aims[s] / white) / std::log(levels[s] / 1023.0));
                EXPECT_GT(gammas.back(), 1.9) << "step " << s;
                EXPECT_LT(gammas.back(), 2.9) << "step " << s;
                if (gammaType == 0) {
                    EXPECT_NEAR(gammas.back(), 2.2, 1e-3) << "step " << s;
                }
            }
            for (std::size_t s = 0; s + 1 < gammas.size(); ++s)
                EXPECT_LT(std::fabs(gammas[s + 1] - gammas[s]), 0.3) << "steps " << s << " and " << s + 1;
        }
    }
}

// Every tuning, check and setting step passes at once; the final measurement is not part of the script.
class PassingSteps : public CalibrationSteps {
public:
    std::optional<int> Execute(CCalibrationEngine&, ST_CALIB_JOB*, const ScriptLine& line) override {
        if (!IsStepKeyword(line[0]))
            return std::nullopt;
        executed.push_back(line[0] + (line.size() > 2 ? "," + line[2] : ""));
        return 0;
    }
    int Measure(CCalibrationEngine&, ST_CALIB_JOB*, FinalMeasurement) override { return 0; }
    std::vector<std::string> executed;
};

class InstalledScriptRun : public EngineFixture {
protected:
    InstalledScriptRun() { engine_.SetSteps(&steps_); }
    PassingSteps steps_;
};

// Run by the engine as chosen for the model, the pattern source and the step count, each script ends well: white
// first, the grey steps from the top down, each PC patch at its step's level and no display pattern on the PC's
// runs, none drawn on the PC on the display's.
TEST_F(InstalledScriptRun, EachScriptRunsToItsEndOnASimulatedMonitor) {
    for (const auto& entry : std::filesystem::directory_iterator(InstalledFolder()))
        std::filesystem::copy_file(entry.path(),
                                   programFolder_ + "/CalibrationScript/" + entry.path().filename().string());
    for (const Calibration& c : OfferedCalibrations()) {
        SCOPED_TRACE(c.Name());
        model_ = c.model;
        job_.patternSource = c.source == Source::Pc ? 0 : 1;
        job_.grayStepIndex = c.stepIndex;
        window_.notices.clear();
        steps_.executed.clear();
        hub.clearLog();
        int result = -100;
        RunOnWorker([&] {
            if (LINWA_Connect(&monitors_) == 1)
                result = engine_.RunCalibration(&job_);
            LINWA_Dissconnect();
        });
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(BoxTexts().empty());
        EXPECT_EQ(engine_.TenBitMode(), 1) << "levels are 10-bit";
        EXPECT_THAT(Sent(), Contains("UGRS0000"));
        EXPECT_THAT(Sent(), Contains("GAMM0004"));
        std::vector<int> tuned; // the steps of the white-point tunings, in order
        for (const std::string& step : steps_.executed) {
            if (step.starts_with("tuna_ug,"))
                tuned.push_back(std::stoi(step.substr(8)));
        }
        ASSERT_FALSE(tuned.empty());
        EXPECT_EQ(tuned.front(), c.count - 1) << "white first";
        EXPECT_EQ(std::adjacent_find(tuned.begin(), tuned.end(), std::less_equal<>()), tuned.end()) << "then down";
        std::vector<int> patches;
        for (const Notice& notice : window_.notices) {
            if (notice.code == PATTERN_NOTIFY_COLOR)
                patches.push_back(TenBitLevel(static_cast<int>(notice.value & 0xFF)));
        }
        if (c.source == Source::Pc) {
            std::vector<int> expected;
            const std::vector<int> levels = Levels(c);
            for (int step : tuned)
                expected.push_back(levels[static_cast<std::size_t>(step)]);
            EXPECT_EQ(patches, expected);
        } else {
            EXPECT_TRUE(patches.empty());
            EXPECT_THAT(Sent(), Contains("PATC151515"));
            EXPECT_EQ(Sent().back(), "PATC999999") << "the display's pattern ends with the script";
        }
    }
}

} // namespace
} // namespace enginetest
