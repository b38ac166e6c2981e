#include <gtest/gtest.h>
#include <QCoreApplication>

// The reading thread's devices and queued calls need an application on the main thread.
int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
