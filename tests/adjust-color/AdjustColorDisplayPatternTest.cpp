// The colour adjustment page's internal pattern on family-7 model-6 monitors, offscreen against simulated LAN
// monitors and a real DCP.ini in the test's data folder: the switch to the analogue PC input with the picture
// values copied, the way back, a signal on that input, a failed restore tried again, several monitors at once,
// and the questions the main window asks through the page.
#include "AdjustColorPageFixture.h"
#include "Stellwarden/calibration/pages/CalibrationPageFunctions.h"
#include "Stellwarden/calibration/pages/DcpFile.h"
#include "Stellwarden/calibration/pages/PreparationCommands.h"
#include "Stellwarden/kit/CStellwardenApp.h"
#include "Stellwarden/registry/PanelTreeFiles.h"
#include "platform/clock.h"
#include "tests/calibration-prepare/PreparationTestSupport.h"
#include "tests/support/HeldWaitClock.h"
#include "tests/support/MonitorSnapshot.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <sys/file.h>
#include <unistd.h>

namespace adjusttest {
namespace {

// The picture values of one input of a simulated monitor.
struct Picture {
    int bmod, gamm, ctmp;
    RGB_CONTRAST gains;
    bool operator==(const Picture&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Picture& p) {
    return out << "BMOD " << p.bmod << " GAMM " << p.gamm << " CTMP " << p.ctmp << " gains " << p.gains;
}

constexpr char kModel6[] = "QVR-7706";
// The commands that take a model-6 monitor to the analogue input, up to the point where the page
// goes on or turns back. Input and VLMP are read, input 2 is chosen, its VLMP is read and then
// overwritten with the own input's. Both are 31 here; the cancel test below uses 12 and 25, which
// shows which value goes where.
const Strings kSwitch{"INPS????", "VLMP????", "INPS0002", "VLMP????", "VLMP0031", "DB0C0001", "WBED0000", "PXCK????"};

class DisplayPatternTest : public AdjustColorPageTest {
protected:
    void SetUp() override {
        AdjustColorPageTest::SetUp();
        theAppSettings.DB0CWait = 2;
    }
    // Model-6 monitors on their own input with the picture given, and a different picture on the analogue input
    // (which carries no signal).
    void AddModel6Monitors(const std::vector<std::pair<int, Picture>>& own, const Picture& analogue) {
        AddMonitorModels(std::vector<std::string>(own.size(), kModel6));
        // With this switch at 0 the LAN link stays up when the monitor restarts, so the command
        // sequences compared below are not broken by a reconnect.
        for (sim::Endpoint* endpoint : hub.endpoints())
            endpoint->setSwitch("restartDropsLink", "0");
        for (std::size_t i = 0; i < own.size(); ++i) {
            sim::Monitor& sim = *monitors[i].sim;
            sim.set("INPS", own[i].first);
            SetPicture(sim, own[i].first, own[i].second);
            SetPicture(sim, 2, analogue);
            sim.setSignal(2, false);
        }
    }
    static void SetPicture(sim::Monitor& sim, int input, const Picture& p) {
        sim.set("BMOD", p.bmod, input);
        sim.set("GAMM", p.gamm, input);
        sim.set("CTMP", p.ctmp, input);
        sim.set("CRTR", p.gains.red, input);
        sim.set("CRTG", p.gains.green, input);
        sim.set("CRTB", p.gains.blue, input);
    }
    Picture PictureOf(int index, int input) const {
        const sim::Monitor& sim = *monitors[static_cast<size_t>(index)].sim;
        return {sim.get("BMOD", input),
                sim.get("GAMM", input),
                sim.get("CTMP", input),
                {sim.get("CRTR", input), sim.get("CRTG", input), sim.get("CRTB", input)}};
    }
    // Every DCP.ini value of the monitor, "DCP" first; -7 where there is none.
    static std::vector<int> Recorded(int number) {
        // In the order switched, own input, then the analogue input's colour mode, gamma, preset
        // and gains. A cleared value is stored as -1, so -7 tells a key that was never written
        // from one that was cleared.
        std::vector<int> values;
        for (const char* section :
             {kDcpSwitched, kDcpInput, kDcpColorMode, kDcpGamma, kDcpPreset, kDcpRed, kDcpGreen, kDcpBlue})
            values.push_back(ReadDcpValue(section, number, -7));
        return values;
    }

    platform::FakeClock clock;
    platform::ScopedClock useClock{clock};
};

// The two pictures agree in BMOD and CTMP and differ in gamma and the three gains, so a value that
// lands on the wrong input shows up in those four.
const Picture kOwn{0, 0, 99, {200, 210, 220}};
const Picture kAnalogue{0, 2, 99, {100, 110, 120}};

TEST_F(DisplayPatternTest, AModel6MonitorIsSwitchedWithItsValuesAndPutBackWithTheAdjustedGains) {
    AddModel6Monitors({{1, kOwn}}, kAnalogue);
    OpenDialog();
    Choose(1);
    hub.clearLog();

    ClickOn(Dlg::kPatternWhiteId);
    // After the switch the analogue input's old picture is asked for, because it is about to be
    // overwritten, and then the page's values are sent, with 200, 210 and 220 for the gains. The
    // pattern colour comes last.
    EXPECT_EQ(Received(0),
              Join({kSwitch,
                    {"PATW0015", "CTMP????", "GAMM????", "BMOD????", "CRTR????", "CRTG????", "CRTB????", "BMOD0000",
                     "GAMM0000", "CTMP0099", "CRTR0200", "CRTG0210", "CRTB0220", "PATC151515"}}));
    EXPECT_EQ(monitors[0].sim->get("INPS"), 2);
    EXPECT_EQ(PictureOf(0, 2), kOwn) << "the page's values on the analogue input";
    // Switched, own input 1, and then the analogue input's former picture 0, 2, 99, 100, 110, 120.
    // The own picture is not in the record, since it still stands on input 1.
    EXPECT_EQ(Recorded(1), (std::vector<int>{1, 1, 0, 2, 99, 100, 110, 120}));

    ClickOn(Dlg::kWeakenRedId);
    const RGB_CONTRAST adjusted = dialog->Contrast();
    // Without a real change the later checks on the adjusted gains would pass even if the gains of
    // input 1 were never touched.
    ASSERT_NE(adjusted, kOwn.gains);
    EXPECT_EQ(PictureOf(0, 2).gains, adjusted);
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDYES); // keep the adjusted gains
    ClickOn(Dlg::kPatternOffId);
    // The order matters, as a setting goes to the input that is active: the recorded values are
    // put back while input 2 is still on, and the adjusted gains follow after INPS0001 so that
    // they reach input 1.
    EXPECT_EQ(Received(0),
              (Strings{"WBED0000", "INPS????", "BMOD0000", "GAMM0002", "CTMP0099", "CRTR0100", "CRTG0110", "CRTB0120",
                       "INPS0001", SettingText("CRTR", adjusted.red), SettingText("CRTG", adjusted.green),
                       SettingText("CRTB", adjusted.blue), "PATC999999"}));
    EXPECT_EQ(monitors[0].sim->get("INPS"), 1);
    EXPECT_EQ(PictureOf(0, 2), kAnalogue);
    EXPECT_EQ(PictureOf(0, 1), (Picture{0, 0, 99, adjusted})) << "the adjustment goes to the monitor's own input";
    EXPECT_EQ(Recorded(1), (std::vector<int>{0, -1, -1, -1, -1, -1, -1, -1}));
}

TEST_F(DisplayPatternTest, ASignalOnTheAnalogueInputRefusesThePatternAndRecordsNothing) {
    AddModel6Monitors({{1, kOwn}}, kAnalogue);
    monitors[0].sim->setSignal(2, true);
    OpenDialog();
    Choose(1);
    hub.clearLog();
    prompts_.AnswerMessage(ui::IDOK);

    ClickOn(Dlg::kPatternWhiteId);
    // The switch is made before the signal can be checked, so a refusal has to undo it. The second
    // VLMP0031 gives input 2 its old value, which has to happen before INPS0001 leaves that input.
    EXPECT_EQ(Received(0), Join({kSwitch, {"VLMP0031", "INPS0001"}})) << "no pattern colour";
    ASSERT_EQ(MessageIds(), (std::vector<int>{345}));
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONWARNING);
    EXPECT_EQ(monitors[0].sim->get("INPS"), 1);
    EXPECT_EQ(PictureOf(0, 2), kAnalogue);
    EXPECT_EQ(Recorded(1), std::vector<int>(8, -7));
    EXPECT_EQ(dialog->PatternKindShown(), Dlg::kPatternOff);
}

// The operator cancels while the input settles after the restart: the monitor goes back as it was, every setting
// of every input, DCP.ini records nothing and no pattern colour goes out.
TEST_F(DisplayPatternTest, ACancelDuringTheSettleTimeRecordsNothingAndLeavesTheMonitorAsItWas) {
    AddModel6Monitors({{1, kOwn}}, kAnalogue);
    sim::Monitor& sim = *monitors[0].sim;
    // Two different values, so that the commands show both directions: VLMP0012 carries input 1's
    // value to input 2, and VLMP0025 puts input 2's own back before INPS0001.
    sim.set("VLMP", 12, 1);
    sim.set("VLMP", 25, 2);
    OpenDialog();
    Choose(1);
    hub.clearLog();
    const stelltest::Snapshot before = stelltest::TakeSnapshot(sim);
    stelltest::HeldWaitClock held(5000);
    // Takes the place of the fixture's clock until the end of the test, so that the settle wait
    // can be caught and held while Cancel is clicked.
    platform::ScopedClock useHeld(held);
    bool cancelled = false;
    // The callback runs during the click below, while the wait is held. It notes whether there was
    // a progress window to cancel, and the assertion after the click keeps the test from passing
    // without one.
    stelltest::WhenWaitHeld duringSettle(
        held, [&](std::chrono::milliseconds) { cancelled = preptest::ClickCancelOfProgressWindow(); });

    ClickOn(Dlg::kPatternWhiteId);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(Received(0),
              (Strings{"INPS????", "VLMP????", "INPS0002", "VLMP????", "VLMP0012", "DB0C0001", "VLMP0025", "INPS0001"}))
        << "no white-balance end and no pattern colour";
    EXPECT_THAT(stelltest::Differences(before, stelltest::TakeSnapshot(sim)), ::testing::IsEmpty());
    EXPECT_EQ(Recorded(1), std::vector<int>(8, -7));
    EXPECT_TRUE(MessageIds().empty());
    EXPECT_EQ(dialog->PatternKindShown(), Dlg::kPatternOff);
}

TEST_F(DisplayPatternTest, ASwitchThatDcpIniCannotRecordIsUndoneAndReported) {
    AddModel6Monitors({{1, kOwn}}, kAnalogue);
    OpenDialog();
    Choose(1);
    hub.clearLog();
    // Another program holds DCP.ini: nothing can be written to it.
    std::ofstream(DcpFilePath()).flush();
    // flock belongs to the open file description, so a lock taken through this descriptor shuts
    // out the page's own opening of the file even within one process. The file has to exist first,
    // since this open does not create it.
    const int held = ::open(DcpFilePath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    prompts_.AnswerMessage(ui::IDOK);

    ClickOn(Dlg::kPatternWhiteId);
    ::close(held);
    // PATW0015 has gone out, but the analogue picture has not been asked for or changed when the
    // record fails, so undoing takes just the end of the white balance and the old input.
    EXPECT_EQ(Received(0), Join({kSwitch, {"PATW0015", "WBED0000", "INPS0001"}})) << "back at once, no pattern colour";
    ASSERT_EQ(MessageIds(), (std::vector<int>{62303}));
    EXPECT_EQ(prompts_.Calls()[0].message.text,
              "The display pattern of Monitor[001] could not be recorded, so it was switched off again.");
    EXPECT_EQ(monitors[0].sim->get("INPS"), 1);
    EXPECT_EQ(PictureOf(0, 2), kAnalogue) << "nothing copied onto the analogue input";
    EXPECT_EQ(Recorded(1), std::vector<int>(8, -7));
    EXPECT_EQ(dialog->PatternKindShown(), Dlg::kPatternOff);
}

TEST_F(DisplayPatternTest, AFailedRestoreKeepsTheMonitorMarkedAndALaterOffPutsItBack) {
    AddModel6Monitors({{3, kOwn}}, kAnalogue);
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kPatternWhiteId);
    ASSERT_EQ(monitors[0].sim->get("INPS"), 2);

    // Setting the input is refused, so the monitor cannot leave input 2; the Abort is the prepared
    // answer to the box that reports the refused command.
    monitors[0].sim->addFault(RefuseSets("INPS"));
    boxes.Answer(dispatchtest::Choice::Abort);
    hub.clearLog();
    ClickOn(Dlg::kPatternOffId);
    EXPECT_EQ(Received(0).back(), "PATC999999") << "the pattern still goes off";
    EXPECT_EQ(monitors[0].sim->get("INPS"), 2);
    // The record stays complete, because it is what the next OFF needs: the input to return to and
    // the picture to put back on input 2.
    EXPECT_EQ(Recorded(1), (std::vector<int>{1, 3, 0, 2, 99, 100, 110, 120}));
    prompts_.AnswerMessage(ui::IDOK);
    EXPECT_TRUE(dialog->WarnIfDisplayPatternOn());

    hub.clearFaults();
    ClickOn(Dlg::kPatternOffId);
    EXPECT_EQ(monitors[0].sim->get("INPS"), 3);
    EXPECT_EQ(PictureOf(0, 2), kAnalogue);
    EXPECT_EQ(PictureOf(0, 3), kOwn);
    EXPECT_EQ(Recorded(1), (std::vector<int>{0, -1, -1, -1, -1, -1, -1, -1}));
    EXPECT_FALSE(dialog->WarnIfDisplayPatternOn());
}

// Another program holds DCP.ini while the operator switches the pattern off: the monitor goes back all the same,
// but the record cannot say so. The operator is told, the record stays whole (nothing is marked off that was not
// cleared), the page still counts the monitor as switched, and an OFF once DCP.ini is free completes it.
struct UnrecordedOffCase {
    const char* name;
    bool model6;
    std::vector<int> recorded; // DCP.ini of the monitor once switched
    Strings off;               // what OFF sends to it
    Strings offAgain;          // what the next OFF sends to it, back on its own input
};

void PrintTo(const UnrecordedOffCase& c, std::ostream* out) {
    *out << c.name;
}

class UnrecordedOffTest : public DisplayPatternTest, public ::testing::WithParamInterface<UnrecordedOffCase> {};

TEST_P(UnrecordedOffTest, AnOffThatDcpIniCannotRecordIsReportedAndTheRecordStaysWhole) {
    const UnrecordedOffCase& c = GetParam();
    if (c.model6)
        AddModel6Monitors({{3, kOwn}}, kAnalogue);
    else
        AddUserMonitors(1);
    OpenDialog();
    Choose(1);
    ClickOn(Dlg::kPatternWhiteId);
    ASSERT_EQ(Recorded(1), c.recorded);
    hub.clearLog();

    const int held = ::open(DcpFilePath().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    prompts_.AnswerMessage(ui::IDOK);
    ClickOn(Dlg::kPatternOffId);
    ::close(held);
    EXPECT_EQ(Received(0), c.off) << "the monitor goes back";
    ASSERT_EQ(MessageIds(), (std::vector<int>{62306}));
    EXPECT_EQ(prompts_.Calls()[0].message.text, "DCP.ini in the data folder could not record that the display "
                                                "pattern of Monitor[001] is off, so it still counts as on.");
    EXPECT_EQ(prompts_.Calls()[0].Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(Recorded(1), c.recorded) << "nothing recorded that was not written";
    prompts_.AnswerMessage(ui::IDOK);
    EXPECT_TRUE(dialog->WarnIfDisplayPatternOn());

    hub.clearLog();
    ClickOn(Dlg::kPatternOffId);
    EXPECT_EQ(Received(0), c.offAgain) << "the pattern input's values are not sent onto the monitor's own input";
    EXPECT_EQ(Recorded(1)[0], 0);
    EXPECT_FALSE(dialog->WarnIfDisplayPatternOn());
    // The list runs over the whole test: 62306 from the first OFF and 7710 from the warning after
    // it. The second OFF and the last warning call add none.
    EXPECT_EQ(MessageIds(), (std::vector<int>{62306, 7710})) << "no word once DCP.ini took it";
    if (c.model6) {
        EXPECT_EQ(monitors[0].sim->get("INPS"), 3);
        EXPECT_EQ(PictureOf(0, 2), kAnalogue);
        EXPECT_EQ(PictureOf(0, 3), kOwn);
        EXPECT_EQ(Recorded(1), (std::vector<int>{0, -1, -1, -1, -1, -1, -1, -1}));
    }
}

// The model-6 row returns to input 3 and sends the gains 200, 210 and 220 there. For another model
// nothing but the switched flag is recorded, which is why the other seven values read -7 and both
// OFFs send the same single command.
INSTANTIATE_TEST_SUITE_P(
    Monitors, UnrecordedOffTest,
    ::testing::Values(
        UnrecordedOffCase{"Model6OnItsOwnInput",
                          true,
                          {1, 3, 0, 2, 99, 100, 110, 120},
                          {"WBED0000", "INPS????", "BMOD0000", "GAMM0002", "CTMP0099", "CRTR0100", "CRTG0110",
                           "CRTB0120", "INPS0003", "CRTR0200", "CRTG0210", "CRTB0220", "PATC999999"},
                          {"WBED0000", "INPS????", "PATC999999"}},
        UnrecordedOffCase{"AnotherModel", false, {1, -7, -7, -7, -7, -7, -7, -7}, {"PATC999999"}, {"PATC999999"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged values in DCP.ini or the preset file: what cannot be sent counts as not saved, so OFF sends the rest,
// completes and leaves the monitor no longer marked.
TEST_F(DisplayPatternTest, DamagedStoredValuesAreNotSentAndOffCompletes) {
    struct Case {
        const char* name;
        const char* section; // DCP.ini section changed, or nullptr
        int value;
        const char* presetInput; // [PatternDisp] INPS of a preset file, or nullptr for none
        Strings sent;
        int input; // the monitor's input afterwards
    };
    // What a restore ends with once the monitor is back on input 1: its own gains, then the
    // pattern-off colour.
    const Strings rest{"CRTR0200", "CRTG0210", "CRTB0220", "PATC999999"};
    // Without a usable input to go back to, the monitor stays on input 2 and no picture value is
    // sent. A damaged colour mode leaves out BMOD and GAMM, while a damaged gamma leaves out GAMM
    // alone. One gain of 300 drops the three recorded gains together. A damaged preset input
    // changes nothing: the input 1 of DCP.ini is used.
    const std::vector<Case> cases = {
        {"input far too large", kDcpInput, 123456, nullptr, {"WBED0000", "PATC999999"}, 2},
        {"negative input", kDcpInput, -5, nullptr, {"WBED0000", "PATC999999"}, 2},
        {"colour mode", kDcpColorMode, 123456, nullptr,
         Join({{"WBED0000", "INPS????", "CTMP0099", "CRTR0100", "CRTG0110", "CRTB0120", "INPS0001"}, rest}), 1},
        {"gamma", kDcpGamma, 10000, nullptr,
         Join({{"WBED0000", "INPS????", "BMOD0000", "CTMP0099", "CRTR0100", "CRTG0110", "CRTB0120", "INPS0001"}, rest}),
         1},
        {"contrast above 256", kDcpRed, 300, nullptr,
         Join({{"WBED0000", "INPS????", "BMOD0000", "GAMM0002", "CTMP0099", "INPS0001"}, rest}), 1},
        {"preset input far too large", nullptr, 0, "123456",
         Join({{"WBED0000", "INPS????", "BMOD0000", "GAMM0002", "CTMP0099", "CRTR0100", "CRTG0110", "CRTB0120",
                "INPS0001"},
               rest}),
         1},
        {"preset input negative", nullptr, 0, "-3",
         Join({{"WBED0000", "INPS????", "BMOD0000", "GAMM0002", "CTMP0099", "CRTR0100", "CRTG0110", "CRTB0120",
                "INPS0001"},
               rest}),
         1},
    };
    AddModel6Monitors({{1, kOwn}}, kAnalogue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Monitor& sim = *monitors[0].sim;
        // The first two cases leave the monitor on input 2, so each round starts by setting the
        // input and both pictures again.
        sim.set("INPS", 1);
        SetPicture(sim, 1, kOwn);
        SetPicture(sim, 2, kAnalogue);
        OpenDialog();
        Choose(1);
        ClickOn(Dlg::kPatternWhiteId);
        ASSERT_EQ(monitors[0].sim->get("INPS"), 2);
        if (c.section != nullptr) {
            // The value is damaged after the switch has written the full record, so the rest of
            // the record is intact.
            ASSERT_TRUE(WriteDcpValue(c.section, 1, c.value));
        }
        const std::string preset = CalibrationPresetPath(*Tree().GetItemData(Tree().FindItemByNumber(1, false)));
        if (c.presetInput != nullptr) {
            std::filesystem::create_directories(GetCalibrationDataFolderPath());
            std::ofstream(preset, std::ios::binary) << "[PatternDisp]\r\nOn=1\r\nINPS=" << c.presetInput << "\r\n";
        }
        hub.clearLog();
        ClickOn(Dlg::kPatternOffId);
        EXPECT_EQ(Received(0), c.sent);
        EXPECT_EQ(monitors[0].sim->get("INPS"), c.input);
        EXPECT_EQ(ReadDcpValue(kDcpSwitched, 1, -7), 0);
        EXPECT_FALSE(dialog->WarnIfDisplayPatternOn());
        EXPECT_TRUE(MessageIds().empty());
        std::filesystem::remove(preset);
        // Without this the next round would start with the record of this one.
        std::filesystem::remove(DcpFilePath());
    }
}

TEST_F(DisplayPatternTest, InMultiModeEveryMonitorKeepsItsOwnValues) {
    const Picture second{2, 1, 99, {150, 160, 170}};
    const Picture analogue{0, 2, 5, {100, 110, 120}};
    AddModel6Monitors({{1, kOwn}, {3, second}}, analogue);
    OpenDialog();
    Choose(1); // the page's values become the first monitor's
    ClickOn(Dlg::kMultiModeId);
    Choose(1);
    Choose(2);

    ClickOn(Dlg::kPatternWhiteId);
    EXPECT_EQ(PictureOf(0, 2), kOwn);
    // BMOD 2, CTMP 99 and the gains 150, 160 and 170 are this monitor's own and not the page's;
    // the gamma 2 is what the analogue input had, not the 1 of input 3.
    EXPECT_EQ(PictureOf(1, 2), (Picture{2, 2, 99, second.gains})) << "VIVID leaves the gamma alone";
    EXPECT_EQ(Recorded(2), (std::vector<int>{1, 3, 0, 2, 5, -7, -7, -7})) << "USER was not set on it";

    // The second monitor's gains changed on the pattern input, as its own menu would change them.
    monitors[1].sim->set("CRTR", 180, 2);
    // The gains now on input 2 go to the own input: 180, with 160 and 170 unchanged. Gamma 1 was
    // never changed on input 3 and stays.
    ClickOn(Dlg::kPatternOffId);
    EXPECT_EQ(PictureOf(0, 1), kOwn);
    EXPECT_EQ(PictureOf(1, 3), (Picture{2, 1, 99, {180, 160, 170}}));
    for (int index : {0, 1}) {
        EXPECT_EQ(PictureOf(index, 2).ctmp, 5);
        EXPECT_EQ(Recorded(index + 1)[0], 0);
    }
}

TEST_F(DisplayPatternTest, AnotherModelGetsOnlyThePatternButCountsAsSwitchedUntilOff) {
    AddUserMonitors(1);
    OpenDialog();
    Choose(1);
    hub.clearLog();
    ClickOn(Dlg::kPatternWhiteId);
    EXPECT_EQ(Received(0), (Strings{"PATC151515"}));
    EXPECT_EQ(Recorded(1)[0], 1);

    prompts_.AnswerMessage(ui::IDOK).AnswerMessage(ui::IDNO).AnswerMessage(ui::IDYES);
    EXPECT_TRUE(dialog->WarnIfDisplayPatternOn());
    EXPECT_FALSE(dialog->ConfirmClose()) << "No keeps the program open";
    EXPECT_TRUE(dialog->ConfirmClose());
    ASSERT_EQ(MessageIds(), (std::vector<int>{7710, 7711, 7711}));
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    const ui::PromptCall& warning = calls[0];
    EXPECT_EQ(warning.message.text, "Display Pattern for Monitor[001] is ON. \nPlease set to OFF.");
    EXPECT_EQ(warning.Icon(), ui::MB_ICONERROR);
    EXPECT_EQ(warning.Buttons(), ui::MB_OK);
    const ui::PromptCall& question = calls[1];
    // rfind with position 0 can match at the start alone, so this checks the beginning of the text
    // and leaves the rest open.
    EXPECT_EQ(question.message.text.rfind("Display Pattern for Monitor[001] is ON. \nPlease set to OFF before", 0), 0u);
    EXPECT_EQ(question.Icon(), ui::MB_ICONQUESTION);
    EXPECT_EQ(question.Buttons(), ui::MB_YESNO);
    EXPECT_EQ(question.DefaultButton(), ui::MB_DEFBUTTON2);

    hub.clearLog();
    ClickOn(Dlg::kPatternOffId);
    EXPECT_EQ(Received(0), (Strings{"PATC999999"}));
    EXPECT_EQ(Recorded(1)[0], 0);
    EXPECT_FALSE(dialog->WarnIfDisplayPatternOn());
    EXPECT_TRUE(dialog->ConfirmClose());
    EXPECT_EQ(prompts_.Calls().size(), 3u);
}

// DCP.ini as another program run left it: keys carry the monitor number in lower-case hexadecimal.
TEST_F(DisplayPatternTest, SwitchedMonitorsAreFoundByTheirHexadecimalKeys) {
    // Monitor10 is number 16 and Monitorff is 255. Monitor31 is number 49, so the monitor numbered
    // 31, whose key is Monitor1f, must not be found. Monitor1 is there with 0, not switched.
    std::ofstream(DcpFilePath()) << "[DCP]\r\nMonitor1=0\r\nMonitor10=1\r\nMonitorff=1\r\nMonitor31=1\r\n";
    std::vector<PANEL_DATA> items;
    for (const int number : {1, 16, 255, 31})
        items.emplace_back(kPanelKindMonitor).number = number;
    // Shares number 16 with a switched monitor, to show that a group is not listed by its number.
    items.emplace_back(kPanelKindGroup).number = 16;
    PanelDataArray all;
    // Pointers are taken once the vector is complete, since growing it would move the elements.
    for (PANEL_DATA& item : items)
        all.push_back(&item);

    // Each list starts with an entry that does not belong there, which shows that the call empties
    // its lists before filling them.
    PanelDataArray first{&items[0]};
    PanelDataArray switched{&items[0]};
    PanelDataArray third{&items[0]};
    EXPECT_TRUE(ListMonitorsSwitchedByAdjustColor(&all, &first, &switched, &third));
    EXPECT_EQ(switched, (PanelDataArray{&items[1], &items[2]})) << "16 is Monitor10, 31 is Monitor1f";
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(third.empty());
    EXPECT_EQ(DcpMonitorKey(255), "Monitorff");

    const PanelDataArray none;
    // The result is false when nothing was found, though the list still gets emptied. Null is
    // accepted for the lists not wanted and, below, even for the source.
    EXPECT_FALSE(ListMonitorsSwitchedByAdjustColor(&none, nullptr, &switched, nullptr));
    EXPECT_TRUE(switched.empty());
    EXPECT_FALSE(ListMonitorsSwitchedByAdjustColor(nullptr, nullptr, nullptr, nullptr));
}

} // namespace
} // namespace adjusttest
