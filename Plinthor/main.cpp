// Plinthor: covers the primary screen with the adjustment pattern until Esc or until it is closed.
#include "Plinthor/CloseRequestWatcher.h"
#include "Plinthor/PatternProgram.h"
#include "Plinthor/PlinthorResources.h"

#include <QApplication>

int main(int, char** argv) {
    if (!plinthor::WindowSystemAvailable())
        return 0;
    plinthor::CatchCloseRequests();
    // The program reads no command line: the toolkit sees the program name alone.
    int argumentCount = 1;
    char* arguments[] = {argv[0], nullptr};
    QApplication::setApplicationName(plinthor::kClassName);
    QApplication app(argumentCount, arguments);
    return plinthor::RunPatternProgram(app);
}
