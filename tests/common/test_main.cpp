// Shared entry point of the test executables: a widget application on the offscreen platform,
// so that tests using images, fonts, the clipboard or windows run without a display and never
// block.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
