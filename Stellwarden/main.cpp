// Ferrowin: the application object's start-up runs the main window; its shut-down gives the exit code.
#include "Stellwarden/kit/CStellwardenApp.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    theApp.InitInstance();
    return theApp.ExitInstance();
}
