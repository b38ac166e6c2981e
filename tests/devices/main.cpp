#include <gtest/gtest.h>
#include <QCoreApplication>

// Ports and sockets deliver their data through the event loop of this application.
int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
