// Runs that did not put their monitor back: a program killed mid-run (a second program the test starts and kills),
// and a restoration the monitor refused once. Calibration Mode OFF, or the page when the monitor is selected
// again, puts the monitor back from the run's record on disk and says so; every setting is then as before.
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "tests/calibration-restore/RestoreTestSupport.h"
#include "ui/prompt_flags.h"

#include <QTest>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <gmock/gmock.h>
#include <thread>

namespace restoretest {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr RunMonitor kModel6{"QVR-7706", true, 1};

class UnfinishedRunTest : public RestoreRunTest {
protected:
    bool HasRecord() { return CalibrationRunRecord::Exists(*runMonitors.front()); }
    bool HasPreset() { return std::filesystem::exists(CalibrationPresetPath(*runMonitors.front())); }
    // True once the monitor received line, within a real-time limit.
    bool WaitForLine(const std::string& line, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            const std::vector<std::string> sent = Received(0);
            if (std::find(sent.begin(), sent.end(), line) != sent.end())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
};

TEST_F(UnfinishedRunTest, ARunKilledMidWayIsUndoneByCalibrationModeOff) {
    // The engine of the run holds at a message box once it has taken the monitor over.
    std::string script = RunScript(true, false);
    script.insert(script.find("comsendcommand,0,CONT0100"), "mbox,\"hold\"\n");
    Open(kModel6, script);
    const Snapshot before = TakeSnapshot(*sim);
    Click(CCalibrationDlg::kCalibrationModeOnId);
    ASSERT_TRUE(HasPreset());
    hub.clearLog();

    platform::Process child;
    ASSERT_TRUE(child.Start(platform::PathAppend(platform::GetProgramFolder(), "calibration_run_child"),
                            {dataFolder_, programFolder_}));
    const bool tookOver = WaitForLine("VLMP0007", std::chrono::seconds(90));
    ASSERT_TRUE(child.Terminate());
    ASSERT_TRUE(tookOver) << "the second program's run never took the monitor over";
    // Left prepared: on the analogue input with the pattern on, the picture reset, the user gamma reset; the run's
    // record says so, and no live run holds it any more.
    EXPECT_EQ(sim->get("INPS"), 2);
    EXPECT_EQ(sim->display().shown, sim::Shown::Patc);
    EXPECT_NE(sim->get("CONT", 2), 45);
    EXPECT_NE(TakeSnapshot(*sim).values["userGamma.0"], before.values.at("userGamma.0"));
    ASSERT_TRUE(HasRecord());

    prompts_.AnswerMessage(ui::IDOK);
    Click(CCalibrationDlg::kCalibrationModeOffId);
    ASSERT_THAT(MessageIds(), ElementsAre(kIdsPutBack));
    EXPECT_EQ(prompts_.Calls().back().message.text,
              "Monitor[001] has been put back to the settings it had before an unfinished calibration run.");
    EXPECT_THAT(Differences(before, TakeSnapshot(*sim)), IsEmpty());
    EXPECT_FALSE(HasRecord());
    EXPECT_FALSE(HasPreset());
}

TEST_F(UnfinishedRunTest, ARestorationRefusedOnceIsReportedAndTheNextSelectionPutsTheMonitorBack) {
    Open(kModel6, RunScript(true, false));
    cancelPattern = true;
    const Snapshot before = TakeSnapshot(*sim);
    // The first input setting (to the pattern input) goes through; the one back to the operator's is refused.
    sim::FaultRule refuse;
    refuse.code = "INPS";
    refuse.dir = "set";
    refuse.fault = "locked";
    refuse.skip = 1;
    refuse.count = 1;
    hub.addFault(refuse);
    boxes.Answer(dispatchtest::Choice::Abort);
    prompts_.AnswerMessage(ui::IDOK);

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    ASSERT_THAT(MessageIds(), ElementsAre(kIdsStillPrepared));
    EXPECT_EQ(prompts_.Calls().back().message.text,
              "Monitor[001] still holds settings of a calibration run that could not be put back.\n"
              "Calibration Mode OFF, or selecting the monitor again, tries again.");
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONWARNING);
    EXPECT_EQ(sim->get("INPS"), 2) << "still on the pattern input";
    ASSERT_TRUE(HasRecord());

    // The operator selects the monitor again.
    prompts_.AnswerMessage(ui::IDOK);
    CPanelTreeCtrl& tree = calibrationPage->Tree();
    calibrationPage->OnItemClick(tree.FindItemByNumber(1, false), false);
    EXPECT_THAT(MessageIds(), ElementsAre(kIdsStillPrepared, kIdsPutBack));
    EXPECT_THAT(Differences(before, TakeSnapshot(*sim)), IsEmpty());
    EXPECT_FALSE(HasRecord());
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

} // namespace
} // namespace restoretest
