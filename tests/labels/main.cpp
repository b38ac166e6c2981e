#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

// The label suites run with a Qt application (child processes), a temporary folder of
// their own (print files) and a fixed station name.
int main(int argc, char** argv) {
    QCoreApplication aplicacao(argc, argv);
    QTemporaryDir temporaria;
    if (!temporaria.isValid()) {
        return 1;
    }
    // The private CUPS daemon's user walks through it to its spool.
    QFile::setPermissions(temporaria.path(), QFile::permissions(temporaria.path()) |
                                                 QFile::ExeGroup | QFile::ExeOther |
                                                 QFile::ReadGroup | QFile::ReadOther);
    qputenv("TMPDIR", QFile::encodeName(temporaria.path()));
    qputenv("ClientName", "ESTACAO_TESTE");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
