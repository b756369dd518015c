// A calibration run that produces no result, on the calibration page against a simulated user-gamma monitor: the
// operator cancels in the positioning window or while the engine runs, or the engine fails. Whatever the model and
// pattern source, every setting the run touched (picture values, backlight, input, pattern, user gamma and the
// rest) is as it was before the run, and the run's record is gone.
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

// Family 7 model 6 shows its own pattern on its analogue PC input, switched from the operator's; model 16 with the
// PC window moves its AV HDMI input to the terminal's PC side.
constexpr RunMonitor kModel6{"QVR-7706", true, 1};
constexpr RunMonitor kModel16{"QVR-3917", false, 9};

struct OutcomeCase {
    const char* name;
    RunMonitor monitor;
    Ending ending;
};

class RunOutcomeTest : public RestoreRunTest, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(RunOutcomeTest, ARunWithoutAResultLeavesEverySettingAsItWas) {
    const OutcomeCase& c = GetParam();
    Open(c.monitor, RunScript(c.monitor.patternInDisplay, c.ending == Ending::EngineFailed));
    positionAnswer = c.ending == Ending::PositioningCancelled ? ui::IDCANCEL : ui::IDOK;
    cancelPattern = c.ending == Ending::CancelledDuringRun;
    if (c.ending == Ending::EngineFailed)
        prompts_.AnswerMessage(ui::IDOK); // "Stop command."
    const Snapshot before = TakeSnapshot(*sim);

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    EXPECT_EQ(positionings.size(), 1u);
    // The run went as far as the case says: prepared (its picture reset), and the engine took the monitor over.
    const std::vector<std::string> sent = Received(0);
    EXPECT_THAT(sent, Contains("PRST0001"));
    if (c.ending == Ending::PositioningCancelled) {
        EXPECT_THAT(patternWindows, IsEmpty());
        EXPECT_THAT(sent, Not(Contains("UGRS0000")));
    } else {
        EXPECT_EQ(patternWindows.size(), 1u);
        EXPECT_THAT(sent, Contains("UGRS0000"));
        EXPECT_THAT(sent, Contains("BCLB0010"));
    }
    EXPECT_EQ(quitQuestion.asked, c.ending == Ending::CancelledDuringRun ? 1 : 0);
    EXPECT_THAT(sent, Not(Contains("CONT0100"))) << "the engine stopped where the case ends it";

    EXPECT_THAT(Differences(before, TakeSnapshot(*sim)), IsEmpty());
    EXPECT_FALSE(CalibrationRunRecord::Exists(*runMonitors.front())) << "the record goes once the monitor is back";
    EXPECT_THAT(boxes.Seen(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunOutcomeTest,
    ::testing::Values(OutcomeCase{"Model6PositioningCancelled", kModel6, Ending::PositioningCancelled},
                      OutcomeCase{"Model6CancelledDuringRun", kModel6, Ending::CancelledDuringRun},
                      OutcomeCase{"Model6EngineFailed", kModel6, Ending::EngineFailed},
                      OutcomeCase{"Model16PositioningCancelled", kModel16, Ending::PositioningCancelled},
                      OutcomeCase{"Model16CancelledDuringRun", kModel16, Ending::CancelledDuringRun},
                      OutcomeCase{"Model16EngineFailed", kModel16, Ending::EngineFailed}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace restoretest
