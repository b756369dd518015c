// The sensor positioning windows against the simulated monitor and colorimeter: the sensor mark of the PC-pattern
// window, the simple prompt, and the automatic detection of the multi-monitor window with its tick table: the
// commands of each model, the sensor on the desk or on another monitor, readings that fail or lie on a bound,
// failed commands, and Cancel with and without the run's question.
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionDlg.h"
#include "Stellwarden/calibration/pages/CInstrumentSetPositionSimpleDlg.h"
#include "Stellwarden/calibration/pages/CMultiInstSetPosSimpleDlg.h"
#include "tests/calibration-script/EngineFixture.h"
#include "tests/calibration-windows/WindowTestSupport.h"
#include "tests/dispatch/DispatchTestSupport.h"
#include "ui/control_id.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace enginetest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Strings = std::vector<std::string>;

std::string Text(QWidget* window, int id) {
    return ui::ToStdString(ui::FindControl<QLabel>(window, id)->text());
}

// The press goes through Qt's mouse events and not straight to a handler, so the test also covers
// the wiring between the button and the window.
void Click(QWidget* window, int id) {
    QTest::mouseClick(ui::FindControl<QPushButton>(window, id), Qt::LeftButton);
}

// --- The PC-pattern positioning window and the simple prompt -------------------------------------------------

class PositionWindowTest : public EngineFixture {
protected:
    PositionWindowTest() {
        panel_.name = "[001] Lobby";
        panel_.modelName = "QVR-7709";
    }
};

// The two runs pair each text with a different way out: calibrating ends with Start, measuring
// with Cancel. The mark has to come off either way, so the expected commands are the same for both
// and aren't part of the case.
struct PositionCase {
    bool measuring;
    int button;
    int answer;
    std::string startText;
};

class PositionWindow : public PositionWindowTest, public ::testing::WithParamInterface<PositionCase> {};

// The commands are read twice: once while the window is open, when just WBPD0000 may have gone
// out, and once after it is destroyed, when WBPD9999 must have followed.
TEST_P(PositionWindow, ShowsTheSensorMarkOnlyWhileOpen) {
    const PositionCase& c = GetParam();
    // Both are kept outside the window's scope because they are filled in while it is open and
    // checked after it is gone.
    QImage picture;
    Strings sentWhileOpen;
    {
        CInstrumentSetPositionDlg window(&monitors_, c.measuring);
        // This has to be set up before DoModal, which doesn't return until the window ends. The
        // picture and the commands are taken before the click, as the click leads to the mark
        // being taken off.
        dispatchtest::WhenReady start([&] { return window.isVisible(); },
                                      [&] {
                                          picture = window.grab().toImage();
                                          sentWhileOpen = Sent();
                                          Click(&window, c.button);
                                      });
        EXPECT_EQ(window.DoModal(), c.answer);
        EXPECT_EQ(Text(&window, CInstrumentSetPositionDlg::kStartTextId), c.startText);
        EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
    }
    EXPECT_EQ(sentWhileOpen, Strings{"WBPD0000"});
    EXPECT_EQ(Sent(), (Strings{"WBPD0000", "WBPD9999"}));
    ASSERT_FALSE(picture.isNull());
    // One point is the centre and the other lies two pixels in from the bottom right corner, so a
    // black patch in the middle alone would not pass.
    for (const QPoint point :
         {QPoint(picture.width() / 2, picture.height() / 2), QPoint(picture.width() - 2, picture.height() - 2)})
        EXPECT_EQ(picture.pixelColor(point), QColor(0, 0, 0)) << "black where the sensor sits and around";
}

INSTANTIATE_TEST_SUITE_P(Runs, PositionWindow,
                         ::testing::Values(PositionCase{false, ui::IDOK, ui::IDOK, "Start calibrating."},
                                           PositionCase{true, ui::IDCANCEL, ui::IDCANCEL, "Start measuring."}));

// WBPD9999 is the answer to a mark that was really shown. Here WBPD0000 is refused,
// SensorMarkShown stays false, and closing with Start therefore sends nothing further.
TEST_F(PositionWindowTest, ASensorMarkThatWasRefusedIsNotTakenOff) {
    monitor_.addFault(Fault("WBPD", "set", "locked"));
    dispatchtest::ErrorBoxScript boxes;
    // The answer is queued before the window is made, because the box comes up while the window is
    // sending and nobody else would close it.
    boxes.Answer(dispatchtest::Choice::Abort);
    {
        CInstrumentSetPositionDlg window(&monitors_, false);
        dispatchtest::WhenReady start([&] { return window.isVisible(); }, [&] { Click(&window, ui::IDOK); });
        EXPECT_EQ(window.DoModal(), ui::IDOK) << "the window stays for the operator";
        EXPECT_FALSE(window.SensorMarkShown());
    }
    EXPECT_EQ(boxes.Seen().size(), 1u) << "the batch sender reported the failure";
    EXPECT_EQ(Sent(), Strings{"WBPD0000"});
}

struct SimpleCase {
    bool measuring;
    int button;
    std::string caption;
    std::string startText;
};

class SimplePositionWindow : public PositionWindowTest, public ::testing::WithParamInterface<SimpleCase> {};

// This prompt leaves the monitor alone, so DoModal's answer is simply the id of the button pressed
// and the command log stays empty for both buttons.
TEST_P(SimplePositionWindow, AsksAndSendsNothing) {
    const SimpleCase& c = GetParam();
    CInstrumentSetPositionSimpleDlg window(&monitors_, c.measuring);
    dispatchtest::WhenReady press([&] { return window.isVisible(); }, [&] { Click(&window, c.button); });
    EXPECT_EQ(window.DoModal(), c.button);
    EXPECT_EQ(ui::ToStdString(window.windowTitle()), c.caption);
    EXPECT_EQ(Text(&window, CInstrumentSetPositionSimpleDlg::kStartTextId), c.startText);
    EXPECT_TRUE(Sent().empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, SimplePositionWindow,
                         ::testing::Values(SimpleCase{false, ui::IDOK, "Calibration", "Start calibrating."},
                                           SimpleCase{true, ui::IDCANCEL, "Measurement", "Start measuring."}));

// --- The multi-monitor window's automatic detection --------------------------------------------------------------

// What one model sends: its start sequence, cyan, magenta, yellow and the restore after a full detection.
struct ModelCase {
    std::string model;
    Strings start;
    std::string cyan;
    std::string magenta;
    std::string yellow;
    Strings restore;
};

// The three models cover three command sets. This one brackets the detection with FACT0001 and
// FACT0104, the next leaves both out, and the last uses CADP patterns and needs only the mark at
// the start. No restore list holds WBPD9999, since a full detection has already taken the mark
// off.
const ModelCase kOlderModel{"QVR-5501",   {"FACT0001", "PATC000000", "WBPD0000"},
                            "PATC001515", "PATC150015",
                            "PATC151500", {"PATC999999", "FACT0104"}};
const ModelCase kFactoryExemptModel{"QVR-7706",    {"PATC000000", "WBPD0000"}, "PATC001515", "PATC150015", "PATC151500",
                                    {"PATC999999"}};
const ModelCase kDisplayPatternModel{"QVR-7709", {"WBPD0000"}, "CADP0004", "CADP0005", "CADP0006", {"CADP9999"}};

// Parts are appended in the order given and repeats are kept, because the tests compare whole
// command logs, where order and count both matter.
Strings Join(std::initializer_list<Strings> parts) {
    Strings all;
    for (const Strings& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Every command of a full detection without failures, in order, up to the window's end.
Strings FullDetection(const ModelCase& m) {
    // The start sequence comes twice: after cyan is first seen, the mark is put back and cyan has
    // to be seen again. For QVR-5501 that makes 3 + 2 + 3 + 2 + 1 + 1 = 12 commands, and the
    // restore adds 2. Magenta and yellow are each sent once although they are read twice.
    return Join({m.start, {"WBPD9999", m.cyan}, m.start, {"WBPD9999", m.cyan}, {m.magenta}, {m.yellow}});
}

class DetectionTest : public EngineFixture {
protected:
    // The same model goes to the base fixture and to the panel data, so that the two agree. A
    // derived fixture that needs another model passes it here and doesn't change the panel
    // afterwards.
    explicit DetectionTest(const std::string& model = "QVR-5501") : EngineFixture(model) {
        panel_.name = "[003] Hall";
        panel_.modelName = model;
    }
    // The window opened (not modal) with a timer that never fires by itself: the test gives the ticks. It is
    // back once its start sequence has run.
    std::unique_ptr<CMultiInstSetPosSimpleDlg> Open(PanelDataArray* monitors, ST_CALIB_JOB* job = nullptr,
                                                    bool measuring = false) {
        auto window = std::make_unique<CMultiInstSetPosSimpleDlg>(monitors, measuring, job);
        // One day is 86,400,000 ms, which fits an int. The step counter then moves only through
        // Ticks, so a test can stop at an exact tick and look at the commands sent so far.
        window->SetTickInterval(24 * 60 * 60 * 1000);
        window->OnInitDialog();
        window->show();
        Settle(*window);
        return window;
    }
    // Each tick's step runs to its end.
    void Ticks(CMultiInstSetPosSimpleDlg& window, int n) {
        // A step may still be sending or reading when OnTimer returns. Settling after each one
        // keeps the next tick from meeting a busy window and makes the log complete up to that
        // tick.
        for (int i = 0; i < n; ++i) {
            window.OnTimer(CMultiInstSetPosSimpleDlg::kTimerId);
            Settle(window);
        }
    }
    // The commands and readings the window began have ended (and so has the window, when they end it).
    static void Settle(CMultiInstSetPosSimpleDlg& window) {
        // ASSERT_TRUE returns from the enclosing function on failure, which is why this one
        // returns void. The wait runs the event loop, which lets the step finish; the posted
        // events are then delivered so that their effects are in place before the caller checks.
        ASSERT_TRUE(QTest::qWaitFor([&window] { return !window.Busy(); }, kSettleMs));
        QApplication::sendPostedEvents();
    }
    static constexpr int kSettleMs = 10000;
};

class Detection : public DetectionTest, public ::testing::WithParamInterface<ModelCase> {
protected:
    // GoogleTest sets the parameter before it builds the fixture, so GetParam can already be used
    // to choose the model for the base class.
    Detection() : DetectionTest(GetParam().model) {}
};

// With a tick interval of 1 the window's own timer drives the whole table and no button is
// pressed. The log is compared before and after the window is destroyed, so a restore sent a
// second time by the destructor would show.
TEST_P(Detection, SeesEachColourTwiceAndEndsByItself) {
    const ModelCase& m = GetParam();
    {
        CMultiInstSetPosSimpleDlg window(&monitors_, false, nullptr);
        window.SetTickInterval(1);
        EXPECT_EQ(window.DoModal(), ui::IDOK);
        EXPECT_EQ(ui::ToStdString(window.windowTitle()), "Calibration");
        EXPECT_EQ(Text(&window, CMultiInstSetPosSimpleDlg::kGuideId),
                  "Start calibration for monitor [003].\nMonitor [003] displays alternately red cross and cyan "
                  "pattern.\nPlease place a sensor on the red cross.\nWhen placing the sensor properly, monitor "
                  "color will change one after another and then calibration will start automatically.\nIf "
                  "calibration does not start automatically after placing the sensor, please click [Start]. ");
        EXPECT_EQ(Sent(), Join({FullDetection(m), m.restore})) << "the monitor is put back before the window ends";
        EXPECT_EQ(colorimeter_.reads(), 6) << "cyan, magenta and yellow, each twice";
    }
    EXPECT_EQ(Sent(), Join({FullDetection(m), m.restore})) << "nothing more once the window is gone";
}

// GoogleTest takes only letters, digits and underscores in these names, so the first four
// characters, with their hyphen, are dropped: QVR-5501 becomes 5501.
INSTANTIATE_TEST_SUITE_P(Models, Detection, ::testing::Values(kOlderModel, kFactoryExemptModel, kDisplayPatternModel),
                         [](const auto& info) { return info.param.model.substr(4); });

TEST_F(DetectionTest, TheMeasuringTextNamesTheMeasurement) {
    auto window = Open(&monitors_, nullptr, true);
    EXPECT_EQ(ui::ToStdString(window->windowTitle()), "Measurement");
    EXPECT_THAT(Text(window.get(), CMultiInstSetPosSimpleDlg::kGuideId),
                ::testing::StartsWith("Start measurement for monitor [003].\n"));
}

// Three ticks make a round: the mark goes off, cyan goes on, and the reading fails to match. The
// start sequence is then sent again and the counter returns to 0, so each round begins alike and
// the window never ends by itself.
TEST_F(DetectionTest, ASensorOnTheDeskRestartsTheDetectionUntilTheOperatorActs) {
    colorimeter_.setSwitch("onDesk", "1");
    auto window = Open(&monitors_);
    const ModelCase& m = kOlderModel;
    for (int round = 1; round <= 3; ++round) {
        hub.clearLog();
        Ticks(*window, 3);
        EXPECT_EQ(Sent(), Join({{"WBPD9999", m.cyan}, m.start})) << "round " << round;
        EXPECT_EQ(window->StepCounter(), 0);
        EXPECT_TRUE(window->isVisible());
    }
    // The last round ended with the start sequence, so the mark is on again when Start is pressed.
    // That is why WBPD9999 comes before the patch and factory commands here.
    hub.clearLog();
    Click(window.get(), ui::IDOK);
    Settle(*window);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->result(), ui::IDOK);
    EXPECT_FALSE(window->TimerActive());
    window.reset();
    EXPECT_EQ(Sent(), (Strings{"WBPD9999", "PATC999999", "FACT0104"})) << "mark, patch and factory mode taken off";
}

TEST_F(DetectionTest, TheSensorIsFoundOnlyOnTheMonitorItLiesOn) {
    sim::Endpoint& secondEndpoint = hub.addLan("127.0.9.2", 0, sim::Login::With(sim::Login::Mode0));
    sim::Profile profile;
    profile.model = "QVR-5501";
    sim::Monitor& second = hub.addMonitor(secondEndpoint, profile);
    second.setPower(true);
    PANEL_DATA secondPanel{kPanelKindMonitor};
    secondPanel.name = "[004] Stage";
    secondPanel.modelName = "QVR-5501";
    secondPanel.interfaceType = 1;
    // This is the endpoint's address packed into one number with the first part in the highest
    // byte: 0x7F is 127 and the last byte is 2. It has to match the endpoint added above, or the
    // window would talk to something else.
    secondPanel.ipAddress = 0x7F000902u;
    secondPanel.dataPort = secondEndpoint.port();
    PanelDataArray secondMonitors{&secondPanel};
    // From here on the colorimeter sees the second monitor. The first window still sends its cyan,
    // but to a screen the sensor isn't on, so tick 3 sets the counter back to 0.
    colorimeter_.bind(second);

    {
        auto window = Open(&monitors_);
        Ticks(*window, 3);
        EXPECT_EQ(window->StepCounter(), 0) << "cyan on the first monitor is not what the sensor sees";
        EXPECT_TRUE(window->isVisible());
    }
    // The first window is already destroyed, so only one detection uses the colorimeter at a time.
    // This one runs on its own timer and ends with IDOK because the sensor lies on its monitor.
    CMultiInstSetPosSimpleDlg window(&secondMonitors, false, nullptr);
    window.SetTickInterval(1);
    EXPECT_EQ(window.DoModal(), ui::IDOK);
}

// A reading that fails, taken at each tick of the table that reads: the detection starts over at that tick and
// still ends after a full detection.
struct MissedReading {
    int tick;
    std::string fault; // "failNext": no reading; "onDesk": a colour outside its window
};

class MissedReadings : public DetectionTest, public ::testing::WithParamInterface<MissedReading> {};

// For the case at tick 3, two ticks bring the counter to 2. The fault is set just before the
// third, which reads, falls back to 0 and sends the start sequence. Clearing the log before that
// tick leaves only the restart in it.
TEST_P(MissedReadings, StartTheDetectionOver) {
    auto window = Open(&monitors_);
    Ticks(*window, GetParam().tick - 1);
    EXPECT_EQ(window->StepCounter(), GetParam().tick - 1);
    colorimeter_.setSwitch(GetParam().fault, "1");
    hub.clearLog();
    Ticks(*window, 1);
    // The desk setting is taken back so that the following readings see the monitor again;
    // otherwise the full detection below could not end.
    colorimeter_.setSwitch("onDesk", "0");
    EXPECT_EQ(window->StepCounter(), 0);
    EXPECT_EQ(Sent(), kOlderModel.start);
    // Going one tick short of the table and then one further shows that the detection restarts
    // from its very beginning: had any earlier progress been kept, the window would have ended
    // sooner.
    Ticks(*window, CMultiInstSetPosSimpleDlg::kTickCount - 1);
    EXPECT_TRUE(window->isVisible());
    Ticks(*window, 1);
    EXPECT_EQ(window->result(), ui::IDOK);
}

INSTANTIATE_TEST_SUITE_P(Ticks, MissedReadings,
                         ::testing::Values(MissedReading{3, "failNext"}, MissedReading{8, "failNext"},
                                           MissedReading{11, "onDesk"}, MissedReading{13, "failNext"},
                                           MissedReading{15, "onDesk"}, MissedReading{17, "onDesk"}));

// An instrument that always reads one chromaticity.
class FixedReading : public CCalibrator {
public:
    // Both flags are set here because nothing calls Open on this instrument before the window uses
    // it.
    FixedReading(double x, double y) : x_(x), y_(y) { opened = available = true; }
    bool Open() override { return true; }
    int Measure(double* x, double* y, double* Y) override {
        *x = x_;
        *y = y_;
        *Y = 100;
        return kMeasureOk;
    }
    std::string GetName() override { return "fixed"; }
    bool SetLED(int, int) override { return true; }

private:
    double x_;
    double y_;
};

struct BoundCase {
    double x;
    double y;
    bool seen;
};

// Only the first cyan reading, at tick 3, is judged. The counter stays at 3 if it was accepted and
// returns to 0 if not. An x of 0.2999 passes and 0.3 doesn't; likewise a y of 0.3999 passes and
// 0.4 doesn't. The lower limits, 0.1 for x and 0.21 for y, are refused too.
class CyanBounds : public DetectionTest, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(CyanBounds, AreExclusive) {
    FixedReading instrument(GetParam().x, GetParam().y);
    g_pCalibrator = &instrument;
    auto window = Open(&monitors_);
    Ticks(*window, 3);
    EXPECT_EQ(window->StepCounter(), GetParam().seen ? 3 : 0);
    // The window goes first, then the global pointer is cleared, because the instrument is a local
    // object and the pointer must not outlast it.
    window.reset();
    g_pCalibrator = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Readings, CyanBounds,
                         ::testing::Values(BoundCase{0.2, 0.3, true}, BoundCase{0.3, 0.3, false},
                                           BoundCase{0.2999, 0.3, true}, BoundCase{0.1, 0.3, false},
                                           BoundCase{0.2, 0.21, false}, BoundCase{0.2, 0.4, false},
                                           BoundCase{0.2, 0.3999, true}));

// A missing instrument counts as a reading that failed: the detection starts over at tick 3 and
// the window stays open, so the operator can still press a button.
TEST_F(DetectionTest, WithoutAnInstrumentNothingIsSeen) {
    g_pCalibrator = nullptr;
    auto window = Open(&monitors_);
    Ticks(*window, 3);
    EXPECT_EQ(window->StepCounter(), 0);
    EXPECT_TRUE(window->isVisible());
}

// A command the monitor refuses, or a monitor that cannot be reached, ends the window at the next failing step;
// nothing more is sent to put the monitor back.
TEST_F(DetectionTest, ARefusedPatternEndsTheWindowWithoutRestoring) {
    monitor_.addFault(Fault("PATC", "set", "locked", -1));
    {
        auto window = Open(&monitors_);
        EXPECT_EQ(Sent(), (Strings{"FACT0001", "PATC000000"})) << "the start sequence stops at the refusal";
        // The first tick only takes the mark off, which this monitor accepts, so the earlier
        // refusal doesn't end the window yet. The second tick sends cyan, is refused and ends it
        // with IDCANCEL.
        Ticks(*window, 1);
        EXPECT_TRUE(window->isVisible());
        Ticks(*window, 1);
        EXPECT_EQ(window->result(), ui::IDCANCEL);
        EXPECT_FALSE(window->TimerActive());
    }
    EXPECT_EQ(Sent(), (Strings{"FACT0001", "PATC000000", "WBPD9999", "PATC001515"}));
    EXPECT_EQ(linkBoxes_.Count(), 2u) << "the connection library reported each refusal";
}

TEST_F(DetectionTest, AMonitorThatCannotBeReachedEndsTheWindow) {
    panel_.dataPort = 1; // nothing listens there
    auto window = Open(&monitors_);
    Ticks(*window, 2);
    EXPECT_EQ(window->result(), ui::IDCANCEL);
    window.reset();
    EXPECT_TRUE(Sent().empty());
    // Only a lower limit is checked, so the test doesn't depend on how many attempts to connect
    // are reported.
    EXPECT_GE(linkBoxes_.Count(), 1u);
}

// Cancel during a run over several monitors asks the run's question; going on starts the detection over, quitting
// puts the monitor back before the window ends.
struct CancelCase {
    int answer;
    bool windowStays;
    int cancelRequest;
    Strings sentAfterCancel;
};

class DetectionCancel : public DetectionTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(DetectionCancel, AsksTheRunsQuestion) {
    const CancelCase& c = GetParam();
    std::atomic<int> quitAll{0};
    job_.pQuitAll = &quitAll;
    auto window = Open(&monitors_, &job_);
    // Three ticks take the mark off, show cyan and accept the first reading. Quitting from here
    // therefore restores just the patch and factory mode, without WBPD9999, and going on has real
    // progress to throw away.
    Ticks(*window, 3);
    hub.clearLog();
    windowtest::CancelAnswerer operatorAnswers;
    operatorAnswers.answers = {c.answer};
    Click(window.get(), ui::IDCANCEL);
    Settle(*window);
    EXPECT_EQ(operatorAnswers.asked, 1);
    EXPECT_EQ(window->isVisible(), c.windowStays);
    EXPECT_EQ(cancel_.load(), c.cancelRequest);
    EXPECT_EQ(window->TimerActive(), c.windowStays);
    if (c.windowStays) {
        EXPECT_EQ(window->StepCounter(), 0);
        // The notice reaches the run's window as a posted event, so the queue is emptied before
        // its codes are compared.
        QApplication::sendPostedEvents();
        EXPECT_EQ(window_.Codes(), std::vector<int>{PATTERN_NOTIFY_CANCELED}) << "the run's window hears it";
    } else {
        EXPECT_EQ(window->result(), ui::IDCANCEL);
    }
    EXPECT_EQ(Sent(), c.sentAfterCancel);
    // Both ways of quitting set the run's cancel request to 1, but only quitting all monitors also
    // raises this shared flag.
    EXPECT_EQ(quitAll.load(), c.answer == CMultiCalibrationCancelDlg::kQuitAllId ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, DetectionCancel,
    ::testing::Values(CancelCase{CMultiCalibrationCancelDlg::kCancelId, true, 0, kOlderModel.start},
                      CancelCase{CMultiCalibrationCancelDlg::kQuitThisId, false, 1, {"PATC999999", "FACT0104"}},
                      CancelCase{CMultiCalibrationCancelDlg::kQuitAllId, false, 1, {"PATC999999", "FACT0104"}}));

// With no job passed to the window there is no run to ask about, so Escape ends it directly. The
// answerer is there only to show that no question came up. No tick has run, so the mark is still
// on and WBPD9999 leads the restore.
TEST_F(DetectionTest, CancelWithoutARunEndsAtOnce) {
    windowtest::CancelAnswerer operatorAnswers;
    {
        auto window = Open(&monitors_);
        hub.clearLog();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        Settle(*window);
        EXPECT_EQ(window->result(), ui::IDCANCEL);
        EXPECT_FALSE(window->TimerActive());
    }
    EXPECT_EQ(operatorAnswers.asked, 0);
    EXPECT_EQ(Sent(), (Strings{"WBPD9999", "PATC999999", "FACT0104"}));
}

} // namespace
} // namespace enginetest
