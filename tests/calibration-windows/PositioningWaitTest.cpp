// The multi-monitor positioning window while its step waits: for an instrument that stops answering (the spotread
// stand-in, the simulator's colorimeter with a long bound) or for a monitor link that another handle holds. The
// window goes on meanwhile (a timer started before fires promptly, a repaint comes); Cancel, Start, the close box or
// the run's Quit pressed during the wait end the reading within two seconds and the window well before the reading
// would have given up; the monitor is left as it was before the window, and no reading outlives the window. Every
// instrument kind measures off the window's thread.
#include "Stellwarden/calibration/engine/CCalibrationColormunkiAlarm.h"
#include "Stellwarden/calibration/engine/CCalibratorColormunkiXrite.h"
#include "Stellwarden/calibration/engine/CCalibratorI1Xrite.h"
#include "Stellwarden/calibration/engine/CCalibratorSpyder3.h"
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CMultiInstSetPosSimpleDlg.h"
#include "Stellwarden/dispatch/CCommunicateDlg.h"
#include "outside/instruments/ReaderSdks.h"
#include "outside/instruments/SimulatedReader.h"
#include "outside/instruments/SpotreadReader.h"
#include "platform/socket.h"
#include "tests/Zelvarin/ZelvarinTestSupport.h"
#include "tests/calibration-engine/SpotreadScenario.h"
#include "tests/calibration-script/EngineFixture.h"
#include "tests/calibration-windows/WindowTestSupport.h"
#include "tests/support/MonitorSnapshot.h"
#include "tests/support/WindowAnswerWatch.h"
#include "tests/support/WindowPointer.h"
#include "ui/control_id.h"
#include "ui/gui_thread.h"
#include "ui/prompt_flags.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace enginetest {
namespace {

using SteadyClock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using ::testing::IsEmpty;
using Strings = std::vector<std::string>;

constexpr auto kReadingEnds = std::chrono::seconds(2);
// Far below what the waits would take by themselves (a session's first spotread reading 60 s, the simulated
// instrument 30 s here): a window that waited for them is told.
constexpr auto kWindowEnds = std::chrono::seconds(10);
constexpr int kSimulatedBoundMs = 30000;
// How long the operator lets the wait go on before acting.
constexpr auto kWaitBeforeActing = milliseconds(300);

// The link library's waits on any thread but the GUI's take their real time (the fake clock's take none), so that a
// link held by another handle keeps the window's command waiting for the open time-out.
class LinkWaitClock : public platform::FakeClock {
public:
    void Sleep(std::uint32_t ms) override {
        if (!ui::IsGuiThread()) {
            waited_.store(true);
            std::this_thread::sleep_for(milliseconds(ms));
        }
        FakeClock::Sleep(ms);
    }
    bool Waited() const { return waited_.load(); }

private:
    std::atomic<bool> waited_{false};
};

enum class Waiter {
    SpotreadReading,   // the stand-in never answers its first reading
    SimulatedReading,  // the simulator's colorimeter never answers its first reading
    HeldLink,          // another handle holds the link until a moment after the operator acted
    LinkHeldThroughout // another handle holds the link until the window has ended
};

enum class Act { Cancel, Start, CloseBox, QuitThisMonitor };

struct WaitCase {
    const char* name;
    Waiter waiter;
    Act act;
    int result;
    Strings sent; // what reached the monitor from the window, in order
    friend void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }
};

const Strings kUpToTheCyanCheck{"FACT0001", "PATC000000", "WBPD0000", "WBPD9999", "PATC001515"};
const Strings kCyanTakenOff{"PATC999999", "FACT0104"};

Strings Join(Strings first, const Strings& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

bool IsReading(Waiter waiter) {
    return waiter == Waiter::SpotreadReading || waiter == Waiter::SimulatedReading;
}

class PositioningWaitTest : public EngineFixture {
protected:
    PositioningWaitTest() : EngineFixture("QVR-5501") {
        panel_.name = "[003] Hall";
        panel_.modelName = "QVR-5501";
    }
    ~PositioningWaitTest() override { g_pCalibrator = nullptr; }

    // The instrument or link that keeps the window's step waiting.
    void MakeWait(Waiter waiter) {
        switch (waiter) {
        case Waiter::SpotreadReading: {
            spotread_.emplace();
            spotread_->Put("usage.txt",
                           " -c listno            Set instrument port from the following list (default 1)\n"
                           "    1 = 'usb:/bus1/dev4/ (GretagMacbeth i1 Display)'\n");
            spotread_->Put("hang.after", "0");
            // The program's own bounds: the session's first reading would wait a minute.
            UseInstrument(std::make_shared<instruments::SpotreadReader>(calibtest::Scenario::Program()));
            break;
        }
        case Waiter::SimulatedReading:
            ASSERT_TRUE(colorimeter_.setSwitch("stallAfter", "0"));
            UseInstrument(std::make_shared<instruments::SimulatedReader>(
                platform::ParseDottedIpv4(colorimeter_.address()).value_or(0),
                static_cast<std::uint16_t>(colorimeter_.port()), kSimulatedBoundMs));
            break;
        case Waiter::HeldLink:
        case Waiter::LinkHeldThroughout:
            // Open time-outs that leave the operator time to act, and the other handle to let go before them.
            zlvtest::Environment::Get().WriteIni({{"Common.OpenTimeout", waiter == Waiter::HeldLink ? "10" : "3"}});
            heldLink_ = ZLV_OpenLink(Interface().c_str(), 0);
            ASSERT_TRUE(heldLink_);
            break;
        }
    }
    void UseInstrument(std::shared_ptr<instruments::InstrumentReader> reader) {
        waitingInstrument_ = std::make_unique<CCalibratorI1Xrite>(std::make_unique<instruments::ReaderI1Sdk>(reader));
        ASSERT_TRUE(waitingInstrument_->Open());
        g_pCalibrator = waitingInstrument_.get();
    }
    // True while the step waits as the case arranged.
    bool StepWaits(Waiter waiter) const {
        switch (waiter) {
        case Waiter::SpotreadReading:
            return !spotread_->Lines("reads.log").empty();
        case Waiter::SimulatedReading:
            return colorimeter_.reads() >= 1;
        case Waiter::HeldLink:
        case Waiter::LinkHeldThroughout:
            return linkClock_.Waited();
        }
        return false;
    }
    // No stand-in spotread is left running.
    void ExpectNoReadingLeft() const {
        if (!spotread_)
            return;
        EXPECT_EQ(spotread_->Lines("reads.log").size(), 1u) << "the reading was not taken again";
        for (const std::string& pid : spotread_->Lines("pids.log"))
            EXPECT_TRUE(calibtest::ProcessGone(std::stoi(pid))) << "no spotread is left waiting";
    }

    LinkWaitClock linkClock_;
    platform::ScopedClock useLinkClock_{linkClock_};
    std::optional<calibtest::Scenario> spotread_;
    std::unique_ptr<CCalibrator> waitingInstrument_;
    zlvtest::Link heldLink_;
};

class WaitingStep : public PositioningWaitTest, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(WaitingStep, TheWindowAnswersAndTheOperatorEndsIt) {
    const WaitCase& c = GetParam();
    MakeWait(c.waiter);
    const stelltest::Snapshot before = stelltest::TakeSnapshot(monitor_);
    std::atomic<int> quitAll{0};
    job_.pQuitAll = &quitAll;
    const bool withJob = c.act == Act::QuitThisMonitor;
    windowtest::CancelAnswerer operatorAnswers;
    operatorAnswers.answers = {CMultiCalibrationCancelDlg::kQuitThisId};
    std::optional<SteadyClock::time_point> asked;
    operatorAnswers.whileShown = [&] { asked = SteadyClock::now(); };

    CMultiInstSetPosSimpleDlg window(&monitors_, false, withJob ? &job_ : nullptr);
    window.SetTickInterval(1);
    stelltest::WindowAnswerWatch watch(&window);

    std::optional<SteadyClock::time_point> pressed;
    std::optional<SteadyClock::time_point> stepOver;
    bool modalWhileWaiting = false;
    std::size_t sentAtPress = 0;
    QTimer timer; // started before the window, so before the wait
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const SteadyClock::time_point now = SteadyClock::now();
        if (!pressed) {
            if (!watch.WaitSeen() && (!StepWaits(c.waiter) || !window.isVisible()))
                return;
            if (watch.Fired())
                modalWhileWaiting = QApplication::activeModalWidget() == &window;
            if (watch.Waited() < kWaitBeforeActing)
                return;
            pressed = now;
            sentAtPress = Sent().size();
            switch (c.act) {
            case Act::Cancel:
            case Act::QuitThisMonitor:
                pointer::Click(ui::FindControl<QPushButton>(&window, ui::IDCANCEL));
                break;
            case Act::Start:
                pointer::Click(ui::FindControl<QPushButton>(&window, ui::IDOK));
                break;
            case Act::CloseBox:
                window.windowHandle()->close();
                break;
            }
            EXPECT_TRUE(window.isVisible()) << "the window waits for its step";
            return;
        }
        if (!stepOver && (asked || Sent().size() > sentAtPress))
            stepOver = now;
        // The other handle lets the link go a moment after the operator acted.
        if (c.waiter == Waiter::HeldLink && now - *pressed >= kWaitBeforeActing)
            heldLink_.Close();
    });
    timer.start();

    const int answer = window.DoModal();
    const SteadyClock::time_point ended = SteadyClock::now();
    timer.stop();
    heldLink_.Close();

    ASSERT_TRUE(pressed) << "the step never waited";
    EXPECT_EQ(answer, c.result);
    EXPECT_TRUE(modalWhileWaiting) << "the window stays modal while its step waits";
    EXPECT_GE(watch.FiringsWhileWaiting(), 5);
    EXPECT_LT(watch.LongestGap(), stelltest::kAnswersPromptly) << "the timer was held up while the step waited";
    EXPECT_TRUE(watch.Repainted()) << "the window did not repaint while the step waited";
    if (IsReading(c.waiter)) {
        ASSERT_TRUE(stepOver) << "the window did nothing after the reading";
        EXPECT_LT(*stepOver - *pressed, kReadingEnds) << "the waiting reading did not end at once";
    }
    EXPECT_LT(ended - *pressed, kWindowEnds);
    EXPECT_EQ(operatorAnswers.asked, withJob ? 1 : 0);
    EXPECT_EQ(quitAll.load(), 0);
    EXPECT_EQ(Sent(), c.sent);
    EXPECT_THAT(stelltest::Differences(before, stelltest::TakeSnapshot(monitor_)), IsEmpty())
        << "the monitor is as it was before the window";
    EXPECT_EQ(linkBoxes_.Count(), c.waiter == Waiter::LinkHeldThroughout ? 1u : 0u);
    ExpectNoReadingLeft();
    QApplication::processEvents();
    EXPECT_TRUE(pointer::PointerFree());
}

INSTANTIATE_TEST_SUITE_P(
    Waits, WaitingStep,
    ::testing::Values(
        WaitCase{"CancelDuringASpotreadReading", Waiter::SpotreadReading, Act::Cancel, ui::IDCANCEL,
                 Join(kUpToTheCyanCheck, kCyanTakenOff)},
        WaitCase{"StartDuringASpotreadReading", Waiter::SpotreadReading, Act::Start, ui::IDOK,
                 Join(kUpToTheCyanCheck, kCyanTakenOff)},
        WaitCase{"QuitDuringASimulatedReading", Waiter::SimulatedReading, Act::QuitThisMonitor, ui::IDCANCEL,
                 Join(kUpToTheCyanCheck, kCyanTakenOff)},
        WaitCase{"CloseBoxDuringASimulatedReading", Waiter::SimulatedReading, Act::CloseBox, ui::IDCANCEL,
                 Join(kUpToTheCyanCheck, kCyanTakenOff)},
        // The command under way goes out once the link is free; the rest of the start sequence does not.
        WaitCase{"CancelWhileTheLinkIsHeld", Waiter::HeldLink, Act::Cancel, ui::IDCANCEL, {"FACT0001", "FACT0104"}},
        // The open gives up after its time-out, with the connection library's box; nothing reached the monitor.
        WaitCase{"CancelWhileTheLinkStaysHeld", Waiter::LinkHeldThroughout, Act::Cancel, ui::IDCANCEL, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A window that goes away while its reading waits (its modal loop left from outside) ends the reading, puts the
// monitor back and leaves no reading behind, well before the reading would have given up.
TEST_F(PositioningWaitTest, AWindowDestroyedWhileItReadsEndsTheReadingAndPutsTheMonitorBack) {
    MakeWait(Waiter::SpotreadReading);
    const stelltest::Snapshot before = stelltest::TakeSnapshot(monitor_);
    auto window = std::make_unique<CMultiInstSetPosSimpleDlg>(&monitors_, false, nullptr);
    window->SetTickInterval(1);
    window->OnInitDialog();
    window->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return StepWaits(Waiter::SpotreadReading); }, 20000));
    EXPECT_TRUE(window->Busy());
    const SteadyClock::time_point start = SteadyClock::now();
    window.reset();
    EXPECT_LT(SteadyClock::now() - start, kWindowEnds);
    EXPECT_EQ(Sent(), Join(kUpToTheCyanCheck, kCyanTakenOff));
    EXPECT_THAT(stelltest::Differences(before, stelltest::TakeSnapshot(monitor_)), IsEmpty());
    ExpectNoReadingLeft();
}

// The PC-pattern positioning window sends its sensor mark through the batch sender: while the mark waits for a link
// that another handle holds, the batch's modal window is up and the windows go on; once the link is free the mark
// goes on, and Start takes it off again.
TEST_F(PositioningWaitTest, ThePcPatternWindowsSensorMarkWaitsForAHeldLinkUnderTheBatchWindow) {
    MakeWait(Waiter::HeldLink);
    const stelltest::Snapshot before = stelltest::TakeSnapshot(monitor_);
    stelltest::WindowAnswerWatch watch;
    bool batchWindowInFront = false;
    bool started = false;
    std::optional<CInstrumentSetPositionDlg> window;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The mark waits while the other handle holds the link, which it lets go a moment after the wait began.
        if (heldLink_ && (watch.WaitSeen() || StepWaits(Waiter::HeldLink))) {
            if (watch.Fired())
                batchWindowInFront = dynamic_cast<CCommunicateDlg*>(QApplication::activeModalWidget()) != nullptr;
            else if (watch.Waited() >= kWaitBeforeActing)
                heldLink_.Close();
        }
        if (!started && !heldLink_ && window->isVisible()) {
            started = true;
            pointer::Click(ui::FindControl<QPushButton>(&*window, ui::IDOK));
        }
    });
    timer.start();
    window.emplace(&monitors_, false);
    EXPECT_EQ(window->DoModal(), ui::IDOK);
    EXPECT_TRUE(window->SensorMarkShown());
    window.reset();
    timer.stop();

    ASSERT_TRUE(watch.WaitSeen()) << "the sensor mark never waited for the link";
    EXPECT_TRUE(batchWindowInFront);
    EXPECT_GE(watch.FiringsWhileWaiting(), 5);
    EXPECT_LT(watch.LongestGap(), stelltest::kAnswersPromptly);
    EXPECT_EQ(Sent(), (Strings{"WBPD0000", "WBPD9999"}));
    EXPECT_THAT(stelltest::Differences(before, stelltest::TakeSnapshot(monitor_)), IsEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(pointer::PointerFree());
}

// Every instrument kind measures off the window's thread, and the detection of each ends by itself. The
// ColorMunki's alarm about its rotary disk, raised on the reading's thread, is shown in front of the window and
// answered there; the disk stays turned away until the instrument is initialised again, so the operator then
// presses Start.
class NotingThread : public CCalibrator {
public:
    explicit NotingThread(std::unique_ptr<CCalibrator> kind) : kind_(std::move(kind)) {
        opened = kind_->IsOpened();
        available = kind_->IsAvailable();
    }
    bool Open() override { return kind_->Open(); }
    int Measure(double* x, double* y, double* Y) override {
        (ui::IsGuiThread() ? onGuiThread : elsewhere) += 1;
        return kind_->Measure(x, y, Y);
    }
    std::string GetName() override { return kind_->GetName(); }
    bool SetLED(int mode, int period) override { return kind_->SetLED(mode, period); }
    std::atomic<int> onGuiThread{0};
    std::atomic<int> elsewhere{0};

private:
    std::unique_ptr<CCalibrator> kind_;
};

struct KindCase {
    const char* name;
    std::function<std::unique_ptr<CCalibrator>()> make;
    bool diskTurnedAway;
    friend void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }
};

class InstrumentKinds : public PositioningWaitTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(InstrumentKinds, MeasureOffTheWindowsThread) {
    const KindCase& c = GetParam();
    std::unique_ptr<CCalibrator> kind = c.make();
    ASSERT_TRUE(kind->Open());
    NotingThread instrument(std::move(kind));
    g_pCalibrator = &instrument;
    if (c.diskTurnedAway) {
        ASSERT_TRUE(colorimeter_.setSwitch("alarmNext", "1"));
    }
    CMultiInstSetPosSimpleDlg window(&monitors_, false, nullptr);
    window.SetTickInterval(1);
    int alarms = 0;
    bool modalBehindAlarm = false;
    QTimer operatorTimer;
    operatorTimer.setInterval(10);
    QObject::connect(&operatorTimer, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* alarm = dynamic_cast<CCalibrationColormunkiAlarm*>(widget);
            if (!alarm || !alarm->isVisible() || alarm->property("answered").toBool())
                continue;
            alarm->setProperty("answered", true);
            ++alarms;
            modalBehindAlarm = window.isVisible() && window.Busy();
            pointer::Click(ui::FindControl<QPushButton>(alarm, CCalibrationColormunkiAlarm::kOkId));
            pointer::Click(ui::FindControl<QPushButton>(&window, ui::IDOK));
        }
    });
    operatorTimer.start();
    EXPECT_EQ(window.DoModal(), ui::IDOK);
    operatorTimer.stop();
    EXPECT_EQ(instrument.onGuiThread.load(), 0);
    if (c.diskTurnedAway) {
        EXPECT_EQ(alarms, 1);
        EXPECT_TRUE(modalBehindAlarm) << "the window waits behind the alarm for its reading";
        EXPECT_GE(instrument.elsewhere.load(), 1);
    } else {
        EXPECT_EQ(alarms, 0);
        EXPECT_EQ(instrument.elsewhere.load(), 6) << "each colour twice";
    }
    QApplication::processEvents();
    EXPECT_TRUE(pointer::PointerFree());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InstrumentKinds,
    ::testing::Values(KindCase{"I1", [] { return std::make_unique<CCalibratorI1Xrite>(); }, false},
                      KindCase{"Colormunki", [] { return std::make_unique<CCalibratorColormunkiXrite>(); }, false},
                      KindCase{"ColormunkiWithItsDiskTurnedAway",
                               [] { return std::make_unique<CCalibratorColormunkiXrite>(); }, true},
                      KindCase{"Spyder3", [] { return std::make_unique<CCalibratorSpyder3>(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace enginetest
