#include <gtest/gtest.h>
#include <QCoreApplication>

// The label suites run with a Qt application (child processes, the default code page) and
// the Brazilian number format of the station's tests.
int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
