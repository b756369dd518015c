/*
 * Tells from the environment whether a window system can be reached, then keeps the pattern window
 * alive for the event loop and turns its quit signal into the exit code.
 */
#include "Plinthor/PatternProgram.h"

#include "Plinthor/CloseRequestWatcher.h"
#include "Plinthor/PatternWindow.h"

#include <QApplication>
#include <QScreen>

#include <cstdlib>

namespace plinthor {
namespace {

bool EnvironmentSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

} // namespace

bool WindowSystemAvailable() {
    return EnvironmentSet("QT_QPA_PLATFORM") || EnvironmentSet("DISPLAY") || EnvironmentSet("WAYLAND_DISPLAY");
}

int RunPatternProgram(QApplication& app) {
    if (QGuiApplication::primaryScreen() == nullptr)
        return 0;
    // Declared before the watcher that is given its address, so it is destroyed after it.
    PatternWindow window;
    CloseRequestWatcher closeRequests(&window);
    QObject::connect(&window, &PatternWindow::QuitRequested, &app,
                     [](int exitCode) { QCoreApplication::exit(exitCode); });
    window.ShowOverPrimaryScreen();
    return app.exec();
}

} // namespace plinthor
