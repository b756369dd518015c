// main() of the GUI test programs: a QApplication on the offscreen platform, then every test on its thread.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // CTest sets the platform; a test program started by hand or for test discovery needs no display either.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
