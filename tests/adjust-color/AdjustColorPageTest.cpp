// The colour adjustment page in a host window, offscreen, over its own monitor tree and data folder, against
// simulated LAN monitors: the white balance check on selection, the weaken buttons, undo and redo, saving and
// cancelling, the unsaved-changes question, the test patterns and multi mode, with the lines on the wire.
#include "AdjustColorPageFixture.h"

namespace adjusttest {
namespace {

TEST_F(AdjustColorPageTest, AUserMonitorIsReadAndItsGainsShownWithoutAQuestion) {
    AddUserMonitors(1, kPatternModel, {200, 210, 220});
    monitors[0].sim->set("VLMP", 20);
    // This model is not the one whose gamma counts, so gamma 4 must raise no question here; the
    // check table below shows the same value asking one on the other model.
    monitors[0].sim->set("GAMM", 4); // user gamma matters only on the family-7 model 6
    OpenDialog();
    EXPECT_FALSE(dialog->IsMultiMode());
    EXPECT_FALSE(Visible(Dlg::kWeakenRedId));
    EXPECT_EQ(Text(Dlg::kMessageId), std::string(38, ' ') + "Please select monitor.");
    EXPECT_FALSE(Enabled(Dlg::kBrightSliderId));

    Choose(1);
    // The two read batches follow each other with no set line between them: CTMP is already 99, so
    // the check has nothing to switch before it reads Bright and the three gains.
    EXPECT_EQ(Received(0), Join({kCheckReads, kContrastReads}));
    EXPECT_TRUE(prompts_.Calls().empty());
    EXPECT_TRUE(Visible(Dlg::kWeakenRedId));
    EXPECT_TRUE(Visible(Dlg::kSaveChangesId));
    EXPECT_FALSE(Visible(Dlg::kMessageId));
    EXPECT_EQ(ShownGains(), (RGB_CONTRAST{200, 210, 220}));
    EXPECT_EQ(Text(Dlg::kBrightEditId), "20");
    EXPECT_EQ(UndoButtons(), "---");
    EXPECT_TRUE(Enabled(Dlg::kBrightSliderId));
    EXPECT_TRUE(Enabled(Dlg::kPatternWhiteId));
    EXPECT_FALSE(Enabled(Dlg::kLevelRedEditId)) << "the level rows wait for USER or GRAY";
}

// The white balance check on selection: questions, answers and what goes out.
struct CheckCase {
    const char* name;
    const char* model;
    // Start values put into the simulated monitor before the selection. CTMP 99 is the USER
    // preset, so a case with 13 has to be asked about.
    int ctmp, gamm, bmod, inps;
    std::vector<int> answers; // to the questions, in order
    // Ids are compared in order, which also pins which question comes first when two apply: the
    // sRGB one (7829) before the preset one (7820).
    std::vector<int> asked;   // string ids of the questions
    Strings sent;             // after the four reads, before the Bright and gain reads
    bool adjustable;          // the white balance controls appear
    // What the monitor holds once the questions are answered. After a Cancel these equal the start
    // values, since a refused switch sends nothing.
    int ctmpAfter, gammAfter, bmodAfter;
};

TEST_F(AdjustColorPageTest, TheWhiteBalanceCheckOffersToSwitchTheMonitorToUser) {
    // The input decides which gamma replaces the user gamma: INPS 1 sends GAMM0006, INPS 9 sends
    // GAMM0001. Both then send CTMP0099 although CTMP already is 99. With BMOD 2 the same gamma 4
    // leads to the preset question 7820 instead, and gamma and BMOD stay as they were.
    const CheckCase cases[] = {
        {"preset 13, OK", "QVR-5501", 13, 6, 0, 1, {ui::IDOK}, {7820}, {"CTMP0099"}, true, 99, 6, 0},
        {"preset 13, Cancel", "QVR-5501", 13, 6, 0, 1, {ui::IDCANCEL}, {7820}, {}, false, 13, 6, 0},
        {"sRGB, OK", "QVR-5501", 99, 6, 3, 1, {ui::IDOK}, {7829}, {"BMOD0000"}, true, 99, 6, 0},
        {"sRGB, Cancel", "QVR-5501", 99, 6, 3, 1, {ui::IDCANCEL}, {7829}, {}, false, 99, 6, 3},
        {"sRGB and preset 13",
         "QVR-5501",
         13,
         6,
         3,
         1,
         {ui::IDOK, ui::IDOK},
         {7829, 7820},
         {"BMOD0000", "CTMP0099"},
         true,
         99,
         6,
         0},
        {"user gamma, PC input",
         kGammaModel,
         99,
         4,
         0,
         1,
         {ui::IDOK},
         {7821},
         {"GAMM0006", "CTMP0099"},
         true,
         99,
         6,
         0},
        {"user gamma, AV input",
         kGammaModel,
         99,
         4,
         0,
         9,
         {ui::IDOK},
         {7828},
         {"GAMM0001", "CTMP0099"},
         true,
         99,
         1,
         0},
        {"user gamma, Cancel", kGammaModel, 99, 4, 0, 1, {ui::IDCANCEL}, {7821}, {}, false, 99, 4, 0},
        {"user gamma, VIVID", kGammaModel, 99, 4, 2, 1, {ui::IDOK}, {7820}, {"CTMP0099"}, true, 99, 4, 2},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own monitor and page. With the old monitor left in the list, index 0
        // and the number 001 would still belong to the case before.
        monitors.clear();
        hub.clearFaults();
        AddMonitorModels({c.model});
        sim::Monitor& sim = *monitors[0].sim;
        sim.set("INPS", c.inps); // first: the picture values are the current input's
        sim.set("CTMP", c.ctmp);
        sim.set("GAMM", c.gamm);
        sim.set("BMOD", c.bmod);
        // A script of its own for each case keeps the calls counted below free of questions from
        // earlier cases.
        ui::ScriptedPrompts prompts;
        OpenDialog();
        // The answers are queued before the selection because the questions come up inside Choose,
        // which does not return until they are dealt with.
        for (int answer : c.answers)
            prompts.AnswerMessage(answer);
        Choose(1);
        std::vector<int> asked;
        for (const ui::PromptCall& call : prompts.Calls()) {
            asked.push_back(call.message.textId);
            EXPECT_NE(call.message.text.find("[001]"), std::string::npos) << call.message.text;
            EXPECT_EQ(call.Icon(), ui::MB_ICONQUESTION);
            EXPECT_EQ(call.Buttons(), ui::MB_OKCANCEL);
        }
        EXPECT_EQ(asked, c.asked);
        const Strings gainReads = c.adjustable ? kContrastReads : Strings{"VLMP????"};
        EXPECT_EQ(Received(0), Join({kCheckReads, c.sent, gainReads}));
        EXPECT_EQ(Visible(Dlg::kWeakenRedId), c.adjustable);
        EXPECT_TRUE(Enabled(Dlg::kBrightSliderId)) << "Bright and the patterns stay usable";
        if (!c.adjustable) {
            EXPECT_EQ(Text(Dlg::kMessageId),
                      "You can control only Bright and Display Pattern when \"WHITE BALANCE\" setting of the "
                      "monitor isn't \"USER\".");
        }
        EXPECT_EQ(sim.get("CTMP"), c.ctmpAfter);
        EXPECT_EQ(sim.get("GAMM"), c.gammAfter);
        EXPECT_EQ(sim.get("BMOD"), c.bmodAfter);
        // The page's own copy has to follow the switch as well: after "preset 13, OK" it must say
        // 99, not the 13 it read first.
        EXPECT_EQ(dialog->Values().CTMP, c.ctmpAfter);
        // The fixture holds the page by a plain pointer, so it is cleared before the host window
        // goes; the next OpenDialog makes both anew.
        dialog = nullptr;
        host.reset();
    }
}

TEST_F(AdjustColorPageTest, WeakenButtonsSendOnlyTheGainsThatChange) {
    AddUserMonitors(1, kPatternModel, {256, 256, 256});
    OpenDialog();
    Choose(1);
    hub.clearLog();

    // In numbers: green and blue would become 257, one over the top of 256, so 1 comes off each
    // gain. That gives (255, 256, 256), and red alone differs from before.
    ClickOn(Dlg::kWeakenRedId); // level 1: green and blue pass the top and give it back to red
    EXPECT_EQ(Received(0), (Strings{"CRTR0255"}));
    EXPECT_EQ(ShownGains(), (RGB_CONTRAST{255, 256, 256}));
    EXPECT_EQ(GainsOf(monitors[0]), (RGB_CONTRAST{255, 256, 256}));
    EXPECT_EQ(UndoButtons(), "U-S");
    EXPECT_TRUE(dialog->IsUnsaved());

    hub.clearLog();
    ChooseLevel(3);
    // From (255, 256, 256), green at 259 is 3 over the top. Taking 3 off each gain gives (252,
    // 256, 253); green ends where it began and so has no line on the wire.
    ClickOn(Dlg::kWeakenMagentaId); // green +3: 259, the excess leaves red and blue
    EXPECT_EQ(Received(0), (Strings{"CRTR0252", "CRTB0253"}));
    EXPECT_EQ(ShownGains(), (RGB_CONTRAST{252, 256, 253}));
    EXPECT_EQ(GainsOf(monitors[0]), ShownGains());
}

// One step of an undo and redo sequence: the button clicked, the lines it sends, the gains after it and the state
// of Undo, Redo and Save/Cancel Changes.
struct UndoStep {
    int button;
    // Empty when the click has no effect, as for Redo while the button is disabled.
    Strings sent;
    // Compared with both the page's edits and the simulated monitor, so a step where the two drift
    // apart fails.
    RGB_CONTRAST gains;
    const char* buttons;
};

TEST_F(AdjustColorPageTest, UndoAndRedoWalkTheLastStatesAndANewChangeDropsTheUndoneOnes) {
    AddUserMonitors(1, kPatternModel, {256, 256, 256});
    OpenDialog();
    Choose(1);
    // The steps share one history, so each expectation builds on the step before, and moving or
    // removing one changes the rest. The seventh step clicks Redo right after a new change: the
    // button is disabled and nothing goes out.
    const UndoStep steps[] = {
        {Dlg::kWeakenRedId, {"CRTR0255"}, {255, 256, 256}, "U-S"},
        {Dlg::kWeakenRedId, {"CRTR0254"}, {254, 256, 256}, "U-S"},
        {Dlg::kUndoId, {"CRTR0255"}, {255, 256, 256}, "URS"},
        {Dlg::kUndoId, {"CRTR0256"}, {256, 256, 256}, "-RS"},
        {Dlg::kRedoId, {"CRTR0255"}, {255, 256, 256}, "URS"},
        // YELLOW: blue passes the top by 1, red and green give it up; the state undone before is gone.
        {Dlg::kWeakenYellowId, {"CRTR0254", "CRTG0255"}, {254, 255, 256}, "U-S"},
        {Dlg::kRedoId, {}, {254, 255, 256}, "U-S"},
        {Dlg::kUndoId, {"CRTR0255", "CRTG0256"}, {255, 256, 256}, "URS"},
        {Dlg::kRedoId, {"CRTR0254", "CRTG0255"}, {254, 255, 256}, "U-S"},
    };
    int index = 0;
    for (const UndoStep& step : steps) {
        // Steps are counted from 0 in a failure message.
        SCOPED_TRACE("step " + std::to_string(index++));
        hub.clearLog();
        ClickOn(step.button);
        EXPECT_EQ(Received(0), step.sent);
        EXPECT_EQ(ShownGains(), step.gains);
        EXPECT_EQ(GainsOf(monitors[0]), step.gains);
        EXPECT_EQ(UndoButtons(), step.buttons);
        // This holds even after the fourth step, where the gains are back at the reference values:
        // the page does not become saved again just because the numbers match.
        EXPECT_TRUE(dialog->IsUnsaved()) << "undo and redo leave the changes unsaved";
    }

    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    ClickOn(Dlg::kCancelChangesId);
    EXPECT_EQ(MessageIds(), (std::vector<int>{7823}));
    // The last step left (254, 255, 256) and the reference is (256, 256, 256), so red and green
    // are sent back while blue, already at 256, is not.
    EXPECT_EQ(Received(0), (Strings{"CRTR0256", "CRTG0256"}));
    EXPECT_EQ(GainsOf(monitors[0]), (RGB_CONTRAST{256, 256, 256}));
    // Cancelling also empties the history, so neither Undo nor Redo can bring the dropped changes
    // back.
    EXPECT_EQ(UndoButtons(), "---");
    EXPECT_FALSE(dialog->IsUnsaved());
}

TEST_F(AdjustColorPageTest, AfterTenChangesUndoStopsAtTheOldestKeptStateAndCancelStillReturnsToTheReference) {
    AddUserMonitors(1, kPatternModel, {256, 256, 256});
    OpenDialog();
    Choose(1);
    // Ten clicks take red from 256 to 246 and produce ten states besides the starting one, one
    // more than the history keeps.
    for (int i = 0; i < 10; ++i)
        ClickOn(Dlg::kWeakenRedId);
    EXPECT_EQ(ShownGains().red, 246);
    int undos = 0;
    // The limit of 20 ends the loop with a wrong count, rather than hanging the test, should Undo
    // stay enabled.
    while (Enabled(Dlg::kUndoId) && undos < 20) {
        ClickOn(Dlg::kUndoId);
        ++undos;
    }
    // Nine undos lead from 246 to 255. The starting state with red 256 has dropped out of the
    // history, although with fewer changes Undo does reach it.
    EXPECT_EQ(undos, 9);
    EXPECT_EQ(ShownGains().red, 255) << "the state of the first click, not the reference";

    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    ClickOn(Dlg::kCancelChangesId);
    // Cancel works from the reference, which is kept apart from the undo history, so the dropped
    // starting state is still restored.
    EXPECT_EQ(Received(0), (Strings{"CRTR0256"}));
    EXPECT_EQ(ShownGains().red, 256);
}

TEST_F(AdjustColorPageTest, AFailedGainSendLeavesThePageShowingWhatTheMonitorHolds) {
    AddUserMonitors(1, kPatternModel, {256, 250, 250});
    OpenDialog();
    Choose(1);

    // The monitor refuses green: red of the weaken goes through, green stays.
    monitors[0].sim->addFault(RefuseSets("CRTG"));
    // The refused line makes the batch sender show its box. The answer must be waiting before the
    // click, because the box comes up during it.
    boxes.Answer(dispatchtest::Choice::Abort);
    hub.clearLog();
    ClickOn(Dlg::kWeakenRedId);
    // Green and blue rise from 250 to 251, below the top, so red keeps 256 and is not sent. The
    // log also holds the refused CRTG line, and Abort does not keep the CRTB line after it from
    // going out.
    EXPECT_EQ(Received(0), (Strings{"CRTG0251", "CRTB0251"}));
    // The page takes over the gain that got through and keeps the old one for the refused gain, so
    // it shows a mix of both states: green 250, blue 251.
    EXPECT_EQ(ShownGains(), (RGB_CONTRAST{256, 250, 251}));
    EXPECT_EQ(GainsOf(monitors[0]), ShownGains());

    hub.clearFaults();
    ClickOn(Dlg::kWeakenRedId);
    // This weaken starts from the mixed state (256, 250, 251), not from what the first click aimed
    // at, so green becomes 251 and blue 252.
    ASSERT_EQ(GainsOf(monitors[0]), (RGB_CONTRAST{256, 251, 252}));

    // Undo to (256, 250, 251) with green refused: blue goes back, green keeps 251.
    monitors[0].sim->addFault(RefuseSets("CRTG"));
    boxes.Answer(dispatchtest::Choice::Abort);
    ClickOn(Dlg::kUndoId);
    // Blue went from 252 to 251. Had the page simply shown the undo target, it would say green 250
    // while the monitor holds 251.
    EXPECT_EQ(ShownGains(), (RGB_CONTRAST{256, 251, 251}));
    EXPECT_EQ(GainsOf(monitors[0]), ShownGains());

    // Cancel Changes with green refused: the change is not cancelled, and the page says so by staying unsaved.
    boxes.Answer(dispatchtest::Choice::Abort);
    // Two separate scripts serve this click: the prompt answers the page's question, the box
    // answer the batch sender's refusal.
    prompts_.AnswerMessage(ui::IDOK);
    ClickOn(Dlg::kCancelChangesId);
    // Blue is back at its reference of 250 and green is still 251, so the reference is reached in
    // part, which is why the changes stay unsaved.
    EXPECT_EQ(ShownGains(), (RGB_CONTRAST{256, 251, 250}));
    EXPECT_EQ(GainsOf(monitors[0]), ShownGains());
    EXPECT_TRUE(dialog->IsUnsaved());
    EXPECT_TRUE(Enabled(Dlg::kCancelChangesId));
    // One box for each of the three clicks that met a refusal: the weaken, the undo and the
    // cancel.
    EXPECT_EQ(boxes.Seen().size(), 3u);

    hub.clearFaults();
    // The cancel can be repeated after a failure. The reference survived the first attempt, so
    // green still finds its way back to 250.
    prompts_.AnswerMessage(ui::IDOK);
    ClickOn(Dlg::kCancelChangesId);
    EXPECT_EQ(GainsOf(monitors[0]), (RGB_CONTRAST{256, 250, 250}));
    EXPECT_EQ(ShownGains(), GainsOf(monitors[0]));
    EXPECT_FALSE(dialog->IsUnsaved());
}

TEST_F(AdjustColorPageTest, GainTriosSendAtOnceAndAFailedOneShowsTheOldValue) {
    AddUserMonitors(1, kPatternModel, {200, 200, 200});
    OpenDialog();
    Choose(1);
    hub.clearLog();

    ClickArrow(Dlg::kContrastGreenSpinId, true);
    EXPECT_EQ(Received(0), (Strings{"CRTG0201"}));
    EXPECT_EQ(UndoButtons(), "U-S") << "a gain step is undoable";

    hub.clearLog();
    TypeInto(Dlg::kContrastBlueEditId, "300");
    EXPECT_EQ(Received(0), (Strings{"CRTB0256"})) << "clamped to the range";
    EXPECT_EQ(Text(Dlg::kContrastBlueEditId), "256");

    hub.clearLog();
    monitors[0].sim->addFault(RefuseSets("CRTR"));
    boxes.Answer(dispatchtest::Choice::Abort);
    // Red stays at 200 in the edit and in the page's values, because a typed value is taken over
    // when the monitor has accepted it, not before.
    TypeInto(Dlg::kContrastRedEditId, "180");
    EXPECT_EQ(Text(Dlg::kContrastRedEditId), "200");
    EXPECT_EQ(dialog->Contrast().red, 200);
    // The undo takes back blue's 256 and leaves (200, 201, 200). A step recorded for the refused
    // red would have made this click restore (200, 201, 256) instead. The fault on red is still
    // set but does not matter, since red does not change.
    ClickOn(Dlg::kUndoId);
    EXPECT_EQ(dialog->Contrast(), (RGB_CONTRAST{200, 201, 200})) << "the refused value left no undo step";
}

TEST_F(AdjustColorPageTest, SaveAsksWhileVerboseAndMakesTheGainsTheNewReference) {
    AddUserMonitors(1, kPatternModel, {256, 256, 256});
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kWeakenCyanId);
    ASSERT_EQ(dialog->Contrast(), (RGB_CONTRAST{256, 255, 255}));

    // Cancel in the save question leaves the change unsaved, so the next click has to ask again;
    // that is why two questions with the same id are expected below.
    prompts_.AnswerMessage(ui::IDCANCEL);
    ClickOn(Dlg::kSaveChangesId);
    EXPECT_TRUE(dialog->IsUnsaved());

    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);
    ClickOn(Dlg::kSaveChangesId);
    EXPECT_EQ(MessageIds(), (std::vector<int>{7822, 7822}));
    // Gains go out while they are being adjusted. Saving makes the current values the reference
    // and has nothing left to send.
    EXPECT_TRUE(Received(0).empty()) << "the monitor holds the values already";
    EXPECT_FALSE(dialog->IsUnsaved());
    EXPECT_EQ(dialog->Reference(), (RGB_CONTRAST{256, 255, 255}));
    EXPECT_EQ(UndoButtons(), "---");

    // Without Verbose Mode nothing is asked.
    ClickOn(Dlg::kVerboseId);
    ClickOn(Dlg::kWeakenCyanId);
    hub.clearLog();
    ClickOn(Dlg::kCancelChangesId);
    // The second weaken led to (256, 254, 254). Cancel returns to the saved 255, not to the 256
    // the monitor started with.
    EXPECT_EQ(Received(0), (Strings{"CRTG0255", "CRTB0255"}));
    // Still the two questions from saving: the cancel without Verbose Mode added none.
    EXPECT_EQ(MessageIds().size(), 2u);
}

TEST_F(AdjustColorPageTest, TheUnsavedChangesQuestionGuardsATreeClick) {
    AddUserMonitors(2, kPatternModel, {256, 256, 256});
    OpenDialog();
    // A mouse click on the tree is used here rather than Choose, since the guard has to hold the
    // caret against the tree's own handling of the click.
    ClickItem(1);
    ASSERT_EQ(CaretNumber(), 1);
    ClickOn(Dlg::kWeakenCyanId);
    hub.clearLog();

    // Cancel: the caret stays on the changed monitor and the other one is not read.
    prompts_.AnswerMessage(ui::IDCANCEL);
    ClickItem(2);
    EXPECT_EQ(CaretNumber(), 1);
    EXPECT_TRUE(Received(1).empty());
    EXPECT_TRUE(dialog->IsUnsaved());
    EXPECT_EQ(prompts_.Calls().back().Buttons(), ui::MB_YESNOCANCEL);

    // No: the reference goes back to the first monitor, then the second is read.
    prompts_.AnswerMessage(ui::IDNO);
    ClickItem(2);
    EXPECT_EQ(CaretNumber(), 2);
    // Red is not sent because the weaken left it at 256, which is its reference value.
    EXPECT_EQ(Received(0), (Strings{"CRTG0256", "CRTB0256"}));
    EXPECT_EQ(GainsOf(monitors[0]), (RGB_CONTRAST{256, 256, 256}));
    // The log has not been cleared since the refused click, and it was empty then, so these lines
    // come from this selection alone.
    EXPECT_EQ(Received(1), Join({kCheckReads, kContrastReads}));

    // Yes: the first monitor keeps the change.
    ClickOn(Dlg::kWeakenCyanId);
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDYES);
    ClickItem(1);
    EXPECT_EQ(CaretNumber(), 1);
    // The second monitor already holds the changed gains, so Yes sends it nothing; it moves the
    // reference and lets the selection go on.
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(GainsOf(monitors[1]), (RGB_CONTRAST{256, 255, 255}));
    EXPECT_EQ(MessageIds(), (std::vector<int>{7822, 7822, 7822}));
}

TEST_F(AdjustColorPageTest, LeavingThePageWithUnsavedChangesAsksFirst) {
    AddUserMonitors(1, kPatternModel, {256, 256, 256});
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kWeakenCyanId);

    prompts_.AnswerMessage(ui::IDCANCEL);
    // CanLeavePage does more than answer: it asks the question and, when leaving is allowed, hides
    // the page, forgets its values and drops the selection. After a Cancel none of that may have
    // happened.
    EXPECT_FALSE(dialog->CanLeavePage());
    EXPECT_TRUE(dialog->isVisible());

    prompts_.AnswerMessage(ui::IDYES);
    EXPECT_TRUE(dialog->CanLeavePage());
    EXPECT_FALSE(dialog->isVisible());
    // The monitor holds 255 at this point, so the 256 here shows that the page's copy was reset
    // and does not carry over the last gain.
    EXPECT_EQ(dialog->Values().CRTG, 256) << "the values are forgotten";
    EXPECT_EQ(GainsOf(monitors[0]), (RGB_CONTRAST{256, 255, 255})) << "Yes keeps the change in the monitor";
    EXPECT_EQ(Tree().GetCaretItemData(), nullptr);
}

// A pattern button, then optionally a level typed into the red level row: the colours on the wire.
struct PatternCase {
    const char* name;
    int button;
    const char* level; // typed into the red level edit, or nullptr
    // The button's own line first, then the line for the typed level if there is one.
    Strings sent;
    // False for GRAY, where one row sets the three colours together and its label changes to say
    // so.
    bool greenRowShown;
    const char* redLabel;
};

TEST_F(AdjustColorPageTest, PatternButtonsAndLevelsSendTheirColours) {
    // A PATC line carries red, green and blue as two decimal digits each, so PATC031515 is red 3
    // with green and blue at 15. GRAY starts at level 7 and WHITE and USER at 15; OFF is sent as
    // 999999.
    const PatternCase cases[] = {
        {"WHITE", Dlg::kPatternWhiteId, nullptr, {"PATC151515"}, true, "R :"},
        {"GRAY, level 9", Dlg::kPatternGrayId, "9", {"PATC070707", "PATC090909"}, false, "R/G/B :"},
        {"USER, red 3", Dlg::kPatternUserId, "3", {"PATC151515", "PATC031515"}, true, "R :"},
        {"BLUE", Dlg::kPatternBlueId, nullptr, {"PATC000015"}, true, "R :"},
        {"OFF", Dlg::kPatternOffId, nullptr, {"PATC999999"}, true, "R :"},
    };
    AddUserMonitors(1);
    OpenDialog();
    Choose(1);
    // The cases run on one page without a reset in between, so the USER case also shows that the
    // rows hidden by GRAY come back and that its level 9 does not carry over.
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PressPattern(c.button, c.level), c.sent);
        EXPECT_EQ(Visible(Dlg::kLevelGreenEditId), c.greenRowShown);
        EXPECT_EQ(Text(Dlg::kLevelRedLabelId), c.redLabel);
    }
    EXPECT_TRUE(prompts_.Calls().empty());
}

// A family-5 monitor, which shows greys with its white-level pattern and no colours.
constexpr char kGreyOnlyModel[] = "QVR-5501";
// The buttons whose pattern needs separate colours. WHITE, GRAY and OFF are left out because a
// monitor limited to greys can serve them.
constexpr int kColourButtons[] = {Dlg::kPatternUserId, Dlg::kPatternRedId, Dlg::kPatternGreenId, Dlg::kPatternBlueId};

TEST_F(AdjustColorPageTest, AMonitorWithoutColourPatternsShowsItsGreysAndOffersNoColours) {
    AddUserMonitors(1, kGreyOnlyModel);
    OpenDialog();
    Choose(1);
    for (const int id : {Dlg::kPatternOffId, Dlg::kPatternWhiteId, Dlg::kPatternGrayId})
        EXPECT_TRUE(Enabled(id)) << id;
    for (const int id : kColourButtons)
        EXPECT_FALSE(Enabled(id)) << id;

    struct GreyCase {
        const char* name;
        int button;
        const char* level;
        Strings sent;
        int shownLevel; // the white-level pattern's level on the display, -1 for none
    };
    // Here a grey is one level in four digits, PATW0009 for level 9, and the pattern is ended by
    // another command, WBED0000, instead of a colour code.
    const GreyCase cases[] = {
        {"WHITE", Dlg::kPatternWhiteId, nullptr, {"PATW0015"}, 15},
        {"GRAY, level 9", Dlg::kPatternGrayId, "9", {"PATW0007", "PATW0009"}, 9},
        {"OFF", Dlg::kPatternOffId, nullptr, {"WBED0000"}, -1},
    };
    for (const GreyCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PressPattern(c.button, c.level), c.sent);
        // The simulated display is checked as well as the wire, so a line the monitor takes
        // without showing the level would fail.
        EXPECT_EQ(monitors[0].sim->display().patwLevel, c.shownLevel);
    }
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(AdjustColorPageTest, InMultiModeEachMonitorGetsThePatternAsItsModelShowsIt) {
    AddMonitorModels({kPatternModel, kGreyOnlyModel});
    for (SimMonitor& monitor : monitors)
        monitor.sim->set("CTMP", 99);
    OpenDialog();
    ClickOn(Dlg::kMultiModeId);
    Choose(1);
    // With just the first monitor ticked the colours are on offer; adding the second takes them
    // away. The buttons follow what the whole set of checked monitors can show.
    for (const int id : kColourButtons)
        EXPECT_TRUE(Enabled(id)) << id;
    Choose(2);
    for (const int id : kColourButtons)
        EXPECT_FALSE(Enabled(id)) << "a checked monitor cannot show colours: " << id;

    // One click reaches the two monitors in different forms, as the command is chosen for each
    // monitor's model and not once for the page.
    ClickOn(Dlg::kPatternWhiteId);
    EXPECT_EQ(Received(0), (Strings{"PATC151515"}));
    EXPECT_EQ(Received(1), (Strings{"PATW0015"}));
    hub.clearLog();
    ClickOn(Dlg::kPatternOffId);
    EXPECT_EQ(Received(0), (Strings{"PATC999999"}));
    EXPECT_EQ(Received(1), (Strings{"WBED0000"}));
    EXPECT_TRUE(prompts_.Calls().empty());
}

TEST_F(AdjustColorPageTest, GrayLinksTheLevelsOnlyWhileItIsThePattern) {
    AddUserMonitors(1);
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kPatternGrayId);
    TypeInto(Dlg::kLevelRedEditId, "9");
    EXPECT_TRUE(dialog->IsGreyLinked());
    // The code is the six digits read as a number, so 090909 appears here without its leading
    // zero.
    EXPECT_EQ(dialog->PatternCode(), 90909);

    hub.clearLog();
    // A link left over from GRAY would keep the three levels equal, which could not give 150000.
    ClickOn(Dlg::kPatternRedId);
    EXPECT_EQ(Received(0), (Strings{"PATC150000"})) << "RED after GRAY is red, not grey";
    EXPECT_FALSE(dialog->IsGreyLinked());
    EXPECT_FALSE(Enabled(Dlg::kLevelRedEditId));
}

TEST_F(AdjustColorPageTest, AFailedLevelSendKeepsTheLevels) {
    AddUserMonitors(1);
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kPatternGrayId);
    monitors[0].sim->addFault(RefuseSets("PATC"));
    boxes.Answer(dispatchtest::Choice::Abort);
    TypeInto(Dlg::kLevelRedEditId, "3");
    // The level typed was 3, but the monitor still shows 7, so the edit returns to 7.
    EXPECT_EQ(Text(Dlg::kLevelRedEditId), "7");
    EXPECT_EQ(dialog->PatternCode(), 70707);
    hub.clearFaults();
    hub.clearLog();
    // The arrow reveals which level the page really kept: from 7 it goes to 8, and the link sends
    // 080808. A kept 3 would have led to 040404.
    ClickArrow(Dlg::kLevelRedSpinId, true);
    EXPECT_EQ(Received(0), (Strings{"PATC080808"}));
}

// A pattern button that does not go out leaves the levels the monitors still show.
TEST_F(AdjustColorPageTest, AStoppedPatternButtonKeepsTheLevelsSent) {
    AddUserMonitors(1);
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kPatternUserId);
    TypeInto(Dlg::kLevelRedEditId, "3");
    ASSERT_EQ(dialog->PatternCode(), 31515);
    monitors[0].sim->addFault(RefuseSets("PATC"));
    // Both buttons bring levels of their own, WHITE 15 and GRAY 7. If those were applied before
    // the send succeeded, the red 3 would be lost although the monitor still shows it.
    for (const int button : {Dlg::kPatternWhiteId, Dlg::kPatternGrayId}) {
        // One answer for each refused click, queued inside the loop.
        boxes.Answer(dispatchtest::Choice::Abort);
        ClickOn(button);
        EXPECT_EQ(Text(Dlg::kLevelRedEditId), "3") << button;
        EXPECT_EQ(Text(Dlg::kLevelGreenEditId), "15") << button;
        EXPECT_EQ(dialog->PatternCode(), 31515) << button;
        EXPECT_TRUE(Enabled(Dlg::kLevelRedEditId)) << "still the USER pattern";
    }
    hub.clearFaults();
    ClickOn(Dlg::kPatternGrayId);
    EXPECT_EQ(Text(Dlg::kLevelRedEditId), "7") << "a pattern that went out starts at its own levels";
}

// A monitor whose settings cannot be read shows nothing of the monitor selected before it, and its failure is
// said once: by the batch sender's box for the first read, and on the page's label.
TEST_F(AdjustColorPageTest, AFailedReadShowsNothingOfThePreviousMonitor) {
    AddUserMonitors(2, kPatternModel, {200, 210, 220});
    monitors[0].sim->set("VLMP", 20);
    OpenDialog();
    Choose(1);
    ASSERT_EQ(Text(Dlg::kBrightEditId), "20");
    ASSERT_TRUE(Visible(Dlg::kWeakenRedId));

    // CTMP is the first of the check reads, so its failure stands for the whole selection.
    monitors[1].sim->addFault(RefuseQueries("CTMP"));
    boxes.Answer(dispatchtest::Choice::Abort);
    hub.clearLog();
    Choose(2);
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_TRUE(prompts_.Calls().empty());
    EXPECT_FALSE(Visible(Dlg::kWeakenRedId));
    EXPECT_TRUE(Visible(Dlg::kMessageId));
    EXPECT_EQ(Text(Dlg::kMessageId), "The settings of the monitor[002] could not be read.");
    EXPECT_EQ(Text(Dlg::kBrightEditId), "") << "not the 20 of monitor 1";
    const ADJUST_COLOR_VALUES values = dialog->Values();
    // Only the CTMP query is refused, yet the other values count as not read too: the page does
    // not go on to fill them in after the failure, and nothing of monitor 1 remains.
    for (const int value : {values.VLMP, values.CTMP, values.GAMM, values.BMOD, values.INPS, values.CRTR})
        EXPECT_EQ(value, kValueNotRead);
    EXPECT_TRUE(Enabled(Dlg::kBrightSliderId)) << "Bright and the patterns stay usable";

    // The contrast read failing alone: the white balance controls stay hidden, the label says why.
    hub.clearFaults();
    monitors[1].sim->addFault(RefuseQueries("CRTR"));
    boxes.Answer(dispatchtest::Choice::Abort);
    // Going back to monitor 1 makes the following choice of 2 a change of selection, so that
    // monitor 2 is read again. Monitor 1 has no fault and does not use up the queued answer.
    Choose(1);
    Choose(2);
    EXPECT_EQ(boxes.Seen().size(), 2u);
    EXPECT_FALSE(Visible(Dlg::kWeakenRedId));
    EXPECT_EQ(Text(Dlg::kMessageId), "The settings of the monitor[002] could not be read.");
    // Bright is read ahead of CRTR among the same four reads, but it is not shown when a gain read
    // fails: the edit stays empty.
    EXPECT_EQ(Text(Dlg::kBrightEditId), "");
}

TEST_F(AdjustColorPageTest, WithoutASelectionWhiteSendsNothingAndOffAsksForAMonitor) {
    AddUserMonitors(1);
    OpenDialog();
    // The buttons are disabled without a selection; the page itself still refuses quietly.
    dialog->OnPatternButton(Dlg::kPatternWhite);
    EXPECT_TRUE(prompts_.Calls().empty());
    prompts_.AnswerMessage(ui::IDOK);
    dialog->OnPatternButton(Dlg::kPatternOff);
    // The one message comes from OFF; WHITE without a selection returned without a word.
    ASSERT_EQ(MessageIds(), (std::vector<int>{183}));
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(AdjustColorPageTest, ThePatternSwitchIsAskedBeforeAPatternAndOnOff) {
    AddUserMonitors(1);
    Strings log;
    // The switch is told to refuse the preparation, so a pattern line on the wire would mean that
    // the page ignored its answer.
    OpenDialog(std::make_unique<RecordingPatternSwitch>(log, false));
    Choose(1);
    hub.clearLog();
    ClickOn(Dlg::kPatternWhiteId);
    EXPECT_EQ(log, (Strings{"prepare"}));
    EXPECT_TRUE(Received(0).empty()) << "an unprepared monitor gets no colour";
    ClickOn(Dlg::kPatternOffId);
    // OFF goes to the restore call without preparing first, and its line is sent even though the
    // preparation was refused earlier.
    EXPECT_EQ(log, (Strings{"prepare", "restore"}));
    EXPECT_EQ(Received(0), (Strings{"PATC999999"}));
}

TEST_F(AdjustColorPageTest, MultiModeSendsBrightAndPatternsToEveryCheckedMonitor) {
    AddUserMonitors(3);
    OpenDialog();
    ClickOn(Dlg::kMultiModeId);
    EXPECT_TRUE(dialog->IsMultiMode());
    EXPECT_EQ(Text(Dlg::kMessageId),
              "       You can control only Bright and Display Pattern when multi mode is selected.");
    EXPECT_TRUE(dynamic_cast<CPushButton*>(ui::FindControlWidget(dialog, Dlg::kMultiModeId))->IsPushed());
    EXPECT_FALSE(Enabled(Dlg::kBrightSliderId));

    // In multi mode Choose ticks the check box, so the two calls add up to a set instead of moving
    // the caret from 1 to 3.
    Choose(1);
    Choose(3);
    EXPECT_TRUE(Enabled(Dlg::kBrightSliderId));
    EXPECT_FALSE(Visible(Dlg::kWeakenRedId));
    EXPECT_TRUE(Received(0).empty()) << "nothing is read in multi mode";

    // No brightness has been read from the monitors, so the arrow steps the page's own value, and
    // its result, 30, goes to each checked monitor whatever it held.
    ClickArrow(Dlg::kBrightSpinId, false);
    ClickOn(Dlg::kPatternWhiteId);
    // These are positions in the fixture's list, counted from 0: 0 and 2 are the monitors numbered
    // 1 and 3.
    for (int monitor : {0, 2})
        EXPECT_EQ(Received(monitor), (Strings{"VLMP0030", "PATC151515"}));
    EXPECT_TRUE(Received(1).empty());
    EXPECT_EQ(monitors[2].sim->get("VLMP"), 30);

    ClickOn(Dlg::kSingleModeId);
    EXPECT_FALSE(dialog->IsMultiMode());
    EXPECT_EQ(Text(Dlg::kMessageId), std::string(38, ' ') + "Please select monitor.");
}

TEST_F(AdjustColorPageTest, AFailedBrightSendShowsTheOldValue) {
    AddUserMonitors(1);
    // A known start value, so that the old value shown after the failure can be told from a
    // default.
    monitors[0].sim->set("VLMP", 12);
    OpenDialog();
    Choose(1);
    monitors[0].sim->addFault(RefuseSets("VLMP"));
    boxes.Answer(dispatchtest::Choice::Abort);
    ClickArrow(Dlg::kBrightSpinId, true);
    EXPECT_EQ(Text(Dlg::kBrightEditId), "12");
    EXPECT_EQ(dialog->Values().VLMP, 12);
}

TEST_F(AdjustColorPageTest, ThePreviewShowsTheCaretsWallAndACellClickSelectsItsMonitor) {
    AddUserMonitors(3);
    // The holder Hall (one row of three) keeps the wall group with monitors 1 and 2 in cells 0 and 2.
    WriteGroups(2, {"1,Hall,0,0,1,3,50,50,50,50,50,50", GroupRow(2, "Multi Group-001", 1)});
    std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    for (TOLVEX_PANEL_DATA& record : stored) {
        // Monitor 3 stays off the wall, and so its record keeps the place it was stored with.
        if (record.number == 3)
            continue;
        record.parentGroup = 2;
        record.wallAssigned = 1;
        record.wallNo = 1;
        // Cells 0 and 2 leave the middle cell empty, so a monitor's number differs from its cell
        // position and mixing up the two would show.
        record.wallCell = record.number == 1 ? 0 : 2;
    }
    WritePanels(stored);
    OpenDialog();
    EXPECT_FALSE(dialog->Preview().isVisible()) << "no wall yet";
    // The height without the preview, taken before a selection, is the measure for the check that
    // the tree gives up room once the wall appears.
    const int treeAlone = Tree().height();

    Choose(1);
    EXPECT_TRUE(dialog->Preview().isVisible());
    EXPECT_LT(Tree().height(), treeAlone);
    int rows = 0;
    int columns = 0;
    dialog->Preview().GetGridSize(&rows, &columns);
    // Rows and columns are compared in one number: 1 row and 3 columns make 13.
    EXPECT_EQ(rows * 10 + columns, 13);
    int number = 0;
    EXPECT_TRUE(dialog->Preview().GetCellMonitor(2, &number));
    EXPECT_EQ(number, 2);
    EXPECT_EQ(dialog->CurrentCell(), 0);

    hub.clearLog();
    // A click on a cell has to do what a selection in the tree does: move the caret, mark the cell
    // and read the monitor.
    QTest::mouseClick(dialog->Preview().Cell(2), Qt::LeftButton);
    EXPECT_EQ(CaretNumber(), 2);
    EXPECT_EQ(dialog->CurrentCell(), 2);
    EXPECT_EQ(Received(1), Join({kCheckReads, kContrastReads}));

    // With an unsaved change a cell click asks first; Cancel keeps the monitor.
    ClickOn(Dlg::kWeakenCyanId);
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDCANCEL);
    QTest::mouseClick(dialog->Preview().Cell(0), Qt::LeftButton);
    EXPECT_EQ(CaretNumber(), 2);
    // After Cancel the marked cell must stay with the caret; otherwise the preview would point at
    // a monitor that is not being adjusted.
    EXPECT_EQ(dialog->CurrentCell(), 2);
    EXPECT_TRUE(Received(0).empty());
}

TEST_F(AdjustColorPageTest, ATelevisionTypeOrDummyMonitorIsNeitherReadNorAdjusted) {
    AddMonitorModels({"PELMAR", kPatternModel});
    std::vector<TOLVEX_PANEL_DATA> stored = StoredPanels();
    // The second monitor has a model that can be adjusted, so here it is the stored name that
    // keeps it out. The first is kept out by its model.
    std::snprintf(stored[1].name, sizeof stored[1].name, "%s", "[002] DUMMY");
    WritePanels(stored);
    OpenDialog();
    for (int number : {1, 2}) {
        Choose(number);
        EXPECT_TRUE(Received(number - 1).empty());
        EXPECT_FALSE(Enabled(Dlg::kBrightSliderId));
        EXPECT_FALSE(Visible(Dlg::kWeakenRedId));
    }
}

TEST_F(AdjustColorPageTest, UnsavedChangesAreAskedAboutBeforeAPatternOrAModeChange) {
    AddUserMonitors(1, kPatternModel, {256, 256, 256});
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kWeakenCyanId);
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDCANCEL);
    ClickOn(Dlg::kPatternWhiteId);
    EXPECT_TRUE(Received(0).empty());
    prompts_.AnswerMessage(ui::IDCANCEL);
    ClickOn(Dlg::kMultiModeId);
    EXPECT_FALSE(dialog->IsMultiMode());
    EXPECT_TRUE(Visible(Dlg::kWeakenRedId));

    prompts_.AnswerMessage(ui::IDNO);
    ClickOn(Dlg::kPatternWhiteId);
    // The reference goes back before the pattern is sent. The log was cleared before the first
    // refused click, so this also shows that neither Cancel let a line through.
    EXPECT_EQ(Received(0), (Strings{"CRTG0256", "CRTB0256", "PATC151515"}));
    EXPECT_FALSE(dialog->IsUnsaved());
    EXPECT_EQ(MessageIds(), (std::vector<int>{7822, 7822, 7822}));
}

} // namespace
} // namespace adjusttest
