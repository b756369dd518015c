// The pattern windows driven by the real calibration worker against the simulated monitor and colorimeter: the
// patches painted in order (and read back by the sensor), progress and status, Cancel with its question, the
// verdict that only the worker gives, and notices that arrive after the window closed.
#include "Stellwarden/calibration/engine/CMultiCalibrationCancelDlg.h"
#include "Stellwarden/calibration/engine/CalibrationCancel.h"
#include "Stellwarden/calibration/engine/CalibrationNotify.h"
#include "Stellwarden/calibration/engine/CalibrationThreadProc.h"
#include "Stellwarden/calibration/pages/CColorPatternDlg.h"
#include "Stellwarden/calibration/pages/CColorPatternSimpleDlg.h"
#include "tests/calibration-script/EngineFixture.h"
#include "tests/calibration-script/RecordedSteps.h"
#include "tests/calibration-windows/WindowTestSupport.h"
#include "ui/control_id.h"
#include "ui/gui_thread.h"
#include "ui/prompt.h"
#include "ui/prompt_flags.h"
#include "ui/text.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's question whether a block is allocated and not yet freed.
extern "C" int __sanitizer_get_ownership(const volatile void* p);
#endif

namespace enginetest {
namespace {

using ::testing::Contains;
using ::testing::Not;

// What the operator saw when the worker waited.
struct Shown {
    QColor patch; // PC window: the centre of the screen; simple window: its background
    QColor edge;  // PC window: a point far from the patch and the controls
    int progress = 0;
    std::string percent;
    std::string status;
    bool cancelEnabled = true;
    // Look compares whole records with this, so a change in a single field, such as the
    // percentage, makes a new entry.
    bool operator==(const Shown&) const = default;
};

std::string Text(QWidget* window, int id) {
    return ui::ToStdString(ui::FindControl<QLabel>(window, id)->text());
}

QPushButton* CancelButton(QWidget* window) {
    return ui::FindControl<QPushButton>(window, ui::IDCANCEL);
}

class PatternWindowTest : public EngineFixture {
protected:
    PatternWindowTest() {
        // The recorded steps take the place of real measurements and adjustments, so a test can
        // ask afterwards which final measurement was requested and what white was read.
        engine_.SetSteps(&steps_);
        panel_.name = "[001] Lobby";
        panel_.modelName = "QVR-7709";
    }

    // The worker on the fixture's engine, known to the clock.
    PatternRunWindow::WorkerRoutine Worker() {
        return [this](ST_CALIB_JOB* job) {
            // The id is known only once the worker's thread is running, so it is set from inside
            // the routine. It is cleared afterwards because the system may give the same id to a
            // later thread, whose waits would then be taken for the worker's.
            sampling_.worker = std::this_thread::get_id();
            const unsigned code = CalibrationThreadProc(job, engine_);
            sampling_.worker = std::thread::id();
            return code;
        };
    }

    // Runs the window modally; whenever the worker waits, what it shows is recorded (once per change) and the
    // PC window's painted patch becomes the monitor's picture, as the PC's output.
    int Run(PatternRunWindow& window, const std::string& script) {
        WriteScript(script);
        window.SetWorkerRoutine(Worker());
        // The callback holds a reference to the window, which is a local of the test. It is
        // removed as soon as the window has ended, so that no later wait can reach it.
        sampling_.onWorkerWait = [this, &window] { Look(window); };
        const int answer = window.DoModal();
        sampling_.onWorkerWait = nullptr;
        return answer;
    }

    void Look(PatternRunWindow& window) {
        Shown now;
        // Grabbing a widget is allowed on the GUI thread alone, so Look has to be called there.
        const QImage picture = window.grab().toImage();
        // The two windows show a patch in different places. The PC window paints a rectangle in
        // the middle, so its corner should stay black; the simple window colours its whole
        // background, so the corner is the patch.
        if (auto* pc = dynamic_cast<CColorPatternDlg*>(&window)) {
            now.patch = picture.pixelColor(pc->PatchRect().center());
            now.edge = picture.pixelColor(picture.width() - 2, picture.height() - 2);
            // This closes the loop: the colour really painted becomes the monitor's input, and the
            // colorimeter then measures it. A wrongly painted patch would show up as a wrong
            // reading.
            monitor_.setPcSource(1, now.patch.red(), now.patch.green(), now.patch.blue());
        } else {
            now.patch = picture.pixelColor(picture.width() - 2, picture.height() - 2);
        }
        now.progress = ui::FindControl<QProgressBar>(&window, PatternRunWindow::kProgressId)->value();
        now.percent = Text(&window, PatternRunWindow::kPercentId);
        now.status = Text(&window, PatternRunWindow::kStatusId);
        now.cancelEnabled = CancelButton(&window)->isEnabled();
        // The worker may wait several times with the same picture. Dropping repeats lets tests
        // address the records by index, one per visible state.
        if (shown_.empty() || !(shown_.back() == now))
            shown_.push_back(now);
        // The hook runs after the state has been recorded, so a click made in it shows up in a
        // later record and not in this one.
        if (onLook)
            onLook(window);
    }

    // The patch colours in the order shown, without the black the screen starts with.
    std::vector<QColor> Patches() const {
        std::vector<QColor> patches;
        for (const Shown& shown : shown_) {
            // Black is skipped only until the first colour has appeared; a black patch later in
            // the run is kept.
            if (patches.empty() && shown.patch == QColor(0, 0, 0))
                continue;
            // Records can differ in progress or status and still show the same patch. Red at 0 %,
            // red at 30 % and green at 30 % give just red and green.
            if (patches.empty() || patches.back() != shown.patch)
                patches.push_back(shown.patch);
        }
        return patches;
    }

    windowtest::SamplingClock sampling_;
    // Declared after sampling_ because it refers to it. Members are destroyed in reverse order, so
    // the clock is taken out of use before it disappears.
    platform::ScopedClock useSampling_{sampling_};
    RecordedSteps steps_;
    std::vector<Shown> shown_;
    std::function<void(PatternRunWindow&)> onLook;
};

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);
const QColor kBlack(0, 0, 0);

TEST_F(PatternWindowTest, ThePcWindowPaintsEachPatchInOrderWithItsProgressAndStatus) {
    CColorPatternDlg window(&job_, &monitors_, false);
    EXPECT_EQ(Run(window, "colorpat,255,0,0\nshowprogress,30\ncolorpat,0,255,0\nshowprogress,60\n"
                          "colorpat,0,0,255\n"),
              ui::IDOK);
    EXPECT_EQ(job_.result, 0);
    EXPECT_EQ(Patches(), (std::vector<QColor>{kRed, kGreen, kBlue, kWhite})) << "the final measurement shows white";
    EXPECT_NEAR(steps_.whiteY, 450.0, 1.0) << "the sensor read the white the window painted";
    // The indexed checks below need these records, so a shorter list has to end the test here.
    ASSERT_GE(shown_.size(), 4u);
    for (const Shown& shown : shown_)
        EXPECT_EQ(shown.edge, kBlack) << "the rest of the screen stays black";
    EXPECT_EQ(shown_.front().status, "Status : Displaying color RGB=255 0 0");
    EXPECT_EQ(shown_.front().percent, "0 %");
    EXPECT_EQ(shown_[1].status, "Status : Displaying color RGB=0 255 0");
    // The worker does not wait between showprogress and the next colorpat, so the 30 is first seen
    // together with green, not as a record of its own.
    EXPECT_EQ(shown_[1].progress, 30);
    EXPECT_EQ(shown_[1].percent, "30 %");
    EXPECT_EQ(shown_[2].progress, 60);
    // The script's last value was 60. The 90 comes from the worker when it goes on to the final
    // measurement.
    EXPECT_EQ(shown_.back().progress, 90);
    EXPECT_EQ(shown_.back().percent, "90 %");
    EXPECT_EQ(shown_.back().status, "Status : Displaying color RGB=255 255 255");
    EXPECT_EQ(window.LogText(), "Displaying color RGB=255 255 255");
    EXPECT_EQ(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry()) << "covers the work area";
}

TEST_F(PatternWindowTest, TheSimpleWindowTakesThePatchColourAsItsBackground) {
    // The pattern source has to be chosen before the run, as the worker reads the job. It leads to
    // the final measurement kind expected below.
    job_.patternSource = 1;
    CColorPatternSimpleDlg window(&job_, &monitors_, false);
    EXPECT_FALSE(window.Background().has_value());
    EXPECT_EQ(Run(window, "colorpat,0,0,255\nshowprogress,40\ncolorpat,255,0,0\n"), ui::IDOK);
    EXPECT_EQ(job_.result, 0);
    EXPECT_EQ(steps_.kinds, std::vector<FinalMeasurement>{FinalMeasurement::CalibratedDisplayPatterns});
    EXPECT_EQ(Patches(), (std::vector<QColor>{kBlue, kRed, kWhite}));
    ASSERT_GE(shown_.size(), 3u);
    EXPECT_EQ(shown_.front().status, "Displaying color RGB=0 0 255") << "the text as it came";
    EXPECT_EQ(shown_[1].percent, "40 %");
    EXPECT_EQ(shown_.back().progress, 90);
}

struct CaptionCase {
    // Picks the window class; measuring is the flag passed to its constructor. Both classes must
    // give the same texts for the same flag.
    bool simple;
    bool measuring;
    std::string caption;
    std::string title;
};

class PatternWindowCaptions : public PatternWindowTest, public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(PatternWindowCaptions, NameTheRunKind) {
    const CaptionCase& c = GetParam();
    std::unique_ptr<PatternRunWindow> window;
    if (c.simple)
        window = std::make_unique<CColorPatternSimpleDlg>(&job_, &monitors_, c.measuring);
    else
        window = std::make_unique<CColorPatternDlg>(&job_, &monitors_, c.measuring);
    window->SetWorkerRoutine([](ST_CALIB_JOB* job) {
        PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
        return 0u;
    });
    EXPECT_EQ(window->DoModal(), ui::IDOK);
    EXPECT_EQ(ui::ToStdString(window->windowTitle()), c.caption);
    EXPECT_EQ(Text(window.get(), c.simple ? CColorPatternSimpleDlg::kTitleId : CColorPatternDlg::kTitleId), c.title);
    // Notices are posted to the window named in the job, so the window has to enter itself there
    // for the worker to reach it.
    EXPECT_EQ(job_.hNotifyWnd, static_cast<QObject*>(window.get()));
    EXPECT_EQ(job_.pMonitors, &monitors_);
}

INSTANTIATE_TEST_SUITE_P(Windows, PatternWindowCaptions,
                         ::testing::Values(CaptionCase{false, false, "Calibration", "Calibrating"},
                                           CaptionCase{false, true, "Measurement", "Taking measurement."},
                                           CaptionCase{true, false, "Calibration", "Calibrating"},
                                           CaptionCase{true, true, "Measurement", "Taking measurement."}));

// The patch size comes from Calibration.ini; the patch is centred and exactly that size (seen where no control of
// the window lies over it, as on a small screen).
struct PatchCase {
    std::string ini; // empty: no Calibration.ini
    QSize size;
};

class PatchGeometry : public PatternWindowTest, public ::testing::WithParamInterface<PatchCase> {};

TEST_P(PatchGeometry, IsCentredAndExact) {
    // The file must exist before the window looks up its patch size. With no file the size falls
    // back to 100 by 100.
    if (!GetParam().ini.empty())
        std::ofstream(programFolder_ + "/Calibration.ini", std::ios::binary) << GetParam().ini;
    CColorPatternDlg window(&job_, &monitors_, false);
    QImage picture;
    window.SetWorkerRoutine([&](ST_CALIB_JOB* job) {
        PostPatternNotify(job, PATTERN_NOTIFY_COLOR, PatternColor(128, 128, 128));
        // The colour notice was posted earlier and is handled before this call on the GUI thread,
        // so the picture already holds the patch. The end is posted after the grab, since the
        // window closes on it.
        ui::CallOnGuiThread([&] { picture = window.grab().toImage(); });
        PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
        return 0u;
    });
    ASSERT_EQ(window.DoModal(), ui::IDOK);
    const QSize client = window.size();
    const QSize patch = GetParam().size;
    // Whole-number halves, so an odd remainder moves the patch up or left by half a pixel. In a
    // client area of 1920 by 1080, a patch of 200 by 50 starts at (860, 515).
    const QRect expected((client.width() - patch.width()) / 2, (client.height() - patch.height()) / 2, patch.width(),
                         patch.height());
    ASSERT_EQ(window.PatchRect(), expected);
    // With equal sizes one window unit is one pixel of the picture, which the point lookups below
    // depend on.
    ASSERT_EQ(picture.size(), client);
    const QColor grey(128, 128, 128);
    int looked = 0;
    auto expectColour = [&](const QPoint& point, const QColor& colour) {
        // A label or button over the point would hide the patch, so such points are left out and
        // not counted.
        if (window.childAt(point))
            return;
        ++looked;
        EXPECT_EQ(picture.pixelColor(point), colour) << point.x() << "," << point.y();
    };
    for (const QPoint inside : {expected.topLeft(), expected.topRight(), expected.bottomLeft(), expected.bottomRight()})
        expectColour(inside, grey);
    // bottomRight is the last pixel inside the rectangle, so one step further is the first
    // outside. A patch 200 wide starting at 860 ends at 1059, and 1060 must be black.
    for (const QPoint outside : {expected.topLeft() - QPoint(1, 0), expected.topLeft() - QPoint(0, 1),
                                 expected.bottomRight() + QPoint(1, 0), expected.bottomRight() + QPoint(0, 1)})
        expectColour(outside, kBlack);
    // Eight points are tried. Without this lower limit the test would pass even if controls
    // covered them all.
    EXPECT_GE(looked, 4) << "most of the edge lies clear of the controls";
}

INSTANTIATE_TEST_SUITE_P(Sizes, PatchGeometry,
                         ::testing::Values(PatchCase{"", QSize(100, 100)},
                                           PatchCase{"[AppSection]\r\nPATWIDTH=200\r\nPATHEIGHT=50\r\n",
                                                     QSize(200, 50)}));

// The operator presses Cancel at the first patch; the worker asks at its next check.
struct CancelCase {
    int answer;
    int result;
    std::vector<QColor> patches;
    bool commandSent;
};

class PatternWindowCancel : public PatternWindowTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(PatternWindowCancel, AsksTheWorkerAndKeepsItsVerdict) {
    const CancelCase& c = GetParam();
    CColorPatternDlg window(&job_, &monitors_, false);
    // The hook is called for each new look at the window, but the operator presses just once, at
    // the first patch.
    bool pressed = false;
    bool stayedAfterEsc = false;
    onLook = [&](PatternRunWindow& shown) {
        if (pressed)
            return;
        pressed = true;
        QTest::mouseClick(CancelButton(&shown), Qt::LeftButton);
        EXPECT_TRUE(shown.CancelRequested());
        EXPECT_FALSE(CancelButton(&shown)->isEnabled()) << "one request at a time";
        // Esc would normally reject a Qt dialog. It is pressed while the request is pending, and
        // the visibility is noted at once because the window is closed by the time the results are
        // checked.
        QTest::keyClick(&shown, Qt::Key_Escape);
        stayedAfterEsc = shown.isVisible();
    };
    windowtest::CancelAnswerer operatorAnswers;
    operatorAnswers.answers = {c.answer};
    // Runs while the question is open, the moment when the request has been made but the worker
    // has not decided yet.
    operatorAnswers.whileShown = [&] {
        EXPECT_EQ(job_.result, 0) << "the window leaves the verdict to the worker";
        EXPECT_FALSE(CancelButton(&window)->isEnabled());
    };
    // The command between the two patches shows how far the run got: it reaches the monitor if the
    // worker went on and is missing if the cancel was confirmed.
    EXPECT_EQ(Run(window, "colorpat,255,0,0\ncomsendcommand,0,VLMP0020\ncolorpat,0,255,0\n"), ui::IDOK);
    EXPECT_TRUE(stayedAfterEsc) << "Esc does not close the window";
    EXPECT_EQ(operatorAnswers.asked, 1) << "a second press while the first waits asks nothing more";
    EXPECT_EQ(job_.result, c.result);
    EXPECT_EQ(Patches(), c.patches);
    if (c.commandSent) {
        EXPECT_THAT(Sent(), Contains("VLMP0020"));
        const auto green = std::find_if(shown_.begin(), shown_.end(), [](const Shown& s) { return s.patch == kGreen; });
        // Ends the test if green was never shown, as the iterator is dereferenced next.
        ASSERT_NE(green, shown_.end());
        EXPECT_TRUE(green->cancelEnabled) << "Cancel is offered again once the worker goes on";
    } else {
        EXPECT_THAT(Sent(), Not(Contains("VLMP0020")));
    }
}

// The ids belong to the question, not to the run: kCancelId turns the cancel down, so the run
// completes with result 0, while kOkId confirms it and ends the run with 1 after red.
INSTANTIATE_TEST_SUITE_P(
    Answers, PatternWindowCancel,
    ::testing::Values(CancelCase{CMultiCalibrationCancelDlg::kCancelId, 0, {kRed, kGreen, kWhite}, true},
                      CancelCase{CMultiCalibrationCancelDlg::kOkId, 1, {kRed}, false}));

TEST_F(PatternWindowTest, AFailureBeforeTheGoOnNoticeStaysAFailure) {
    // The worker has already failed the run when the operator's Cancel is answered with "go on": the notice that
    // re-enables Cancel arrives after the verdict and must not turn it into a success.
    CColorPatternSimpleDlg window(&job_, &monitors_, false);
    window.SetWorkerRoutine([](ST_CALIB_JOB* job) {
        job->result = 1;
        // The limit of ten seconds keeps the test from hanging if the press does not arrive. The
        // number of questions checked below then shows the failure.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (job->pCancelRequest->load() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        CheckCalibrationCancel(job, true);
        PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
        return 1u;
    });
    // DoModal blocks this thread, so the click has to come from inside its event loop. A timer of
    // zero fires as soon as that loop runs.
    QTimer press;
    press.setSingleShot(true);
    QObject::connect(&press, &QTimer::timeout, [&] { QTest::mouseClick(CancelButton(&window), Qt::LeftButton); });
    press.start(0);
    windowtest::CancelAnswerer operatorAnswers;
    operatorAnswers.answers = {CMultiCalibrationCancelDlg::kCancelId};
    EXPECT_EQ(window.DoModal(), ui::IDOK);
    EXPECT_EQ(operatorAnswers.asked, 1);
    EXPECT_EQ(job_.result, 1);
}

TEST_F(PatternWindowTest, ABoxTheWorkerShowsAfterItEndedTheWindowIsStillAnswered) {
    // A failed measurement ends the window first and then names the fault in a box, which the GUI thread shows
    // while the closing window waits for the worker.
    std::atomic<bool> windowEnded = false;
    prompts_.AnswerMessage(ui::IDOK);
    {
        CColorPatternSimpleDlg window(&job_, &monitors_, true);
        window.SetWorkerRoutine([&](ST_CALIB_JOB* job) {
            job->result = 1;
            PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
            // Waits until DoModal has returned, so that the box is certain to come after the end
            // of the window and not during its loop.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!windowEnded.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ui::MessageBox(7650, ui::MB_OK);
            return 1u;
        });
        EXPECT_EQ(window.DoModal(), ui::IDOK);
        // Set while the window object still exists. The worker then shows its box, and the
        // window's destruction at the end of this block has to let the GUI thread answer it while
        // waiting for the worker.
        windowEnded = true;
    }
    // Checked outside the block, when the worker has finished and the list of prompts no longer
    // changes.
    ASSERT_EQ(prompts_.Calls().size(), 1u);
    EXPECT_EQ(prompts_.Calls()[0].message.textId, 7650);
    EXPECT_EQ(job_.result, 1);
}

TEST_F(PatternWindowTest, AMonitorThatCannotBeReachedEndsTheWindowWithAFailure) {
    // No worker routine is set in this test, so the window runs its default one against a port
    // where connecting fails. The result is -1, unlike the 1 of a cancelled run.
    panel_.dataPort = 1; // nothing listens there
    CColorPatternDlg window(&job_, &monitors_, false);
    EXPECT_EQ(window.DoModal(), ui::IDOK) << "the program's own worker";
    EXPECT_EQ(job_.result, -1);
    EXPECT_EQ(linkBoxes_.Count(), 1u) << "the connection library said why";
}

// Status notices the window never showed: those queued when it closed and those of a window that never ran its
// loop. Each text is taken over, none is left behind.
class LateNotices : public PatternWindowTest, public ::testing::WithParamInterface<bool> {};

TEST_P(LateNotices, AreTakenOverWhenTheWindowGoes) {
    const bool runLoop = GetParam();
    // Only the addresses are kept, for the check at the end. The strings belong to the window once
    // posted and must not be read through these pointers.
    std::vector<const void*> texts;
    std::atomic<bool> closed = false;
    {
        CColorPatternDlg window(&job_, &monitors_, false);
        window.SetWorkerRoutine([&](ST_CALIB_JOB* job) {
            if (runLoop) {
                // The texts come after the window has closed on the end of the run.
                PostPatternNotify(job, PATTERN_NOTIFY_FINISHED);
                const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                while (!closed && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // One short text and one that needs a memory block of its own, so both ways a string
            // can hold its characters pass through the window.
            for (const char* text : {"late", "a status text too long to fit in the string itself"}) {
                auto* copy = new std::string(text);
                texts.push_back(copy);
                // Posted directly rather than through PostPatternNotify, because the test has to
                // know the address of the string that travels in the message.
                ui::PostWindowMessage(job->hNotifyWnd, WM_WORKER_NOTIFY, PATTERN_NOTIFY_STATUS,
                                      reinterpret_cast<ui::LPARAM>(copy));
            }
            // This notice carries its colour as a value, so there is nothing to free; it checks
            // that a late notice without a text does no harm beside the others.
            PostPatternNotify(job, PATTERN_NOTIFY_COLOR, PatternColor(1, 2, 3));
            return 0u;
        });
        if (runLoop) {
            EXPECT_EQ(window.DoModal(), ui::IDOK);
            closed = true;
        } else {
            // Opens the window without a message loop. The worker still posts its notices, but
            // they stay queued until the window is destroyed at the end of the block.
            ASSERT_TRUE(window.OnInitDialog());
        }
    }
    ASSERT_EQ(texts.size(), 2u);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer answers 0 for a block that is no longer allocated, so a text left behind would
    // give 1.
    for (const void* text : texts)
        EXPECT_EQ(__sanitizer_get_ownership(text), 0) << "the text was freed";
#else
    // The window has already been opened and destroyed by now, and the number of texts checked.
    // Just the proof that they were freed is skipped.
    GTEST_SKIP() << "needs the address sanitizer to see the texts freed";
#endif
}

INSTANTIATE_TEST_SUITE_P(Windows, LateNotices, ::testing::Bool());

} // namespace
} // namespace enginetest
