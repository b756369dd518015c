// The calibration scripts and adjustment settings installed with the program: every model of the shipped model
// table that is calibrated names files that are there, read-only, fit the engine's tables and agree with each
// other; and each script runs to its end on a simulated monitor when every tuning and check passes.
#include "Linnowar/Linnowar.h"
#include "Stellwarden/calibration/engine/CalibrationScript.h"
#include "Stellwarden/calibration/engine/CalibrationSteps.h"
#include "Stellwarden/registry/CDisplayModelList.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "tests/calibration-script/EngineFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace enginetest {
namespace {

using ::testing::Contains;

std::string InstalledFolder() {
    return platform::GetProgramFolder() + "/CalibrationScript";
}

// A calibration of the shipped table: its model, script and adjustment settings, and whether the display draws
// the patterns.
struct Calibration {
    CDisplayModelInfo model;
    std::string script;
    std::string adjIni;
    bool internal = false;
    int stepIndex = 0;
};

// The calibrations whose script is installed; models without one of their own name the loader's default script,
// which is not installed, and tell the operator so when run.
std::vector<Calibration> ShippedCalibrations() {
    CDisplayModelList list;
    list.Load((platform::GetProgramFolder() + "/display.ini").c_str());
    std::vector<Calibration> calibrations;
    for (const CDisplayModelInfo& model : list.Entries()) {
        if (model.GetCalibType() == 1 && !model.pointScriptName.empty())
            calibrations.push_back({model, model.pointScriptName, model.pointAdjIni});
        if (model.GetCalibType() != 2)
            continue;
        for (int i = 0; i < CDisplayModelInfo::kPcGammaSteps; ++i) {
            const auto& pair = model.pcGamma[static_cast<std::size_t>(i)];
            if (!pair.script.empty())
                calibrations.push_back({model, pair.script, pair.adjIni, false, i});
        }
        for (int i = 0; i < CDisplayModelInfo::kInternalGammaSteps; ++i) {
            const auto& pair = model.internalGamma[static_cast<std::size_t>(i)];
            if (!pair.script.empty())
                calibrations.push_back({model, pair.script, pair.adjIni, true, i});
        }
    }
    std::erase_if(calibrations,
                  [](const Calibration& c) { return !std::filesystem::exists(InstalledFolder() + "/" + c.script); });
    return calibrations;
}

TEST(InstalledScripts, EachCalibratedModelNamesReadOnlyFilesThatAgree) {
    const std::vector<Calibration> calibrations = ShippedCalibrations();
    std::set<int> types;
    for (const Calibration& c : calibrations)
        types.insert(c.model.GetCalibType());
    EXPECT_EQ(types, (std::set<int>{1, 2})) << "a points model and a gamma model";
    EXPECT_EQ(calibrations.size(), 4u)
        << "QVR-7709 points, QVR-7706 eight steps drawn by the PC and by the display, six drawn by the display";

    for (const Calibration& c : calibrations) {
        SCOPED_TRACE(c.script);
        const std::string scriptPath = InstalledFolder() + "/" + c.script;
        const std::string iniPath = InstalledFolder() + "/" + c.adjIni;
        EXPECT_TRUE(platform::IsReadOnly(scriptPath));
        EXPECT_TRUE(platform::IsReadOnly(iniPath));
        const ScriptFile script = ReadScriptFile(scriptPath);
        ASSERT_TRUE(script.opened);
        EXPECT_EQ(script.oversizedLine, 0);

        const int steps = platform::ReadProfileInt("main", "nstep", 0, iniPath);
        ASSERT_GT(steps, 0);
        int previous = -1;
        for (int s = 0; s < steps; ++s) {
            const int level = platform::ReadProfileInt("step" + std::to_string(s), "level", -1, iniPath);
            EXPECT_GT(level, previous) << "levels rise step by step";
            previous = level;
        }
        EXPECT_EQ(previous, 1023) << "the last step is white";
        if (c.model.GetCalibType() == 1) {
            EXPECT_EQ(steps, c.model.GetCalibPointNum());
        }
        for (const ScriptLine& line : script.lines) {
            // The keywords whose fields 1 and 2 name a group and a step.
            if ((IsCheckOrTuningKeyword(line[0]) || line[0].starts_with("setinigainref")) && line.size() > 2) {
                EXPECT_EQ(ScriptInt(line[1]), 0) << "group 0";
                EXPECT_LT(ScriptInt(line[2]), steps) << line[0];
            }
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

TEST_F(InstalledScriptRun, EachScriptRunsToItsEndOnASimulatedMonitor) {
    for (const auto& entry : std::filesystem::directory_iterator(InstalledFolder()))
        std::filesystem::copy_file(entry.path(),
                                   programFolder_ + "/CalibrationScript/" + entry.path().filename().string());
    for (const Calibration& c : ShippedCalibrations()) {
        SCOPED_TRACE(c.script);
        model_ = c.model;
        job_.patternSource = c.internal ? 1 : 0;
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
        const int steps = platform::ReadProfileInt("main", "nstep", 0, InstalledFolder() + "/" + c.adjIni);
        // Every step is tuned once, from white down.
        std::vector<std::string> tuned;
        for (const std::string& step : steps_.executed) {
            if (step.starts_with("tuna_ug,"))
                tuned.push_back(step);
        }
        ASSERT_EQ(tuned.size(), static_cast<std::size_t>(steps));
        EXPECT_EQ(tuned.front(), "tuna_ug," + std::to_string(steps - 1));
        EXPECT_EQ(tuned.back(), "tuna_ug,0");
        // Each step's patch shows its level: a PC patch of level / 4, or the display's own pattern.
        std::vector<long> patches;
        for (const Notice& notice : window_.notices) {
            if (notice.code == PATTERN_NOTIFY_COLOR)
                patches.push_back(notice.value & 0xFF);
        }
        if (c.internal) {
            EXPECT_TRUE(patches.empty());
            EXPECT_THAT(Sent(), Contains("PATC151515"));
        } else {
            ASSERT_EQ(patches.size(), static_cast<std::size_t>(steps));
            EXPECT_EQ(patches.front(), 255);
            for (int s = 0; s + 1 < steps; ++s) {
                const int level = platform::ReadProfileInt("step" + std::to_string(s), "level", -1,
                                                           InstalledFolder() + "/" + c.adjIni);
                EXPECT_EQ(patches[static_cast<std::size_t>(steps - 1 - s)], level / 4) << "step " << s;
            }
        }
    }
}

} // namespace
} // namespace enginetest
