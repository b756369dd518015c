// The pattern window on the offscreen platform: what it shows, its keys and the program's exit code.
#include "Plinthor/PatternWindow.h"
#include "Plinthor/PatternProgram.h"
#include "Plinthor/PatternRenderer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

namespace plinthor {
namespace {

// Drives the pattern window on a real event loop and checks its picture, its keys and the exit
// code it leads to. The PatternWindow tests build a window themselves and compare what it shows
// with RenderPattern; the PatternProgram tests go through RunProgramWith, which queues an action,
// starts the program and returns its exit code. Both need a QApplication to exist before they run.
QImage Shown(PatternWindow& window) {
    // The format is fixed because QImage equality also compares formats, and a grabbed pixmap may
    // come in another one.
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

PatternWindow* FindPatternWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Hidden windows are passed over, so a window that was closed but not yet destroyed does
        // not count as found.
        if (auto* window = qobject_cast<PatternWindow*>(widget); window != nullptr && window->isVisible())
            return window;
    }
    return nullptr;
}

// Runs the program's event loop with action applied to its window once shown; a loop still running after a few
// seconds is ended with 99 so that a failure cannot hang.
int RunProgramWith(const std::function<void(PatternWindow&)>& action) {
    // Queued before the program starts, this fires once its event loop runs. Code 98 tells a
    // window that never appeared from a loop ended by the guard.
    QTimer::singleShot(0, qApp, [action] {
        PatternWindow* window = FindPatternWindow();
        if (window == nullptr || !QTest::qWaitForWindowExposed(window)) {
            QCoreApplication::exit(98);
            return;
        }
        action(*window);
    });
    // Being local, the guard dies with this call and cannot end the loop of a later test.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(5000);
    return RunPatternProgram(*qApp);
}

TEST(PatternWindow, CoversThePrimaryScreenWithThePatternOfItsSize) {
    PatternWindow window;
    window.ShowOverPrimaryScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_EQ(window.geometry(), screen->geometry());

    const QSize size = screen->size();
    // The grab is in device pixels and the pattern in the screen's logical size, so the two match
    // only at a device pixel ratio of 1.
    EXPECT_EQ(Shown(window), RenderPattern(size.width(), size.height(), screen->depth()));
    EXPECT_EQ(window.LastLayout(), ComputePatternLayout(size.width(), size.height(), screen->depth()));
}

TEST(PatternWindow, EscAloneAsksToQuitAndPauseAndTabAreSwallowed) {
    PatternWindow window;
    window.ShowOverPrimaryScreen();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy quit(&window, &PatternWindow::QuitRequested);
    const QImage before = Shown(window);

    for (Qt::Key key : {Qt::Key_Pause, Qt::Key_Tab, Qt::Key_Backtab}) {
        // Sent by hand rather than with keyClick, so that the event can be asked afterwards
        // whether the window accepted it.
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&window, &press);
        EXPECT_TRUE(press.isAccepted()) << "key " << key << " must be taken by the window";
    }
    for (Qt::Key key : {Qt::Key_A, Qt::Key_Space, Qt::Key_Return, Qt::Key_F1})
        QTest::keyClick(&window, key);
    EXPECT_EQ(quit.count(), 0);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(Shown(window), before);

    QTest::keyClick(&window, Qt::Key_Escape);
    // Fatal, because the next line reads the first recorded signal, which must exist.
    ASSERT_EQ(quit.count(), 1);
    EXPECT_EQ(quit.at(0).at(0).toInt(), 0);
}

TEST(PatternProgram, EscEndsTheProgramWithExitCodeZero) {
    EXPECT_EQ(RunProgramWith([](PatternWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); }), 0);
}

TEST(PatternProgram, ClosingTheWindowEndsTheProgramWithExitCodeZero) {
    EXPECT_EQ(RunProgramWith([](PatternWindow& window) { window.close(); }), 0);
}

TEST(PatternProgram, OtherKeysKeepItRunning) {
    bool stillShown = false;
    const int code = RunProgramWith([&stillShown](PatternWindow& window) {
        QTest::keyClick(&window, Qt::Key_Pause);
        QTest::keyClick(&window, Qt::Key_Tab);
        QTest::keyClick(&window, Qt::Key_Q);
        // The delay gives the loop time to act on the keys. Had one of them ended the program, the
        // code would not be 7, which neither a normal end nor the helper's 98 and 99 produce.
        QTimer::singleShot(50, qApp, [&stillShown] {
            stillShown = FindPatternWindow() != nullptr;
            QCoreApplication::exit(7);
        });
    });
    EXPECT_EQ(code, 7);
    EXPECT_TRUE(stillShown);
}

} // namespace
} // namespace plinthor
