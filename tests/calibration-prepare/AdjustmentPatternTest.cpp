// The analogue auto adjustment under the adjustment pattern program: the real program is started beside this one
// and runs while the monitor adjusts itself, and is ended afterwards, also when the command fails or the program
// does not end on request.
#include "PreparationTestSupport.h"
#include "Stellwarden/calibration/pages/AdjustmentPatternRun.h"
#include "Stellwarden/calibration/pages/MonitorPreparation.h"
#include "platform/process.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace preptest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::testing::SizeIs;

constexpr bool kNoCancel = false;
// Serves both as the name looked for among the child processes and as the file name of a decoy
// script in the first test.
constexpr char kPatternProgram[] = "Plinthor";

// A script that writes marker when it runs.
void WriteMarkerScript(const std::string& path, const std::string& marker) {
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before it can run. The marker path stands in single quotes and must not contain one itself.
    std::ofstream(path) << "#!/bin/sh\ntouch '" << marker << "'\n";
    // Without the execute permission a decoy could not run at all, and a missing marker would
    // prove nothing.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

// The pattern programs running whenever the monitor receives line.
class ChildrenWhenReceived {
public:
    // The zero timeout makes each check of the hub a poll that does not block. The hub is captured
    // by reference and has to outlive this object.
    ChildrenWhenReceived(const sim::Hub& hub, const std::string& line)
        : watch_([&hub, line] { return hub.waitForLine(line, std::chrono::milliseconds(0)); },
                 [this] { children_ = ChildProcesses(kPatternProgram); }) {}
    // Tells an empty list because nothing was running from one because the line never came.
    bool Seen() const { return watch_.Ran(); }
    const std::vector<int>& Children() const { return children_; }

private:
    // Declared before watch_, whose callback writes it: members are destroyed in reverse order, so
    // the watch goes first and cannot write to a dead list.
    std::vector<int> children_;
    dispatchtest::WhenReady watch_;
};

// Runs the body with the current folder changed, and changes back.
class CurrentFolder {
public:
    // The old folder is read in the initialiser, before the change, so the destructor has the
    // right one to return to.
    explicit CurrentFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~CurrentFolder() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

TEST_F(PreparationTest, TheAnalogueInputAdjustsItselfWhileThePatternProgramBesideThisProgramRuns) {
    sim::Profile withOptionSlot;
    withOptionSlot.optionSlot = true;
    sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-3917", withOptionSlot);
    monitor.set("INPS", 2);
    // These four values of input 2 come back in the restore's commands further down, for example
    // 30 as HSIZ0030.
    monitor.set("HSIZ", 30, 2);
    monitor.set("VSIZ", 40, 2);
    monitor.set("HRES", 1000, 2);
    monitor.set("VRES", 700, 2);
    // The adjustments take a while, as on a real monitor.
    for (const char* code : {"ASNC", "AGIN"}) {
        sim::FaultRule slow = Fault(code, "set", "wait");
        // Holding each adjustment for 300 ms gives the watches below time to list the child
        // processes while the command is under way.
        slow.delayMs = 300;
        hub.addFault(slow);
    }
    // A program of the same name in the current folder is never the one started.
    stelltest::TempFolder folder("calprep");
    const std::string marker = folder.File("started");
    WriteMarkerScript(folder.File("plinthor.exe"), marker);
    WriteMarkerScript(folder.File(kPatternProgram), marker);
    // Declared after the temporary folder, so the old folder is current again before the temporary
    // one is cleaned up.
    CurrentFolder inFolder(folder.Path());
    // Both watches must exist before the preparation starts, because it returns only after both
    // adjustments are over.
    ChildrenWhenReceived duringSync(hub, "ASNC0001");
    ChildrenWhenReceived duringGain(hub, "AGIN0001");
    ST_PREPARE_STATE state;

    ASSERT_TRUE(PrepareMonitors(false, Monitors(), &state));
    std::vector<std::string> expected = {"POWR????", "INPS????", "SLDS????", "ENSC????", "ENLG????", "MWIN????",
                                         "BOMD????", "SCSV????", "OPTS????", "INPS????", "LODI????", "BOMD0001",
                                         "HSIZ????", "VSIZ????", "HRES????", "VRES????", "CLCK????", "PHSE????",
                                         "HPOS????", "VPOS????", "ARST0001", "ASNC0001"};
    // The picture reads belong between ASNC0001 and PRST0001; the comparison below is exact in
    // content and order.
    const std::vector<std::string> pictureReads = PictureReads("QVR-3917");
    expected.insert(expected.end(), pictureReads.begin(), pictureReads.end());
    expected.insert(expected.end(), {"PRST0001", "BCLM0000", "AGIN0001", "DSTA????", "LODI0000"});
    EXPECT_THAT(TakeLines(monitor), ElementsAreArray(expected));
    // Stops here if a watch never fired, since its list would then be empty for the wrong reason.
    ASSERT_TRUE(duringSync.Seen());
    ASSERT_TRUE(duringGain.Seen());
    EXPECT_THAT(duringSync.Children(), SizeIs(1));
    EXPECT_THAT(duringGain.Children(), SizeIs(1));
    // Each list holds one process, so unequal lists mean the program was started anew for the
    // second adjustment.
    EXPECT_NE(duringSync.Children(), duringGain.Children()) << "one program for each adjustment";
    EXPECT_THAT(ChildProcesses(kPatternProgram), IsEmpty()) << "ended and reaped";
    EXPECT_FALSE(std::filesystem::exists(marker));
    // 1500 ms before and after each adjustment.
    EXPECT_GE(clock.SleptMilliseconds(), 6000u);

    // Needs the state filled by the preparation above, which holds what to put back.
    ASSERT_TRUE(RestoreMonitors(false, Monitors(), &state, RunOutcome::WithResult));
    EXPECT_THAT(TakeLines(monitor),
                ElementsAre("LODI0003", "HSIZ0030", "VSIZ0040", "HRES1000", "VRES0700", "BOMD0000"));
    EXPECT_EQ(monitor.get("HRES", 2), 1000);
}

TEST_F(PreparationTest, AFailedAdjustmentEndsThePatternProgramAndThePreparation) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-3917");
    monitor.set("INPS", 2);
    // The fault hits only the first ASNC, so a retry would succeed and show up as a second line
    // below.
    hub.addFault(Fault("ASNC", "set", "locked", 1));
    boxes.Answer(dispatchtest::Choice::Abort);

    EXPECT_FALSE(RunUnderAdjustmentPattern("ASNC0001", Monitors(), &kNoCancel));
    EXPECT_THAT(TakeLines(monitor), ElementsAre("ASNC0001"));
    EXPECT_THAT(ChildProcesses(kPatternProgram), IsEmpty());
    // Only the wait before the command has passed; a run that succeeds takes 1500 + 1500 = 3000
    // ms, as in the next test.
    EXPECT_EQ(clock.SleptMilliseconds(), 1500u) << "no wait after a failed command";
}

TEST_F(PreparationTest, APatternProgramThatDoesNotStartIsPassedOver) {
    sim::Monitor& monitor = AddMonitor(Transport::Lan, "QVR-3917");
    stelltest::TempFolder folder("calprep");

    // The path lies in a new folder where no such file was created, so the start has to fail.
    EXPECT_TRUE(RunUnderAdjustmentPattern("AGIN0001", Monitors(), &kNoCancel, folder.File("missing")));
    EXPECT_THAT(TakeLines(monitor), ElementsAre("AGIN0001"));
    EXPECT_TRUE(prompts.Calls().empty());
    // Both waits are kept even though no pattern program runs.
    EXPECT_EQ(clock.SleptMilliseconds(), 3000u);
}

TEST_F(PreparationTest, APatternProgramThatIgnoresTheCloseRequestIsEnded) {
    stelltest::TempFolder folder("calprep");
    const std::string program = folder.File("stubborn");
    WriteProgramThatIgnoresClose(program);
    platform::Process process;
    ASSERT_TRUE(process.Start(program, {}));
    // Proves the program was running, so that the empty list at the end can be put down to the
    // close.
    ASSERT_THAT(ChildProcesses("stubborn"), SizeIs(1));

    CloseAdjustmentPattern(process);
    EXPECT_FALSE(process.IsRunning());
    EXPECT_THAT(ChildProcesses("stubborn"), IsEmpty());
}

} // namespace
} // namespace preptest
