// A calibration run that produces no result, on the calibration page against a simulated monitor of every model
// the installed model table lets an operator calibrate, each running its installed script: the operator cancels in
// the positioning window, or once the engine has reset and begun to tune the monitor's tone curve, or the sensor
// is taken off the monitor then and the engine fails. Every setting of every input, the user-gamma table and the
// white-balance points are as they were before the run, and the run's record is gone.
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"
#include "tests/calibration-restore/RestoreTestSupport.h"
#include "ui/prompt_flags.h"

#include <gmock/gmock.h>

namespace restoretest {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

enum class Ending { PositioningCancelled, CancelledDuringRun, EngineFailed };

struct OutcomeCase {
    std::string name;
    RunMonitor monitor;
    Ending ending;
};

void PrintTo(const OutcomeCase& c, std::ostream* out) {
    *out << c.name;
}

// Every calibrated model from its digital PC input, with the display's own pattern where its scripts serve it
// (a family-7 model-6 monitor then moves to its analogue input), for each ending; and from its analogue PC input
// with the PC's pattern, whose preparation resets and auto-adjusts that input's geometry.
std::vector<OutcomeCase> Cases() {
    std::vector<OutcomeCase> cases;
    for (const CalibratedModel& model : CalibratedModels()) {
        const std::string name = TestName(model.name);
        const bool display = model.displayPattern;
        const std::string source = display ? "_DisplayPattern_" : "_PcPattern_";
        cases.push_back(
            {name + source + "PositioningCancelled", {model.name, display, 1}, Ending::PositioningCancelled});
        cases.push_back({name + source + "CancelledDuringRun", {model.name, display, 1}, Ending::CancelledDuringRun});
        cases.push_back({name + source + "EngineFailed", {model.name, display, 1}, Ending::EngineFailed});
        if (model.pcPattern)
            cases.push_back(
                {name + "_AnalogueInput_CancelledDuringRun", {model.name, false, 2}, Ending::CancelledDuringRun});
    }
    return cases;
}

class RunOutcomeTest : public RestoreRunTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RunOutcomeTest, ARunWithoutAResultLeavesEverySettingAsItWas) {
    const OutcomeCase& c = GetParam();
    Open(c.monitor);
    positionAnswer = c.ending == Ending::PositioningCancelled ? ui::IDCANCEL : ui::IDOK;
    atTuning = c.ending == Ending::CancelledDuringRun ? AtTuning::Cancel
               : c.ending == Ending::EngineFailed     ? AtTuning::TakeSensorAway
                                                      : AtTuning::Nothing;
    // The engine tells how it ended: cancelled, or the tuning it could not finish.
    if (c.ending != Ending::PositioningCancelled)
        prompts_.AnswerMessage(ui::IDOK);
    const Snapshot before = TakeSnapshot(*sim);

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_EQ(positionings.size(), 1u);
    // The run went as far as the case says: prepared (its picture reset), and the engine reset the user gamma and
    // began to tune it.
    const std::vector<std::string> sent = Received(0);
    EXPECT_THAT(sent, Contains("PRST0001"));
    if (c.monitor.input == 2) {
        EXPECT_THAT(sent, Contains("ARST0001"));
    }
    if (c.ending == Ending::PositioningCancelled) {
        EXPECT_THAT(patternWindows, IsEmpty());
        EXPECT_THAT(sent, Not(Contains("UGRS0000")));
    } else {
        EXPECT_EQ(patternWindows.size(), 1u);
        EXPECT_TRUE(TuningBegun());
    }
    EXPECT_EQ(quitQuestion.asked, c.ending == Ending::CancelledDuringRun ? 1 : 0);
    const std::vector<ui::PromptCall> told = prompts_.Calls();
    EXPECT_EQ(told.size(), c.ending == Ending::PositioningCancelled ? 0u : 1u) << "the engine's word, no more";
    if (c.ending == Ending::CancelledDuringRun && !told.empty()) {
        EXPECT_EQ(told.back().message.text, "Cancelled.(CODE=121)");
    }

    EXPECT_THAT(Differences(before, TakeSnapshot(*sim)), IsEmpty());
    EXPECT_FALSE(CalibrationRunRecord::Exists(*runMonitors.front())) << "the record goes once the monitor is back";
    EXPECT_THAT(boxes.Seen(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(InstalledModels, RunOutcomeTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace restoretest
