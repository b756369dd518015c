// Runs that did not put their monitor back: a program killed mid-run (a second program the test starts and kills,
// during the preparation or while its engine tunes the tone curve), and a restoration the monitor refused once.
// Calibration Mode OFF, or the page when the monitor is selected again, puts the monitor back from the run's record
// on disk and says so; every setting is then as before, and nothing the run did not change was written.
#include "Stellwarden/calibration/pages/UnfinishedRun.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/CalibrationRunRecord.h"
#include "Stellwarden/dispatch/CModelCode.h"
#include "Stellwarden/registry/CPanelTreeCtrl.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/profile.h"
#include "tests/calibration-restore/RestoreTestSupport.h"
#include "ui/prompt_flags.h"

#include <QTest>
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <sstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace restoretest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Not;

// The calibrated model of the installed table that shows the display's own pattern on an input of its own, so
// that a run moves the monitor there (family 7 model 6); empty when the table has none.
std::string PatternInputModel() {
    for (const CalibratedModel& model : CalibratedModels()) {
        if (model.displayPattern && CModelCode(model.name.c_str(), 0).IsFamily7Model6())
            return model.name;
    }
    return {};
}

class UnfinishedRunTest : public RestoreRunTest {
protected:
    void SetUp() override {
        RestoreRunTest::SetUp();
        model_ = PatternInputModel();
        if (model_.empty())
            GTEST_SKIP() << "the installed model table holds no model that moves to a pattern input";
    }

    bool HasRecord() { return CalibrationRunRecord::Exists(*runMonitors.front()); }
    bool HasPreset() { return std::filesystem::exists(CalibrationPresetPath(*runMonitors.front())); }
    // True once reached holds, within a real-time limit.
    static bool WaitFor(const std::function<bool()>& reached, std::chrono::seconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (reached())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Sent(const std::string& line) const {
        const std::vector<std::string> sent = Received(0);
        return std::find(sent.begin(), sent.end(), line) != sent.end();
    }
    // The monitor takes the next input setting and refuses the one after it (LOCKED); the operator aborts the batch.
    void RefuseTheSecondInputSetting() {
        sim::FaultRule refuse;
        refuse.code = "INPS";
        refuse.dir = "set";
        refuse.fault = "locked";
        refuse.skip = 1;
        refuse.count = 1;
        hub.addFault(refuse);
        boxes.Answer(dispatchtest::Choice::Abort);
    }
    // A run whose positioning the operator cancels and whose monitor refuses the input to go back to: the run's
    // record stays on disk, with the monitor on the pattern input. Then the operator put the display's own pattern
    // on: the preset file says so, with the operator's input to return to.
    void LeaveARunThatDidNotPutTheMonitorBack() {
        RefuseTheSecondInputSetting();
        positionAnswer = ui::IDCANCEL;
        prompts_.AnswerMessage(ui::IDOK);
        ASSERT_FALSE(calibrationPage->RunCalibration(&runMonitors));
        ASSERT_THAT(MessageIds(), ElementsAre(kIdsStillPrepared));
        ASSERT_EQ(sim->get("INPS"), 2);
        ASSERT_TRUE(HasRecord());
        const std::string preset = CalibrationPresetPath(*runMonitors.front());
        std::filesystem::create_directories(std::filesystem::path(preset).parent_path());
        std::ofstream(preset, std::ios::binary) << kPatternOnPreset;
        platform::SetReadOnly(preset, true);
        hub.clearLog();
    }
    void SelectTheMonitor() {
        CPanelTreeCtrl& tree = calibrationPage->Tree();
        calibrationPage->OnItemClick(tree.FindItemByNumber(1, false), false);
    }
    std::string ReadPreset() const {
        std::ifstream in(CalibrationPresetPath(*runMonitors.front()), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static constexpr const char* kPatternOnPreset =
        "[CalibrationSection]\r\nType=5\r\n[PatternDisp]\r\nOn=1\r\nINPS=1\r\n";

    std::string model_;
};

// Where the second program is killed.
enum class Kill { DuringThePreparation, WhileTheEngineTunes };

// A killed run: the model its monitor is of, and where the program is killed.
struct KillCase {
    std::string model;
    Kill kill;
};

std::string KillName(const KillCase& c) {
    return TestName(c.model) +
           (c.kill == Kill::DuringThePreparation ? "_DuringThePreparation" : "_WhileTheEngineTunes");
}

void PrintTo(const KillCase& c, std::ostream* out) {
    *out << KillName(c);
}

// Both kills on the model whose run moves to the pattern input; a kill while the engine tunes on every other
// model the installed table calibrates with the display's own pattern.
std::vector<KillCase> KillCases() {
    std::vector<KillCase> cases;
    const std::string patternInput = PatternInputModel();
    if (!patternInput.empty())
        cases.push_back({patternInput, Kill::DuringThePreparation});
    for (const CalibratedModel& model : CalibratedModels()) {
        if (model.displayPattern)
            cases.push_back({model.name, Kill::WhileTheEngineTunes});
    }
    return cases;
}

class KilledRunTest : public UnfinishedRunTest, public ::testing::WithParamInterface<KillCase> {
protected:
    // The case names its model: none needs to move to a pattern input.
    void SetUp() override { RestoreRunTest::SetUp(); }
};

TEST_P(KilledRunTest, ARunKilledMidWayIsUndoneByCalibrationModeOff) {
    const Kill kill = GetParam().kill;
    const bool movesToPatternInput = CModelCode(GetParam().model.c_str(), 0).IsFamily7Model6();
    Open({GetParam().model, true, 1});
    const Snapshot before = TakeSnapshot(*sim);
    Click(CCalibrationDlg::kCalibrationModeOnId);
    ASSERT_TRUE(HasPreset());
    hub.clearLog();
    // The preparation is held halfway through reading the picture values: the monitor never answers the
    // contrast, so the program is killed with the values before it read and those after it not.
    if (kill == Kill::DuringThePreparation) {
        sim::FaultRule mute;
        mute.code = "CONT";
        mute.dir = "query";
        mute.fault = "silence";
        mute.count = -1;
        hub.addFault(mute);
    }

    platform::Process child;
    ASSERT_TRUE(child.Start(platform::PathAppend(platform::GetProgramFolder(), "calibration_run_child"),
                            {dataFolder_, programFolder_}));
    const bool reached = kill == Kill::DuringThePreparation
                             ? WaitFor([this] { return Sent("CONT????"); }, std::chrono::seconds(90))
                             : WaitFor([this] { return TuningBegun(); }, std::chrono::seconds(90));
    ASSERT_TRUE(child.Terminate());
    ASSERT_TRUE(reached) << "the second program's run never got where it is to be killed";
    hub.clearFaults();
    // Left prepared: some picture values read, the record on disk; no live run holds it.
    if (movesToPatternInput) {
        EXPECT_EQ(sim->get("INPS"), 2) << "on the pattern input";
    }
    ASSERT_TRUE(HasRecord());
    if (kill == Kill::DuringThePreparation) {
        EXPECT_THAT(Received(0), Contains("GAMM????")) << "read before the contrast";
        EXPECT_THAT(Received(0), Not(Contains("PRST0001")));
        EXPECT_THAT(Received(0), Not(Contains("UGRS0000")));
    } else {
        EXPECT_NE(TakeSnapshot(*sim).values["userGamma.0"], before.values.at("userGamma.0")) << "half-tuned";
    }
    hub.clearLog();

    prompts_.AnswerMessage(ui::IDOK);
    Click(CCalibrationDlg::kCalibrationModeOffId);
    ASSERT_THAT(MessageIds(), ElementsAre(kIdsPutBack));
    EXPECT_EQ(prompts_.Calls().back().message.text,
              "Monitor[001] has been put back to the settings it had before an unfinished calibration run.");
    EXPECT_THAT(Differences(before, TakeSnapshot(*sim)), IsEmpty());
    EXPECT_FALSE(HasRecord());
    EXPECT_FALSE(HasPreset());
    if (kill == Kill::DuringThePreparation) {
        // The engine never ran: its calibration is not written back, nor the user gamma selected anywhere.
        const std::vector<std::string> sent = Received(0);
        EXPECT_THAT(sent, Not(Contains("UGSV0000")));
        EXPECT_THAT(sent, Not(Contains("GAMM0004")));
    }
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledRunTest, ::testing::ValuesIn(KillCases()),
                         [](const auto& info) { return KillName(info.param); });

// A record left by a program from before the record named its calibration's form, whether the engine had begun,
// and the analogue input's clock, phase and position: it reads as such a program's runs wrote it, so that the
// monitor can still be put back.
TEST_F(UnfinishedRunTest, ARecordOfAnEarlierProgramIsReadAsItsRunsMeantIt) {
    Open({model_, true, 1});
    PANEL_DATA& monitor = *runMonitors.front();
    {
        ST_PREPARE_STATE prepare;
        ST_BACKLIGHT_STATE backlight;
        CalibrationRunRecord run;
        ASSERT_TRUE(run.Begin(monitor, false, &calibrationPage->WorkingData(), 2, &prepare, &backlight));
        prepare.power = 1;
        ASSERT_TRUE(run.Keep());
        run.End(false);
    }
    const std::string path = CalibrationRunRecord::RecordPath(monitor);
    ST_RUN_RECORD written;
    ASSERT_TRUE(CalibrationRunRecord::Read(monitor, &written));
    EXPECT_EQ(written.calibType, 2);
    EXPECT_EQ(written.prepare.calibrationChanged, 0);
    for (const char* key : {"CalibType", "CLCKA", "PHSEA", "HPOSA", "VPOSA", "CalibrationChanged"})
        ASSERT_TRUE(platform::DeleteProfileKey("Run", key, path));

    ST_RUN_RECORD earlier;
    ASSERT_TRUE(CalibrationRunRecord::Read(monitor, &earlier));
    EXPECT_EQ(earlier.calibType, 0) << "the form is told by the calibration file";
    EXPECT_EQ(earlier.prepare.calibrationChanged, 1) << "its calibration went back whenever it had one";
    EXPECT_EQ(earlier.prepare.power, 1);
    for (const int value : {earlier.prepare.clockA, earlier.prepare.phaseA, earlier.prepare.hposA, earlier.prepare.vposA})
        EXPECT_EQ(value, -1);

    ASSERT_TRUE(platform::WriteProfileString("Run", "CalibType", "7", path));
    EXPECT_FALSE(CalibrationRunRecord::Read(monitor, &earlier)) << "no such form";
    EXPECT_TRUE(CalibrationRunRecord::Remove(monitor));
}

TEST_F(UnfinishedRunTest, ARestorationRefusedOnceIsReportedAndTheNextSelectionPutsTheMonitorBack) {
    Open({model_, true, 1});
    atTuning = AtTuning::Cancel;
    const Snapshot before = TakeSnapshot(*sim);
    // The first input setting (to the pattern input) goes through; the one back to the operator's is refused.
    RefuseTheSecondInputSetting();
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK); // the engine's "Cancelled.", then the page's word

    EXPECT_FALSE(calibrationPage->RunCalibration(&runMonitors));
    ASSERT_THAT(MessageIds(), ElementsAre(0, kIdsStillPrepared));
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
    EXPECT_THAT(MessageIds(), ElementsAre(0, kIdsStillPrepared, kIdsPutBack));
    EXPECT_THAT(Differences(before, TakeSnapshot(*sim)), IsEmpty());
    EXPECT_FALSE(HasRecord());
    EXPECT_EQ(boxes.Seen().size(), 1u);
}

// The display pattern the operator had on ends when the selection puts the monitor back. First the input to return to
// from it is refused: the monitor is not back, so the run's record stays and the operator is told so, not that it
// was put back. At the next selection the pattern ends, but another program holds the preset file, which cannot
// record that: the operator is told as after a run, and the file still counts the pattern on with its input, so
// that a later OFF ends it the same way.
TEST_F(UnfinishedRunTest, APatternEndOnSelectionIsCountedOnlyWhenItWasSentAndRecorded) {
    Open({model_, true, 1});
    const Snapshot before = TakeSnapshot(*sim);
    LeaveARunThatDidNotPutTheMonitorBack();
    RefuseTheSecondInputSetting(); // the settings' way back from the pattern input goes through
    prompts_.AnswerMessage(ui::IDOK);

    SelectTheMonitor();
    EXPECT_THAT(MessageIds(), ElementsAre(kIdsStillPrepared, kIdsStillPrepared));
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_TRUE(HasRecord());
    EXPECT_EQ(ReadPreset(), kPatternOnPreset);

    const int held = ::open(CalibrationPresetPath(*runMonitors.front()).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDOK);
    SelectTheMonitor();
    ::close(held);
    EXPECT_THAT(MessageIds(), ElementsAre(kIdsStillPrepared, kIdsStillPrepared, kIdsPutBack, 62320));
    EXPECT_EQ(prompts_.Calls().back().message.text,
              "The preset file could not record that the display pattern of Monitor[001] is off, so it still counts "
              "as on.");
    EXPECT_EQ(prompts_.Calls().back().Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(ReadPreset(), kPatternOnPreset);
    EXPECT_FALSE(HasRecord()) << "the monitor itself went back";
    EXPECT_THAT(Differences(before, TakeSnapshot(*sim)), IsEmpty());
}

} // namespace
} // namespace restoretest
