// The script engine against a simulated monitor and the simulated instrument: each keyword, loops, the choice
// of the script, the line codes with their messages, "if", and the cancel question asked by a step.
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "tests/calibration-script/EngineFixture.h"
#include "tests/calibration-script/RecordedSteps.h"

#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using Strings = std::vector<std::string>;

// Runs small calibration scripts through the engine and checks the result, the boxes shown, the
// commands sent and the notices posted to the window. RunScript returns 0 for success, -1 when a
// line fails, and 1 when no script could be loaded or the operator quit. Keywords the engine
// leaves to installed steps come from RecordedSteps, where wbchk and lvchk return the code written
// in the script, so a test can produce any outcome of a check. Expected boxes must be given their
// answers before the run, and boxes and notices pile up over several runs unless a test clears
// them.
class ScriptEngine : public EngineFixture {
protected:
    // The engine keeps a pointer, so steps_ has to live as long as scripts are run. Its
    // pressCancel is null here, and a script with presscancel would need it set first.
    ScriptEngine() { engine_.SetSteps(&steps_); }
    RecordedSteps steps_;
};

TEST_F(ScriptEngine, SendsCommandsAndComparesTheReplies) {
    // The comment line is passed over and dispstep ignores its extra fields. Each comreceive
    // compares the reply to the command just before it: OK after a write, the value 20 after a
    // query.
    EXPECT_EQ(RunScript("// backlight first\n"
                        "dispstep,\"set the backlight\",x\n"
                        "comsendcommand,0,VLMP0020\n"
                        "comreceive,0,OK\n"
                        "comsendcommand,0,VLMP????\n"
                        "comreceive,0,20\n"),
              0);
    EXPECT_EQ(monitor_.get("VLMP"), 20);
    EXPECT_EQ(Sent(), (Strings{"VLMP0020", "VLMP????"}));
    EXPECT_EQ(engine_.Reply(), "20");
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(ScriptEngine, AReplyOtherThanExpectedStopsWithItsMessage) {
    monitor_.set("VLMP", 5);
    AnswerBoxes(1);
    // The monitor answers 5 where 6 is expected. The write in the third line would show up in
    // Sent() if the run went on.
    EXPECT_EQ(RunScript("comsendcommand,0,VLMP????\ncomreceive,0,6\ncomsendcommand,0,VLMP0001\n"), -1);
    EXPECT_EQ(BoxTexts(),
              Strings{"Communication failure. Respondency doesn't match expected value. comreceive(CODE=026)"});
    EXPECT_EQ(Sent(), Strings{"VLMP????"}) << "the script stopped";
    const ui::PromptCall box = prompts_.Calls().at(0);
    EXPECT_EQ(box.message.owner, &window_);
    EXPECT_EQ(box.message.type, ui::MB_OK | ui::MB_TOPMOST);
}

TEST_F(ScriptEngine, AFailedSendShowsBothMessages) {
    monitor_.addFault(Fault("VLMP", "set", "err", -1));
    AnswerBoxes(2);
    EXPECT_EQ(RunScript("comsendcommand,0,VLMP0020\ndispstep\n"), -1);
    // The send reports its own failure first, then the script line reports it again with its
    // keyword.
    EXPECT_EQ(BoxTexts(), (Strings{"Fail to send command.(CODE=004)",
                                   "Communication failure. Respondency doesn't match expected value. "
                                   "comsendcommand(CODE=026)"}));
    EXPECT_EQ(linkBoxes_.Count(), 1u) << "the connection library's own box";
}

TEST_F(ScriptEngine, ReadsTheBacklightValue) {
    monitor_.set("BCLB", 23);
    EXPECT_EQ(RunScript("readbright\n"), 0);
    EXPECT_EQ(engine_.BacklightValue(), 23);
    EXPECT_EQ(Sent(), Strings{"BCLB????"});

    // Only queries of BCLB fail from here on, so the value 23 from the first run is the one at
    // stake.
    monitor_.addFault(Fault("BCLB", "query", "err", -1));
    AnswerBoxes(2);
    EXPECT_EQ(RunScript("readbright\n"), -1);
    EXPECT_EQ(BoxTexts(), (Strings{"Fail to send command.(CODE=005)",
                                   "Communication failure. Respondency doesn't match expected value. "
                                   "readbright(CODE=026)"}));
    EXPECT_EQ(engine_.BacklightValue(), 23) << "a failed read keeps the value";
}

TEST_F(ScriptEngine, LoopsRunTheirBodyTheCountedTimes) {
    // The count is tested at loopend, after the body, so a count of 0 still runs it once. In the
    // fourth case loop,1,9 runs three times, not nine: with 1 in the first field the 9 is not used
    // as the count. The last case shows that a finished loop leaves nothing behind for the next.
    const struct {
        const char* script;
        std::vector<long> progress;
    } cases[] = {
        {"loop,0,3\nshowprogress,1\nloopend\n", {1, 1, 1}},
        {"loop,0,0\nshowprogress,1\nloopend\n", {1}},
        {"loop,0,1\nshowprogress,1\nloopend\n", {1}},
        {"loop,0,3\nshowprogress,1\nloopend\nloop,1,9\nshowprogress,2\nloopend\n", {1, 1, 1, 2, 2, 2}},
        {"loop,0,2\nshowprogress,1\nloopend\nloop,0,1\nshowprogress,2\nloopend\nshowprogress,3\n", {1, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // Notices from the previous script would otherwise be counted as turns of this one.
        window_.notices.clear();
        EXPECT_EQ(RunScript(c.script), 0);
        std::vector<long> progress;
        for (const Notice& notice : window_.notices) {
            EXPECT_EQ(notice.code, PATTERN_NOTIFY_PROGRESS);
            progress.push_back(notice.value);
        }
        EXPECT_EQ(progress, c.progress);
    }
}

TEST_F(ScriptEngine, LoopsOutsideTheirTableStopWithTheOutOfRangeCode) {
    // Each of these loops is closed before the next begins, yet 21 of them overrun the table: a
    // finished loop keeps its place. A loopend with no loop before it is the opposite end of the
    // same check.
    std::string manyLoops;
    for (int i = 0; i < 21; ++i)
        manyLoops += "loop,0,1\nloopend\n";
    for (const std::string& script : {std::string("dispstep\nloopend\n"), manyLoops}) {
        AnswerBoxes(1);
        EXPECT_EQ(RunScript(script), -1);
    }
    EXPECT_EQ(BoxTexts(),
              (Strings{"The line is out of a range. loopend(CODE=040)", "The line is out of a range. loop(CODE=040)"}));
}

TEST_F(ScriptEngine, LineCodesStopOrGoOnWithTheirMessages) {
    // A code can stop the run or let it go on, and the last line's code decides the result: lvchk
    // with 36 gives 0 when dispstep follows but -1 as the last line. Keywords are case-sensitive,
    // an empty line is an unknown keyword, and a script of comments alone fails without a box.
    // Code 6 holds its message back, so it appears after that of the later wbchk. The text of mbox
    // is shown as written, with its percent signs never treated as a format.
    const struct {
        const char* script;
        int result;
        Strings boxes;
    } cases[] = {
        {"stop\ndispstep\n", -1, {"Stop command. stop(CODE=024)"}},
        {"dispstep\n\ndispstep\n", -1, {"Can not find command definition. (CODE=025)"}},
        {"Stop\n", -1, {"Can not find command definition. Stop(CODE=025)"}},
        {"dispstep\n\"//skipped\",x\n", 0, {}},
        {"// only a comment\n", -1, {}},
        {"lvchk,0,0,36\ndispstep\n", 0, {"Time-out error for brightness adjustment (within spec.) lvchk(CODE=041)"}},
        {"dispstep\nlvchk,0,0,36\n", -1, {"Time-out error for brightness adjustment (within spec.) lvchk(CODE=041)"}},
        {"lvchk,0,0,40\n", -1, {"Fail to check brightness. lvchk(CODE=045)"}},
        {"lvchk,0,0,99\n", -1, {}},
        {"lvchk,0,0,17\ndispstep\n", 0, {}},
        {"wbchk,0,0,9\ndispstep,last line\n", -1, {"WB inspection failure. wbchk(CODE=033)", "dispstep,last line"}},
        {"lvchk,0,0,6\nwbchk,0,0,4\n",
         -1,
         {"Sensor measuring failure. wbchk(CODE=029)", "WB調整タイムアウト(検査スペックには入っている)。lvchk"}},
        {"mbox,\"50%s done %n %d\"\n", 0, {"50%s done %n %d(CODE=046)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        // A fresh set of prompts for each case takes the boxes in place of prompts_, so the
        // comparison sees this script's boxes only.
        ui::ScriptedPrompts prompts;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            prompts.AnswerMessage(ui::IDOK);
        EXPECT_EQ(RunScript(c.script), c.result);
        Strings texts;
        for (const ui::PromptCall& call : prompts.Calls())
            texts.push_back(call.message.text);
        EXPECT_EQ(texts, c.boxes);
    }
}

TEST_F(ScriptEngine, AFailedWhiteCheckSetsTheOutOfRangeFlags) {
    // A leftover from an earlier run, to show that the start of a script clears it.
    data_.GetResult().SetBrightnessState(1);
    AnswerBoxes(1);
    EXPECT_EQ(RunScript("wbchk,0,0,7\n"), -1);
    EXPECT_EQ(BoxTexts(), Strings{"Can not do WB adjustment. (adjustment retry over. out of spec.) wbchk(CODE=031)"});
    // Code 7 from a white check marks both white and gamma as out of range, besides showing its
    // message.
    EXPECT_EQ(data_.GetResult().GetWhiteOutOfRange(), 1);
    EXPECT_EQ(data_.GetResult().GetGammaOutOfRange(), 1);
    EXPECT_EQ(data_.GetResult().GetBrightnessState(), 0) << "cleared when the script started";
}

TEST_F(ScriptEngine, IfForgivesOnlyAFailedCheckOrTuning) {
    // A forgiven check shows no message of its own; the box in the first two cases belongs to the
    // if line, which is then not found as a keyword. Code 50 means the operator quit, so it ends
    // the run with 1 and without a box. A wrong reply and stop keep their own messages, as if does
    // not apply to them.
    const struct {
        const char* script;
        int result;
        Strings boxes;
    } cases[] = {
        {"wbchk,0,0,9\nif\n", -1, {"Can not find command definition. if(CODE=025)"}},
        {"wbchk,0,0,9\nif\nif\n", -1, {"Can not find command definition. if(CODE=025)"}},
        {"wbchk,0,0,50\nif\ndispstep\n", 1, {}},
        {"comsendcommand,0,VLMP????\ncomreceive,0,X\nif\n",
         -1,
         {"Communication failure. Respondency doesn't match expected value. comreceive(CODE=026)"}},
        {"stop\nif\n", -1, {"Stop command. stop(CODE=024)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        ui::ScriptedPrompts prompts;
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            prompts.AnswerMessage(ui::IDOK);
        EXPECT_EQ(RunScript(c.script), c.result);
        Strings texts;
        for (const ui::PromptCall& call : prompts.Calls())
            texts.push_back(call.message.text);
        EXPECT_EQ(texts, c.boxes);
    }
}

TEST_F(ScriptEngine, IfForgivesAFailedReadingButNotAnInstrumentAlarm) {
    // A white patch gives the instrument light to read, so the reading fails only because of the
    // switch below.
    monitor_.setPcSource(1, 255, 255, 255);
    colorimeter_.setSwitch("failNext", "1");
    AnswerBoxes(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunScript("tuna_ug\nif\n"), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(BoxTexts(), Strings{"Can not find command definition. if(CODE=025)"}) << "the failed tuning was forgiven";

    // The alarm belongs to this type of instrument, so it takes the place of the fixture's own for
    // the second half.
    CCalibratorColormunkiXrite munki;
    ASSERT_TRUE(munki.Open());
    g_pCalibrator = &munki;
    colorimeter_.setSwitch("alarmNext", "1");
    AnswerBoxes(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunScript("tuna_ug\nif\n"), -1);
    testing::internal::GetCapturedStdout();
    // Put back before munki is destroyed at the end of the test.
    g_pCalibrator = instrument_.get();
    EXPECT_EQ(colormunkiAlarms_, 1);
    // tuna_ug returns 7 for any failed reading, but after an alarm that code stands in spite of
    // the if and brings its message and the out-of-range flag. BoxTexts() still holds the box of
    // the first run, hence back().
    EXPECT_EQ(BoxTexts().back(), "Can not do WB adjustment. (adjustment retry over. out of spec.) tuna_ug(CODE=031)");
    EXPECT_EQ(data_.GetResult().GetWhiteOutOfRange(), 1);
}

TEST_F(ScriptEngine, KeywordsOfStepsNotInstalledAreNotDefined) {
    // The engine accepts having no steps at all; a keyword it does not know itself then ends as
    // undefined.
    engine_.SetSteps(nullptr);
    AnswerBoxes(1);
    EXPECT_EQ(RunScript("readwbini_ug\n"), -1);
    EXPECT_EQ(BoxTexts(), Strings{"Can not find command definition. readwbini_ug(CODE=025)"});
}

TEST_F(ScriptEngine, WaitsColourPatchesAndProgress) {
    const std::uint64_t slept = clock_.SleptMilliseconds();
    EXPECT_EQ(RunScript("wait,1500\ncolorpat,128,64,32\nshowprogress,40\n"), 0);
    EXPECT_EQ(clock_.SleptMilliseconds() - slept, 1500u + 1000u) << "the wait and the second after the patch";
    // The status text comes before the colour. The colour is packed with red in the lowest byte:
    // 128, 64, 32 are 0x80, 0x40, 0x20 and make 0x204080.
    EXPECT_EQ(window_.notices, (std::vector<Notice>{{PATTERN_NOTIFY_STATUS, 0, "Displaying color RGB=128 64 32"},
                                                    {PATTERN_NOTIFY_COLOR, 0x204080, ""},
                                                    {PATTERN_NOTIFY_PROGRESS, 40, ""}}));
    EXPECT_EQ(monitor_.display().sourceRgb, (std::array<int, 3>{128, 64, 32}));

    window_.notices.clear();
    AnswerBoxes(2);
    // 256 is one above the highest component. It is refused before the window is told anything,
    // and both the patch and the script line report it.
    EXPECT_EQ(RunScript("colorpat,256,0,0\n"), -1);
    EXPECT_EQ(BoxTexts(), (Strings{"colorpat parameter is invalid.(CODE=112)",
                                   "Communication failure. Time-out error. colorpat(CODE=027)"}));
    EXPECT_TRUE(window_.notices.empty());
}

TEST_F(ScriptEngine, TheTenBitModeOutlivesTheRun) {
    EXPECT_EQ(RunScript("set10bit\n"), 0);
    // A run without either bit keyword must leave the mode alone; only set08bit takes it back.
    EXPECT_EQ(RunScript("dispstep\n"), 0);
    EXPECT_EQ(engine_.TenBitMode(), 1);
    EXPECT_EQ(RunScript("set08bit\n"), 0);
    EXPECT_EQ(engine_.TenBitMode(), 0);
}

TEST_F(ScriptEngine, TheScriptComesFromTheModelsCalibrationType) {
    // Type 0 has no script, type 1 uses the one named in pointScriptName, and type 2 picks one by
    // pattern source and gray step. The boxes of all the failing runs are compared together at the
    // end, in the order of the runs.
    model_.calibType = 0;
    AnswerBoxes(1);
    EXPECT_EQ(RunScript("dispstep\n"), 1);

    model_.calibType = 1;
    model_.pointScriptName = "missing.csv";
    AnswerBoxes(1);
    EXPECT_EQ(RunScript("dispstep\n"), 1);

    model_.calibType = 2;
    model_.pcGamma[4].script = "pc16.csv";
    model_.internalGamma[4].script = "in16.csv";
    WriteScript("showprogress,16\n", "pc16.csv");
    WriteScript("showprogress,17\n", "in16.csv");
    const struct {
        int patternSource;
        int index;
        int result;
    } runs[] = {{0, 4, 0}, {1, 4, 0}, {1, 5, 1}};
    for (const auto& run : runs) {
        job_.patternSource = run.patternSource;
        job_.grayStepIndex = run.index;
        if (run.result != 0)
            AnswerBoxes(1);
        // The dispstep text is not what runs here: the progress values 16 and 17 come from the two
        // files written above.
        EXPECT_EQ(RunScript("dispstep\n"), run.result);
    }
    EXPECT_EQ(window_.Codes(), (std::vector<int>{PATTERN_NOTIFY_PROGRESS, PATTERN_NOTIFY_PROGRESS}));
    EXPECT_EQ(window_.notices[0].value, 16);
    EXPECT_EQ(window_.notices[1].value, 17);

    model_.calibType = 1;
    model_.pointScriptName = "test.csv";
    AnswerBoxes(1);
    // The second line has 9 + 100 = 109 characters, more than a line may have. The result is 1 and
    // not -1 because the script is turned down while it is read, and the message names the line
    // and the file.
    EXPECT_EQ(RunScript("dispstep\ndispstep," + std::string(100, 'x') + "\n"), 1);
    EXPECT_EQ(BoxTexts(), (Strings{"Adjustment method of this model has not been defined.(CODE=023)",
                                   "Can not find scenario file for adjustment.(CODE=021)",
                                   "Can not find scenario file for adjustment.(CODE=022)",
                                   "The line is out of a range. line 2 of " + programFolder_ +
                                       "/CalibrationScript/test.csv(CODE=040)"}));
}

TEST_F(ScriptEngine, ACancelIsAskedByTheNextStepThatTalksToTheMonitor) {
    // The press only sets a flag; the question is asked when comsendcommand is about to use the
    // link.
    cancel_ = 1;
    cancelAnswers_ = {CMultiCalibrationCancelDlg::kCancelId};
    EXPECT_EQ(RunScript("comsendcommand,0,VLMP0020\n"), 0) << "Cancel lets the run go on";
    EXPECT_EQ(monitor_.get("VLMP"), 20);
    EXPECT_EQ(window_.Codes(), std::vector<int>{PATTERN_NOTIFY_CANCELED});
    // The flag is taken back when the operator chooses to continue, or the next step would ask
    // again.
    EXPECT_EQ(cancel_, 0) << "one press, one question";

    window_.notices.clear();
    cancel_ = 1;
    // The OK button of this dialog confirms quitting, so the run ends with 1 and the value 21 is
    // not sent.
    cancelAnswers_ = {CMultiCalibrationCancelDlg::kOkId};
    EXPECT_EQ(RunScript("comsendcommand,0,VLMP0021\ndispstep\n"), 1);
    EXPECT_EQ(monitor_.get("VLMP"), 20) << "nothing sent after the operator quit";
    EXPECT_EQ(window_.Codes(), std::vector<int>{PATTERN_NOTIFY_ABORTED});

    std::atomic<int> quitAll = 0;
    job_.pQuitAll = &quitAll;
    // Mode 1 changes both the caption and the buttons, adding the choice between quitting this
    // monitor's run and quitting all. The cancel flag is not set again here: it still stands from
    // the run that was quit, so readbright asks.
    job_.mode = 1;
    cancelAnswers_ = {CMultiCalibrationCancelDlg::kQuitAllId};
    EXPECT_EQ(RunScript("readbright\n"), 1);
    // Quitting all is passed on through the job's pointer, which lets a caller with several jobs
    // see it.
    EXPECT_EQ(quitAll, 1);
    ASSERT_EQ(cancelQuestions_.size(), 3u);
    using Dlg = CMultiCalibrationCancelDlg;
    EXPECT_EQ(cancelQuestions_[0].caption, "Calibration");
    EXPECT_EQ(cancelQuestions_[0].visibleButtons, (std::vector<int>{Dlg::kOkId, Dlg::kCancelId}));
    EXPECT_EQ(cancelQuestions_[2].caption, "Measurement");
    EXPECT_EQ(cancelQuestions_[2].visibleButtons,
              (std::vector<int>{Dlg::kCancelId, Dlg::kQuitAllId, Dlg::kQuitThisId}));
    EXPECT_TRUE(BoxTexts().empty());
}

class ScriptEngineWithId : public EngineFixture {
protected:
    // The second argument gives the monitor an id. No steps are installed, so scripts here can use
    // only the engine's own keywords.
    ScriptEngineWithId() : EngineFixture("QVR-7709", 1) {}
};

TEST_F(ScriptEngineWithId, TheNewProtocolsReplyReadsAsOk) {
    monitor_.set("VLMP", 7);
    // The query is answered with OK although the value is 7, so a script that expects the number
    // cannot be used in this form.
    EXPECT_EQ(RunScript("comsendcommand,0,VLMP????\ncomreceive,0,OK\n"), 0);
    EXPECT_EQ(engine_.Reply(), "OK");

    // With this setting the value itself comes through, and the same script now fails because 7 is
    // not OK.
    theAppSettings.CommunicateNP = 1;
    AnswerBoxes(1);
    EXPECT_EQ(RunScript("comsendcommand,0,VLMP????\ncomreceive,0,OK\n"), -1);
    EXPECT_EQ(engine_.Reply(), "7");
}

} // namespace
} // namespace enginetest
