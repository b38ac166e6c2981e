#include <gtest/gtest.h>
#include <QApplication>

// The one main of the Qt test suites: widgets, timers, queued calls, ports and sockets need
// an application and its event loop; without a screen the widgets draw off screen.
int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");  // also when ctest lists the tests
    }
    QApplication aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
