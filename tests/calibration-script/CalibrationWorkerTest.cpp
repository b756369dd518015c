// The calibration worker end to end: the notices it posts, in order, for a success, a connection failure, a
// cancel before and during the run, a cancel after the last check, a script error and an instrument alarm; what
// it sends to the monitor and reads into the record; the instrument's status light.
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"
#include "tests/calibration-script/EngineFixture.h"
#include "tests/calibration-script/RecordedSteps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;
using ::testing::Pair;
using Strings = std::vector<std::string>;

// Runs the calibration thread function on a worker thread against the simulated monitor, then
// compares its return value, job_.result, the notices, the commands the monitor received and the
// instrument's light. Run writes the script, and the fixture's loop delivers notices and answers
// dialogs until the worker ends. The recorded steps note the kind of each final measurement and
// let a case press cancel or choose the final code. The instrument is reached through the global
// g_pCalibrator, so a case changes instruments by pointing it elsewhere before the run.
class CalibrationWorker : public EngineFixture {
protected:
    // The Spyder3 kind, whose status light reaches the simulator.
    CalibrationWorker() {
        // The base constructor has already run and put its i1 instrument in g_pCalibrator; the
        // lines below replace it.
        engine_.SetSteps(&steps_);
        spyder_.Open();
        g_pCalibrator = &spyder_;
    }
    unsigned Run(const std::string& script) {
        WriteScript(script);
        // No case expects 99, so a thread function that did not run would show.
        unsigned returned = 99;
        RunOnWorker([&] { returned = CalibrationThreadProc(&job_, engine_); });
        return returned;
    }
    RecordedSteps steps_;
    CCalibratorSpyder3 spyder_;
};

TEST_F(CalibrationWorker, ACalibrationEndsWithTheFinalMeasurement) {
    sim::FaultRule entry = Fault("WBLE", "query", "value"); // the monitor is still in its level entry
    // With 1 as the answer the run sends WBLE0000 before WBED0000; the cancel and script error
    // cases set no such answer, and their lists lack that command.
    entry.text = "1";
    monitor_.addFault(entry);
    EXPECT_EQ(Run("colorpat,0,0,0\nshowprogress,50\n"), 0u);
    EXPECT_EQ(job_.result, 0);
    EXPECT_EQ(window_.Codes(), (std::vector<int>{PATTERN_NOTIFY_STATUS, PATTERN_NOTIFY_COLOR, PATTERN_NOTIFY_PROGRESS,
                                                 PATTERN_NOTIFY_PROGRESS, PATTERN_NOTIFY_STATUS, PATTERN_NOTIFY_COLOR,
                                                 PATTERN_NOTIFY_FINISHED}));
    // Notice 3 is the second progress notice. The script has one showprogress line, with 50, so
    // the 90 comes from the run itself.
    EXPECT_EQ(window_.notices[3].value, 90);
    EXPECT_EQ(steps_.kinds, std::vector<FinalMeasurement>{FinalMeasurement::CalibratedPcPatterns});
    // The script leaves a black patch, so a reading near 450 also shows that the second colour
    // notice was painted on the monitor before the instrument read it.
    EXPECT_NEAR(steps_.whiteY, 450.0, 1.0) << "the final reading saw the white patch";
    EXPECT_EQ(Sent(), (Strings{"WBST0000", "WBLE????", "WBLE0000", "WBED0000", "WBLP????", "WBRP????", "WBGP????",
                               "WBBP????"}));
    ASSERT_EQ(data_.GetPositionNum(), 6);
    EXPECT_EQ(data_.GetPoints()[5].Position, 1023);
    EXPECT_EQ(data_.GetPoints()[1].LevelG, 128);
    EXPECT_THAT(colorimeter_.leds(), ElementsAre(Pair(2, 0), Pair(1, 1000)));
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CalibrationWorker, AMonitorThatDoesNotAnswerTheEntryQueryKeepsNoPoints) {
    monitor_.addFault(Fault("WBLE", "query", "err", -1));
    EXPECT_EQ(Run("dispstep\n"), 0u);
    EXPECT_EQ(job_.result, 0) << "the run goes on";
    EXPECT_THAT(Sent(), Not(Contains("WBED0000")));
    EXPECT_THAT(Sent(), Not(Contains("WBLP????")));
    ASSERT_EQ(data_.GetPositionNum(), 6);
    // The successful run has 1023 in this point; the 0 shows that nothing was read into it.
    EXPECT_EQ(data_.GetPoints()[5].Position, 0);
}

TEST_F(CalibrationWorker, AConnectionFailureFinishesAtOnce) {
    panel_.dataPort = 1; // nothing listens there
    EXPECT_EQ(Run("dispstep\n"), 1u);
    // The return value and job_.result are separate answers: 1 with -1 for a failed connection, 1
    // with 1 for a cancel before the run, 0 with 1 for a cancel inside the script, and 0 with -1
    // for a script error.
    EXPECT_EQ(job_.result, -1);
    EXPECT_EQ(window_.Codes(), std::vector<int>{PATTERN_NOTIFY_FINISHED});
    EXPECT_TRUE(colorimeter_.leds().empty());
    EXPECT_EQ(linkBoxes_.Count(), 1u) << "the connection library said why";
}

TEST_F(CalibrationWorker, ACancelBeforeTheRunEndsItWithoutAQuestion) {
    cancel_ = 1;
    EXPECT_EQ(Run("comsendcommand,0,VLMP0020\n"), 1u);
    EXPECT_EQ(job_.result, 1);
    EXPECT_EQ(window_.Codes(), std::vector<int>{PATTERN_NOTIFY_FINISHED});
    EXPECT_TRUE(cancelQuestions_.empty());
    EXPECT_TRUE(Sent().empty());
    // The light still gets both its settings although no command is sent, whereas a failed
    // connection leaves this list empty.
    EXPECT_THAT(colorimeter_.leds(), ElementsAre(Pair(2, 0), Pair(1, 1000)));
}

TEST_F(CalibrationWorker, ACancelDuringTheScriptEndsTheRunAfterTheQuestion) {
    // The presscancel line sets cancel_ through this pointer. The run stops before the next line,
    // so VLMP0020 is missing from the commands below.
    steps_.pressCancel = &cancel_;
    cancelAnswers_ = {CMultiCalibrationCancelDlg::kOkId};
    EXPECT_EQ(Run("presscancel\ncomsendcommand,0,VLMP0020\n"), 0u);
    EXPECT_EQ(job_.result, 1);
    EXPECT_EQ(window_.Codes(), (std::vector<int>{PATTERN_NOTIFY_ABORTED, PATTERN_NOTIFY_FINISHED}));
    ASSERT_EQ(cancelQuestions_.size(), 1u);
    EXPECT_EQ(Sent(), (Strings{"WBST0000", "WBLE????", "WBED0000", "WBED0000"})) << "the entry is left again";
    EXPECT_TRUE(steps_.kinds.empty());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(CalibrationWorker, ACancelAfterTheLastCheckStillEndsAsDone) {
    // The flag is raised too late for the run to look at it, so the result stays 0 and no question
    // appears.
    steps_.cancelAfterFinal = &cancel_;
    EXPECT_EQ(Run("dispstep\n"), 0u);
    EXPECT_EQ(job_.result, 0);
    const std::vector<int> codes = window_.Codes();
    EXPECT_EQ(codes.back(), PATTERN_NOTIFY_FINISHED);
    // A late cancel must not add a second end notice.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), PATTERN_NOTIFY_FINISHED), 1);
    EXPECT_TRUE(cancelQuestions_.empty());
}

TEST_F(CalibrationWorker, AScriptErrorEndsTheEntryAndTheRun) {
    // The script error raises one message box, so its OK is queued before the run starts.
    AnswerBoxes(1);
    EXPECT_EQ(Run("stop\n"), 0u);
    EXPECT_EQ(job_.result, -1);
    EXPECT_EQ(window_.Codes(), std::vector<int>{PATTERN_NOTIFY_FINISHED});
    EXPECT_EQ(Sent(), (Strings{"WBST0000", "WBLE????", "WBED0000", "WBED0000"}));
    EXPECT_TRUE(steps_.kinds.empty()) << "no final measurement";
}

TEST_F(CalibrationWorker, AFailedFinalMeasurementFailsTheRun) {
    // The 3 is not passed on: both job_.result and the return value become 1.
    steps_.finalCode = 3;
    EXPECT_EQ(Run("dispstep\n"), 1u);
    EXPECT_EQ(job_.result, 1);
    EXPECT_EQ(window_.Codes().back(), PATTERN_NOTIFY_FINISHED);
    EXPECT_TRUE(BoxTexts().empty()) << "a calibration shows no sensor box of its own";
}

TEST_F(CalibrationWorker, AMeasurementTellsASensorDefectButNotAnAlarm) {
    job_.mode = 1;
    CCalibratorColormunkiXrite munki;
    ASSERT_TRUE(munki.Open());
    const struct {
        CCalibrator* instrument;
        const char* fault; // the colorimeter's switch for the final reading, or none
        int result;
        unsigned returned;
        Strings boxes;
    } cases[] = {
        {&munki, nullptr, 0, 0u, {}},
        {&munki, "alarmNext", 1, 1u, {}},
        {&spyder_, "failNext", 1, 1u, {"Sensor respondency defect"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // Each round has its own prompts, so the texts compared below come from that round alone.
        ui::ScriptedPrompts prompts;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            prompts.AnswerMessage(ui::IDOK);
        // The rounds share one fixture, so the notices, the monitor's log, the result and the
        // recorded kinds of the round before have to be cleared.
        window_.notices.clear();
        hub.clearLog();
        job_.result = 0;
        steps_.kinds.clear();
        g_pCalibrator = c.instrument;
        if (c.fault)
            colorimeter_.setSwitch(c.fault, "1");
        testing::internal::CaptureStdout();
        // If the script were run, stop would give a result of -1, as in the script error case.
        EXPECT_EQ(Run("stop\n"), c.returned) << "a measurement runs no script";
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(job_.result, c.result);
        EXPECT_EQ(steps_.kinds, std::vector<FinalMeasurement>{FinalMeasurement::PcPatterns});
        EXPECT_EQ(window_.Codes().back(), PATTERN_NOTIFY_FINISHED);
        // Apart from the power query that Sent leaves out, a measurement sends the monitor
        // nothing.
        EXPECT_TRUE(Sent().empty());
        Strings texts;
        for (const ui::PromptCall& call : prompts.Calls())
            texts.push_back(call.message.text);
        EXPECT_EQ(texts, c.boxes);
    }
    // The alarm is a dialog of its own, counted by the fixture, which is why the alarm round
    // expects no message box.
    EXPECT_EQ(colormunkiAlarms_, 1) << "the instrument showed its own alarm";

    // With pattern source 1 the same measurement asks for DisplayPatterns instead of PcPatterns.
    job_.patternSource = 1;
    steps_.kinds.clear();
    Run("stop\n");
    EXPECT_EQ(steps_.kinds, std::vector<FinalMeasurement>{FinalMeasurement::DisplayPatterns});
}

} // namespace
} // namespace enginetest
