// The sensor tab alone: which colorimeter it chooses from Calibration.ini and the instruments present, what it
// says, how Execute initialises the instrument, and what it does with the instrument when it goes. Fake kinds
// stand for the instruments, and the real kinds read the simulated colorimeter in front of a simulated monitor.
#include "FakeCalibrator.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "Stellwarden/calibration/pages/CCalibrationInitTab.h"
#include "outside/instruments/InstrumentBackends.h"
#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SimulatedReader.h"
#include "platform/socket.h"
#include "tests/calibration-engine/SpotreadScenario.h"
#include "tests/platform/test_support.h"
#include "tests/support/WindowAnswerWatch.h"
#include "tests/support/WindowPointer.h"
#include "tests/tree/TreeTestSupport.h"
#include "tools/monitor-sim/ColorimeterPort.h"
#include "tools/monitor-sim/Hub.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/strings.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>

namespace {

using calpagetest::FakeKinds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;
using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Tab = CCalibrationInitTab;
using Calls = std::vector<std::string>;

class SensorTabTest : public TreeTest {
protected:
    void TearDown() override {
        tab.reset();
        host.reset();
        TreeTest::TearDown();
    }

    // Calibration.ini beside the program with the instrument names.
    void ListInstruments(const std::vector<std::string>& names) {
        std::ofstream ini(programFolder_ + "/Calibration.ini", std::ios::binary);
        ini << "[InstrumentSection]\r\nInstNum=" << names.size() << "\r\n";
        for (std::size_t i = 0; i < names.size(); ++i)
            ini << "Inst" << i + 1 << "=" << names[i] << "\r\n";
    }
    // The page as it comes up, the instrument perhaps still being looked for.
    void OpenLooking() {
        host = std::make_unique<QWidget>();
        tab = std::make_unique<Tab>();
        ASSERT_TRUE(tab->Create(host.get()));
        tab->show();
        host->show();
    }
    // The page once it has chosen its instrument, as the operator finds it.
    void Open() {
        OpenLooking();
        ASSERT_TRUE(QTest::qWaitFor([this] { return tab->InstrumentChosen(); }, kChoiceBoundMs));
    }
    static constexpr int kChoiceBoundMs = 10000;
    QPushButton* Execute() const { return ui::FindControl<QPushButton>(tab.get(), Tab::kExecuteId); }
    bool IconShown(int id) const { return !ui::FindControl<QLabel>(tab.get(), id)->isHidden(); }
    // Execute pressed, and its instrument calls over.
    void ClickExecute() {
        QTest::mouseClick(Execute(), Qt::LeftButton);
        WaitForInitialisation();
    }
    void WaitForInitialisation() {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !tab->Initialising(); }, kChoiceBoundMs));
    }
    static std::string Text(int id) { return ui::LoadResString(id); }

    calpagetest::KindsReset resetKinds;
    FakeKinds kinds;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<Tab> tab;
};

struct ChoiceCase {
    const char* name;
    std::vector<std::string> listed;
    bool spyder3, i1, colormunki; // present
    const char* chosen;           // GetName of the current instrument
    Calls spyder3Calls, i1Calls, colormunkiCalls;
};

class SensorChoiceTest : public SensorTabTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(SensorChoiceTest, KeepsTheFirstListedKindThatIsPresent) {
    const ChoiceCase& c = GetParam();
    kinds.spyder3->present = c.spyder3;
    kinds.i1->present = c.i1;
    kinds.colormunki->present = c.colormunki;
    kinds.Install();
    ListInstruments(c.listed);
    Open();

    ASSERT_NE(g_pCalibrator, nullptr);
    EXPECT_EQ(g_pCalibrator->GetName(), c.chosen);
    EXPECT_EQ(kinds.spyder3->calls, c.spyder3Calls);
    EXPECT_EQ(kinds.i1->calls, c.i1Calls);
    EXPECT_EQ(kinds.colormunki->calls, c.colormunkiCalls);
    const bool dummy = std::string(c.chosen) == "dummy";
    EXPECT_EQ(tab->SensorName(), dummy ? Text(7134) : std::string(c.chosen));
    EXPECT_EQ(Execute()->isEnabled(), !dummy);
    EXPECT_EQ(Execute()->text().toStdString(), "Execute");
    const int message = dummy ? 7105 : std::string(c.chosen) == "Colormunki" ? 7900 : 7106;
    EXPECT_EQ(tab->MessageText(), Text(message));
    EXPECT_EQ(IconShown(Tab::kDiskPositionCIconId), message == 7900);
    EXPECT_FALSE(IconShown(Tab::kDiskPositionDIconId));
}

// Only listed kinds are made (making one probes for its device); a listed kind that is absent is deleted.
INSTANTIATE_TEST_SUITE_P(
    Choices, SensorChoiceTest,
    ::testing::Values(
        ChoiceCase{"NothingListed", {}, true, true, true, "dummy", {}, {}, {}},
        ChoiceCase{"I1ListedWithASpyder3Attached", {"I1"}, true, true, true, "I1", {}, {"Made"}, {}},
        ChoiceCase{"I1ListedButAbsent", {"I1"}, true, false, true, "dummy", {}, {"Made", "Deleted"}, {}},
        ChoiceCase{"NamesCompareWithCase", {"i1", "SPYDER3"}, true, true, true, "dummy", {}, {}, {}},
        ChoiceCase{"AnAbsentKindListedTwiceGivesWayToTheNext",
                   {"Spyder3", "Spyder3", "Colormunki"},
                   false,
                   true,
                   true,
                   "Colormunki",
                   {"Made", "Deleted"},
                   {},
                   {"Made"}},
        ChoiceCase{
            "ProbingOrderWinsOverListOrder", {"Colormunki", "Spyder3"}, true, true, true, "Spyder3", {"Made"}, {}, {}}),
    [](const auto& info) { return info.param.name; });

TEST_F(SensorTabTest, ExecuteInitialisesAndAsksBeforeInitialisingAgain) {
    kinds.i1->opens = {true, true};
    kinds.Install();
    ListInstruments({"I1"});
    Open();

    ClickExecute();
    EXPECT_TRUE(g_pCalibrator->IsOpened());
    EXPECT_EQ(tab->MessageText(), Text(7108));
    EXPECT_TRUE(Execute()->isEnabled());
    EXPECT_THAT(kinds.i1->calls, ElementsAre("Made", "Open", "SetLED 1,1000"));

    // No: the instrument stays as it is.
    prompts_.AnswerMessage(ui::IDNO);
    ClickExecute();
    EXPECT_EQ(tab->MessageText(), Text(7135));
    EXPECT_EQ(kinds.i1->calls.size(), 3u);
    EXPECT_TRUE(g_pCalibrator->IsOpened());

    // Yes: initialised again, and told so in a box.
    prompts_.AnswerMessage(ui::IDYES).AnswerMessage(ui::IDOK);
    ClickExecute();
    EXPECT_EQ(tab->MessageText(), Text(7108));
    EXPECT_THAT(kinds.i1->calls, ElementsAre("Made", "Open", "SetLED 1,1000", "Open", "SetLED 1,1000"));
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    for (int i : {0, 1}) {
        EXPECT_EQ(calls[i].message.textId, 7706);
        EXPECT_EQ(calls[i].Buttons(), ui::MB_YESNO);
        EXPECT_EQ(calls[i].Icon(), ui::MB_ICONWARNING);
        EXPECT_EQ(calls[i].DefaultButton(), ui::MB_DEFBUTTON2);
    }
    EXPECT_EQ(calls[2].message.textId, 7707);
    EXPECT_EQ(calls[2].Icon(), ui::MB_ICONINFORMATION);
}

TEST_F(SensorTabTest, AFailedInitialisationCanBeTriedAgain) {
    kinds.i1->opens = {false, true};
    kinds.Install();
    ListInstruments({"I1"});
    Open();

    ClickExecute();
    EXPECT_FALSE(g_pCalibrator->IsOpened());
    EXPECT_EQ(tab->MessageText(), Text(7110));
    EXPECT_TRUE(Execute()->isEnabled());
    EXPECT_THAT(kinds.i1->calls, ElementsAre("Made", "Open"));

    ClickExecute();
    EXPECT_TRUE(g_pCalibrator->IsOpened());
    EXPECT_EQ(tab->MessageText(), Text(7108));
    EXPECT_TRUE(prompts_.Calls().empty()) << "a first success after a failure is no re-initialisation";
}

TEST_F(SensorTabTest, AnInstrumentUnpluggedAfterStartKeepsExecuteDisabled) {
    kinds.Install();
    ListInstruments({"I1"});
    Open();
    kinds.i1->present = false;

    ClickExecute();
    EXPECT_EQ(tab->MessageText(), Text(7105));
    EXPECT_FALSE(Execute()->isEnabled());
    EXPECT_THAT(kinds.i1->calls, ElementsAre("Made"));
}

TEST_F(SensorTabTest, TheColormunkiShowsItsRotaryDiskPositions) {
    kinds.colormunki->opens = {false, true};
    kinds.Install();
    ListInstruments({"Colormunki"});
    Open();
    EXPECT_EQ(tab->MessageText(), Text(7900));

    ClickExecute();
    EXPECT_EQ(tab->MessageText(), Text(7902));
    EXPECT_TRUE(IconShown(Tab::kDiskPositionCIconId));
    EXPECT_FALSE(IconShown(Tab::kDiskPositionDIconId));

    ClickExecute();
    EXPECT_EQ(tab->MessageText(), Text(7901));
    EXPECT_FALSE(IconShown(Tab::kDiskPositionCIconId));
    EXPECT_TRUE(IconShown(Tab::kDiskPositionDIconId));
}

TEST_F(SensorTabTest, TheTabSwitchesAnOpenedInstrumentsLightOffAndDeletesIt) {
    for (const bool opened : {true, false}) {
        SCOPED_TRACE(opened ? "opened" : "not opened");
        FakeKinds fresh;
        fresh.Install();
        ListInstruments({"I1"});
        Open();
        if (opened)
            ClickExecute();
        fresh.i1->calls.clear();

        tab.reset();
        EXPECT_EQ(g_pCalibrator, nullptr);
        if (opened) {
            EXPECT_THAT(fresh.i1->calls, ElementsAre("SetLED 0,0", "Deleted"));
        } else {
            EXPECT_THAT(fresh.i1->calls, ElementsAre("Deleted"));
        }
    }
}

TEST_F(SensorTabTest, EnterAndEscNeverReachTheExecuteButton) {
    kinds.Install();
    ListInstruments({"I1"});
    Open();
    Execute()->setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape})
        QTest::keyClick(Execute(), key);
    EXPECT_THAT(kinds.i1->calls, ElementsAre("Made"));
    EXPECT_TRUE(tab->isVisible());

    QTest::keyClick(Execute(), Qt::Key_Space);
    WaitForInitialisation();
    EXPECT_THAT(kinds.i1->calls, ElementsAre("Made", "Open", "SetLED 1,1000"));
}

// The program's own kinds over the simulated colorimeter of the instrument setting.
class SimulatedSensorTest : public SensorTabTest {
protected:
    SimulatedSensorTest() : monitor_(hub_.addMonitor(hub_.addLan("127.0.0.1"))) {
        monitor_.setPower(true);
        monitor_.setSignal(1, true);
        monitor_.setPcSource(1, 255, 255, 255);
        port_.bind(monitor_);
    }

    sim::Hub hub_;
    sim::Monitor& monitor_;
    sim::ColorimeterPort port_;
};

TEST_F(SimulatedSensorTest, TheListedKindOpensOnTheSimulatedColorimeterAndMeasures) {
    platform::test::ScopedEnv setting(instruments::kBackendSetting, port_.setting());
    ListInstruments({"I1"});
    Open();
    EXPECT_EQ(tab->SensorName(), "I1");
    EXPECT_EQ(tab->MessageText(), Text(7106));

    ClickExecute();
    ASSERT_TRUE(g_pCalibrator->IsOpened());
    EXPECT_EQ(tab->MessageText(), Text(7108));
    double x = 0, y = 0, Y = 0;
    ASSERT_EQ(g_pCalibrator->Measure(&x, &y, &Y), CCalibrator::kMeasureOk);
    EXPECT_NEAR(Y, monitor_.display().reading.Y, 0.01);
}

TEST_F(SimulatedSensorTest, WithoutAnInstrumentTheDummyStandsIn) {
    // A colorimeter port nobody listens on: no listed kind finds its instrument.
    platform::test::ScopedEnv setting(instruments::kBackendSetting, std::string("simulated:127.0.0.1:1"));
    ListInstruments({"I1", "Spyder3", "Colormunki"});
    Open();
    EXPECT_EQ(g_pCalibrator->GetName(), "dummy");
    EXPECT_EQ(tab->SensorName(), Text(7134));
    EXPECT_EQ(tab->MessageText(), Text(7105));
    EXPECT_FALSE(Execute()->isEnabled());
    EXPECT_TRUE(prompts_.Calls().empty());
}

// The Spyder3's light: on once Execute has initialised it, off when the page goes.
TEST_F(SimulatedSensorTest, TheSpyder3sLightIsOnOnceInitialisedAndOffWhenThePageGoes) {
    platform::test::ScopedEnv setting(instruments::kBackendSetting, port_.setting());
    ListInstruments({"Spyder3"});
    Open();
    ClickExecute();
    EXPECT_EQ(tab->MessageText(), Text(7108));
    EXPECT_THAT(port_.leds(), ElementsAre(Pair(1, 1000)));

    tab.reset();
    EXPECT_EQ(g_pCalibrator, nullptr);
    EXPECT_THAT(port_.leds(), ElementsAre(Pair(1, 1000), Pair(0, 0)));
}

struct StalledCase {
    const char* kind;
    int failure;          // the page's text once the check has given up
    int success;          // and once the instrument answers again
    bool notConnectedBox; // the kind tells in a box that its instrument is not connected
    friend void PrintTo(const StalledCase& c, std::ostream* out) { *out << c.kind; }
};

class StalledCheckTest : public SimulatedSensorTest, public ::testing::WithParamInterface<StalledCase> {};

// A colorimeter that takes Execute's connection check and never answers: the page goes on while the check waits (a
// timer started before Execute fires promptly, the page repaints, another press starts nothing), says that it is
// initialising and offers no instrument; once the check's bound has passed it tells the failure, and Execute may be
// tried again.
TEST_P(StalledCheckTest, ThePageAnswersWhileTheCheckWaitsAndTellsTheFailureAfterItsBound) {
    const StalledCase& c = GetParam();
    platform::test::ScopedEnv setting(instruments::kBackendSetting, port_.setting());
    ListInstruments({c.kind});
    Open();
    ASSERT_TRUE(pointer::ShowInHost(host.get(), tab.get()));
    ASSERT_TRUE(port_.setSwitch("silent", "1"));
    if (c.notConnectedBox)
        prompts_.AnswerMessage(ui::IDOK);
    stelltest::WindowAnswerWatch watch(tab.get());

    bool pressedAgain = false;
    std::string messageWhileWaiting;
    bool executeEnabledWhileWaiting = true;
    bool instrumentWhileWaiting = true;
    QTimer timer; // started before Execute, so before the wait
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!tab->Initialising() || port_.held() < 1)
            return;
        if (watch.Fired()) {
            messageWhileWaiting = tab->MessageText();
            executeEnabledWhileWaiting = Execute()->isEnabled();
            instrumentWhileWaiting = g_pCalibrator != nullptr;
        } else if (!pressedAgain && watch.Waited() >= milliseconds(300)) {
            pressedAgain = true;
            pointer::Click(Execute());
        }
    });
    timer.start();
    const SteadyClock::time_point pressed = SteadyClock::now();
    pointer::Click(Execute());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !tab->Initialising(); }, kChoiceBoundMs));
    const SteadyClock::time_point ended = SteadyClock::now();
    timer.stop();

    ASSERT_TRUE(watch.WaitSeen()) << "the check never waited";
    EXPECT_EQ(messageWhileWaiting, Text(62852));
    EXPECT_FALSE(executeEnabledWhileWaiting);
    EXPECT_FALSE(instrumentWhileWaiting) << "an instrument half initialised is nobody's to use";
    EXPECT_GE(watch.FiringsWhileWaiting(), 5);
    EXPECT_LT(watch.LongestGap(), stelltest::kAnswersPromptly) << "the timer was held up while the check waited";
    EXPECT_TRUE(watch.Repainted()) << "the page did not repaint while the check waited";
    EXPECT_TRUE(pressedAgain);
    EXPECT_EQ(port_.held(), 1) << "a press during the wait started another initialisation";
    EXPECT_GE(ended - pressed, milliseconds(instruments::SimulatedReader::kTimeoutMs)) << "the check's bound";
    EXPECT_EQ(tab->MessageText(), Text(c.failure));
    EXPECT_TRUE(Execute()->isEnabled());
    ASSERT_NE(g_pCalibrator, nullptr);
    EXPECT_EQ(g_pCalibrator->GetName(), c.kind);
    EXPECT_FALSE(g_pCalibrator->IsOpened());
    EXPECT_THAT(port_.leds(), IsEmpty());
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), c.notConnectedBox ? 1u : 0u);
    if (c.notConnectedBox) {
        EXPECT_EQ(calls[0].message.text, Text(7603) + "(CODE=009)");
        EXPECT_TRUE(calls[0].onGuiThread);
    }

    ASSERT_TRUE(port_.setSwitch("silent", "0"));
    ClickExecute();
    EXPECT_TRUE(g_pCalibrator->IsOpened());
    EXPECT_EQ(tab->MessageText(), Text(c.success));
    EXPECT_TRUE(pointer::PointerFree());
}

INSTANTIATE_TEST_SUITE_P(Kinds, StalledCheckTest,
                         ::testing::Values(StalledCase{"I1", 7110, 7108, true},
                                           StalledCase{"Spyder3", 7110, 7108, false},
                                           StalledCase{"Colormunki", 7902, 7901, true}),
                         [](const auto& info) { return std::string(info.param.kind); });

struct ClosedCase {
    const char* name;
    const char* kind;
    bool initialisedBefore; // Execute initialises again, asked first
    friend void PrintTo(const ClosedCase& c, std::ostream* out) { *out << c.name; }
};

class ClosedDuringCheckTest : public SimulatedSensorTest, public ::testing::WithParamInterface<ClosedCase> {
protected:
    static constexpr int kCheckBoundMs = 30000;
    // The listed kind over the simulated colorimeter with a bound far beyond what closing may take.
    void UseLongBoundKind(const std::string& kind) {
        auto reader =
            std::make_shared<instruments::SimulatedReader>(platform::ParseDottedIpv4(port_.address()).value_or(0),
                                                           static_cast<std::uint16_t>(port_.port()), kCheckBoundMs);
        SetCalibratorKinds({{kind, [kind, reader]() -> std::unique_ptr<CCalibrator> {
                                 if (kind == "Spyder3")
                                     return std::make_unique<CCalibratorSpyder3>(
                                         std::make_unique<instruments::ReaderSpyder3Sdk>(reader));
                                 return std::make_unique<CCalibratorI1Xrite>(
                                     std::make_unique<instruments::ReaderI1Sdk>(reader));
                             }}});
    }
};

// The page closed while Execute's check waits for an instrument that never answers: the check gives up at once and
// the page goes well before the check's bound, without a box, a light call or a current instrument left behind.
TEST_P(ClosedDuringCheckTest, ThePageGoesAtOnce) {
    const ClosedCase& c = GetParam();
    UseLongBoundKind(c.kind);
    ListInstruments({c.kind});
    Open();
    ASSERT_TRUE(pointer::ShowInHost(host.get(), tab.get()));
    if (c.initialisedBefore) {
        ClickExecute();
        ASSERT_TRUE(g_pCalibrator->IsOpened());
        prompts_.AnswerMessage(ui::IDYES);
    }
    const auto ledsBefore = port_.leds();
    ASSERT_TRUE(port_.setSwitch("silent", "1"));
    pointer::Click(Execute());
    ASSERT_TRUE(QTest::qWaitFor([this] { return port_.held() >= 1; }, kChoiceBoundMs));
    ASSERT_TRUE(tab->Initialising());

    const SteadyClock::time_point closing = SteadyClock::now();
    tab.reset();
    EXPECT_LT(SteadyClock::now() - closing, std::chrono::seconds(10)) << "the page waited for the check";
    QCoreApplication::processEvents();
    EXPECT_EQ(g_pCalibrator, nullptr);
    EXPECT_EQ(port_.held(), 1);
    EXPECT_EQ(port_.leds(), ledsBefore) << "an instrument whose check gave up was not opened";
    const std::vector<ui::PromptCall> calls = prompts_.Calls();
    ASSERT_EQ(calls.size(), c.initialisedBefore ? 1u : 0u) << "an abandoned check tells nothing";
    if (c.initialisedBefore) {
        EXPECT_EQ(calls[0].message.textId, 7706);
    }
    EXPECT_TRUE(pointer::PointerFree());
}

INSTANTIATE_TEST_SUITE_P(Initialisations, ClosedDuringCheckTest,
                         ::testing::Values(ClosedCase{"FirstI1", "I1", false},
                                           ClosedCase{"Spyder3Again", "Spyder3", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// The real kinds over the spotread stand-in, listed three times over in Calibration.ini.
class SpotreadSensorTest : public SensorTabTest {
protected:
    void SetUp() override {
        SensorTabTest::SetUp();
        ListInstruments({"Spyder3", "I1", "Colormunki"});
    }
    calibtest::Scenario scenario_;
    platform::test::ScopedEnv setting_{instruments::kBackendSetting, "spotread:" + calibtest::Scenario::Program()};
};

// A tool that never lists its instruments: the page appears at once and says that it is looking; once the list's
// bound has passed it says that the tool did not answer. The tool was started once for all three kinds.
TEST_F(SpotreadSensorTest, AToolThatNeverAnswersDelaysNeitherThePageNorItsChoice) {
    scenario_.Put("usage.hang", "");
    instruments::SpotreadInstrumentList::For(calibtest::Scenario::Program(), calibtest::kHangingListBoundMs);
    const auto started = std::chrono::steady_clock::now();
    OpenLooking();
    // The page is up before the list's bound, still looking: it did not wait for the tool.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(calibtest::kHangingListBoundMs));
    EXPECT_FALSE(tab->InstrumentChosen());
    EXPECT_EQ(g_pCalibrator, nullptr);
    EXPECT_EQ(tab->MessageText(), Text(62850));
    EXPECT_FALSE(Execute()->isEnabled());
    ClickExecute(); // nothing to initialise yet

    QTRY_VERIFY_WITH_TIMEOUT(tab->InstrumentChosen(), calibtest::kHangingListBoundMs + 10000);
    ASSERT_NE(g_pCalibrator, nullptr);
    EXPECT_EQ(g_pCalibrator->GetName(), "dummy");
    EXPECT_EQ(tab->MessageText(), Text(62851));
    EXPECT_EQ(tab->SensorName(), Text(7134));
    EXPECT_FALSE(Execute()->isEnabled());
    EXPECT_EQ(scenario_.Runs(), Calls{"-?"});
}

// A tool that lists at once: the page has its choice as soon as the list is in, and Execute asks the tool nothing
// again.
TEST_F(SpotreadSensorTest, AToolThatAnswersIsAskedOnceForTheListAndExecuteDoesNotWait) {
    scenario_.Put("usage.txt", " -c listno            Set instrument port from the following list (default 1)\n"
                               "    1 = 'usb:/bus1/dev4/ (GretagMacbeth i1 Display)'\n"
                               " -t                   Use transmission measurement mode\n");
    Open();
    EXPECT_EQ(g_pCalibrator->GetName(), "I1");
    const auto started = std::chrono::steady_clock::now();
    ClickExecute();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
    EXPECT_TRUE(g_pCalibrator->IsOpened());
    EXPECT_EQ(tab->MessageText(), Text(7108));
    EXPECT_EQ(scenario_.Runs(), Calls{"-?"});
}

// However quickly the tool lists its instruments, the page does not wait for it: it comes up looking, and takes
// its choice once the list is in.
TEST_F(SpotreadSensorTest, ThePageComesUpLookingEvenForAToolThatListsAtOnce) {
    scenario_.Put("usage.txt", " -c listno            Set instrument port from the following list (default 1)\n"
                               "    1 = 'usb:/bus1/dev4/ (GretagMacbeth i1 Display)'\n");
    OpenLooking();
    EXPECT_FALSE(tab->InstrumentChosen()) << "the page waited for the list";
    EXPECT_EQ(g_pCalibrator, nullptr);
    EXPECT_EQ(tab->MessageText(), Text(62850));
    EXPECT_FALSE(Execute()->isEnabled());

    QTRY_VERIFY_WITH_TIMEOUT(tab->InstrumentChosen(), kChoiceBoundMs);
    ASSERT_NE(g_pCalibrator, nullptr);
    EXPECT_EQ(g_pCalibrator->GetName(), "I1");
    EXPECT_TRUE(Execute()->isEnabled());
}

} // namespace
